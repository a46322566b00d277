#include "quorin_app_glimra/ops/settings_handlers.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "glimra_motion/motion.hpp"
#include "glimra_theme/theme.hpp"
#include "glimra_widget_context_menu/context_menu.hpp"
#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "vocet_localize/localize.hpp"
#include "vuxo_config_glimra/theme.hpp"

namespace quorin_app_glimra::handlers {

namespace {

constexpr std::size_t kNoHover = std::numeric_limits<std::size_t>::max();

float ease_out_cubic(float t) {
  const float u = 1.0f - t;
  return 1.0f - u * u * u;
}

// The switches first, then the palette a start with them would show.
void set_theme(Model& m, std::uint64_t n) {
  if (n == 1) {
    m.cfg.theme_dark = false;
    m.cfg.print_mode = false;
  } else if (n == 2) {
    m.cfg.print_mode = true;
  } else {
    m.cfg.theme_dark = true;
    m.cfg.print_mode = false;
  }
  m.theme = theme_for(m.cfg, m.shared_config);
}

// A menu entry's command.
void apply_cmd(Model& m, const chrome::menu::MenuAction& a, const glimra_ui::Handle<Msg>& handle) {
  switch (a.tag) {
    case 0: return;
    case 2: nav_ops::do_guardar(m); return;
    case 3: nav_ops::do_duplicar(m); return;
    case 5: nav_ops::delete_selected(m); return;
    case 4:
      // The file holds label, birth data and settings only: the shown chart keeps its identity.
      if (auto file = persist::load_chart_file()) {
        m.chart = persist::merge_reloaded(m.chart, *file);
        if (m.active_tab < m.tabs.size()) m.tabs[m.active_tab].chart = m.chart;
        chart_ops::recompute_chart(m);
        chart_ops::stale(m);
        m.status = vocet_localize::t("quorin-chart-reloaded");
      }
      return;
    case 6:
      if (a.byte() < 8) m.chart_view = static_cast<model::ChartView>(a.byte());
      return;
    case 7: {
      if (a.byte() >= 4) return;
      // A category already in the left dock is shown there; any other one goes to the right.
      const auto item = static_cast<model::DockItem>(a.byte() + 1);
      if (std::find(m.dock_left.begin(), m.dock_left.end(), item) != m.dock_left.end())
        m.dock_left_active = item;
      else
        m.dock_move(item, true);
      m.tools_open = true;
      return;
    }
    case 8: m.nav_open = !m.nav_open; return;
    case 9: m.tools_open = !m.tools_open; return;
    case 10:
      if (a.byte() < 8) chart_ops::apply_overlay(m, static_cast<model::OverlayKind>(a.byte()));
      return;
    case 11: {
      const auto* h = std::get_if<std::int32_t>(&a.payload);
      if (h && *h >= 0 && static_cast<std::uint32_t>(*h) != m.harmonic) {
        m.harmonic = static_cast<std::uint32_t>(*h);
        chart_ops::recompute_chart(m);
      }
      return;
    }
    case 12: {
      const auto* t = std::get_if<std::uint64_t>(&a.payload);
      set_theme(m, t ? *t : 0);
      return;
    }
    case 13: chart_ops::do_imprimir(m, handle); return;
    case 14: m.status = std::string(chrome::menu::kAboutLine); return;
    case 15: chart_ops::toggle_wheel(m, a.byte()); return;
    case 16: m.selected_body.reset(); return;
    default: nav_ops::do_nueva(m); return;
  }
}

std::vector<glimra_widget_context_menu::ContextMenuItem> menu_rows(const Model& m, model::MenuKind menu) {
  std::vector<glimra_widget_context_menu::ContextMenuItem> rows;
  for (const auto& e : chrome::menu::menu_entries(m, menu)) rows.push_back(e.to_item());
  return rows;
}

}  // namespace

glimra_theme::Theme theme_for(const model::QuorinConfig& cfg, const vuxo_config::VuxoConfig& shared) {
  if (cfg.print_mode) return *glimra_theme::Theme::by_name("Print");
  // The shared variant is a dark theme unless the user set another ("aurora" by default): laid
  // over Light it would leave the window dark. Claro is the built-in Light, as the switch gives it.
  if (!cfg.theme_dark) return *glimra_theme::Theme::by_name("Light");
  return vuxo_config_glimra::theme_from_vuxo(shared, *glimra_theme::Theme::by_name("Dark"));
}

void Settings::operator()(msg::ConfigChanged& c) {
  m.shared_config = c.config;
  // A reload gives what a start on that configuration gives, so Claro stays light.
  if (!m.cfg.print_mode) m.theme = theme_for(m.cfg, c.config);
  if (c.config.lang != vocet_localize::current_locale()) (void)vocet_localize::set_locale(c.config.lang);
}

void Settings::operator()(msg::ToggleOverlay& o) {
  chart_ops::apply_overlay(m, o.overlay);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::SetHarmonic& h) {
  // A negative number would wrap to a huge harmonic: it keeps the current one.
  if (h.harmonic >= 0 && static_cast<std::uint32_t>(h.harmonic) != m.harmonic) {
    m.harmonic = static_cast<std::uint32_t>(h.harmonic);
    chart_ops::recompute_chart(m);
  }
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::SetHouseSystem& s) {
  const auto code = static_cast<quorin_model::HouseSystem>(s.index < 8 ? s.index : 0);
  // The active tab's chart and `chart` are the same chart: both take the code, so saving,
  // the chart file and printing see it at once.
  if (!m.tabs.empty()) m.tabs[std::min(m.active_tab, m.tabs.size() - 1)].chart.config.house_system = code;
  m.chart.config.house_system = code;
  // The chart file mirrors the chart on screen: the next start shows it with this house system.
  persist::save_chart_to_disk(m.chart);
  chart_ops::recompute_chart(m);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::SetTheme& t) {
  set_theme(m, t.theme);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::ToggleWheel& w) {
  chart_ops::toggle_wheel(m, w.which);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::Rotate& r) {
  const float v = std::fmod(r.delta + m.cfg.rot_offset_deg, 360.0f);
  m.cfg.rot_offset_deg = v < 0.0f ? v + 360.0f : v;
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::SetUseNow& u) {
  m.cfg.use_now = u.value;
  chart_ops::stale(m);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::ToggleMenu& t) {
  m.ctx_menu.reset();
  m.menu_hover = kNoHover;
  if (m.open_menu == t.menu) {
    m.open_menu.reset();
    return;
  }
  m.open_menu = t.menu;
  m.menu_anim = glimra_motion::Tween<std::array<float, 2>>{glimra_motion::Clock::now(), std::chrono::milliseconds(80),
                                                           ease_out_cubic};
  glimra_motion::animate<Msg>(handle, std::chrono::milliseconds(80), [] { return Msg(msg::MotionTick{}); });
}

void Settings::operator()(msg::MenuPick& p) {
  m.open_menu.reset();
  m.menu_hover = kNoHover;
  const auto entries = chrome::menu::menu_entries(m, p.menu);
  if (p.index >= entries.size()) return;
  apply_cmd(m, entries[p.index].action, handle);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::MenuStep& s) {
  if (!m.open_menu) return;
  const std::optional<std::size_t> from =
      m.menu_hover == kNoHover ? std::nullopt : std::optional<std::size_t>(m.menu_hover);
  m.menu_hover = glimra_widget_context_menu::step_active(menu_rows(m, *m.open_menu), from, s.step).value_or(kNoHover);
}

void Settings::operator()(msg::MenuActivate&) {
  if (!m.open_menu) return;
  const auto entries = chrome::menu::menu_entries(m, *m.open_menu);
  const std::size_t hover = m.menu_hover;
  m.open_menu.reset();
  m.menu_hover = kNoHover;
  if (hover >= entries.size()) return;
  apply_cmd(m, entries[hover].action, handle);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::CloseMenu&) {
  m.open_menu.reset();
  m.menu_hover = kNoHover;
}

void Settings::operator()(msg::OpenContextMenu& o) {
  m.ctx_menu = std::pair{o.x, o.y};
  m.open_menu.reset();
}

void Settings::operator()(msg::ContextPick& p) {
  m.ctx_menu.reset();
  const auto entries = chrome::menu::ctx_entries(m);
  if (p.index >= entries.size()) return;
  apply_cmd(m, entries[p.index].action, handle);
  chart_ops::save_ui(m);
}

void Settings::operator()(msg::CloseContextMenu&) {
  m.ctx_menu.reset();
  m.nav_ctx_key.reset();
}

}  // namespace quorin_app_glimra::handlers
