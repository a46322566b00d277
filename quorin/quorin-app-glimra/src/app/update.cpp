#include <algorithm>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "glimra_motion/motion.hpp"
#include "glimra_widget_scroll/scroll.hpp"
#include "quorin_app_glimra/app.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"
#include "quorin_app_glimra/dialog/dialog_ops.hpp"
#include "glimra_widget_context_menu/context_menu.hpp"
#include "quorin_app_glimra/engine.hpp"
#include "quorin_app_glimra/library.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/persist/ui_state.hpp"
#include "quorin_app_glimra/rectify_ops.hpp"
#include "quorin_app_glimra/services.hpp"
#include "quorin_app_glimra/tool_dock.hpp"
#include "vocet_localize/localize.hpp"
#include "vuxo_config_glimra/theme.hpp"

namespace quorin_app_glimra::update {
namespace {

using model::Model;
using model::Msg;
using model::Quat;
namespace msg = model::msg;

constexpr std::size_t kNoHover = std::numeric_limits<std::size_t>::max();

void stale(Model& m) {
  m.astro_dirty = true;
  m.stars_dirty = true;
}

Quat mul(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The quaternion divided by its length; unchanged when the length is 0 or not finite.
Quat normalised(Quat q) {
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(n > 0.0f) || !std::isfinite(n)) return q;
  return Quat{q.x / n, q.y / n, q.z / n, q.w / n};
}

float ease_out_cubic(float t) {
  const float u = 1.0f - t;
  return 1.0f - u * u * u;
}

float bars_viewport(const Model& m, float bars, float floor) { return std::max(m.window.second - bars, floor); }

glimra_theme::Theme named_theme(std::string_view name) { return *glimra_theme::Theme::by_name(name); }

void set_theme(Model& m, std::uint64_t n) {
  if (n == 1) {
    m.cfg.theme_dark = false;
    m.cfg.print_mode = false;
    m.theme = named_theme("Light");
  } else if (n == 2) {
    m.cfg.print_mode = true;
    m.theme = named_theme("Print");
  } else {
    m.cfg.theme_dark = true;
    m.cfg.print_mode = false;
    m.theme = named_theme("Dark");
  }
}

// Side 0 left, else right: the shown item's side logic shared by rail clicks and tool activation.
void rail_click(Model& m, std::uint8_t side, model::DockItem item) {
  const std::uint8_t me = side == 0 ? 0 : 1;
  const auto shown = m.dock_active(me);
  auto& active = me == 0 ? m.dock_left_active : m.dock_right_active;
  active = item;
  if (shown && *shown == item && m.dock_focus != 2)
    m.dock_focus = m.dock_focus == me ? 2 : me;
  else
    m.dock_focus = me;
}

bool lists(const std::vector<model::DockItem>& dock, model::DockItem item) {
  return std::find(dock.begin(), dock.end(), item) != dock.end();
}

// A menu entry's command.
void apply_cmd(Model& m, const chrome::menu::MenuAction& a) {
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
        recompute_chart(m);
        stale(m);
        m.status = vocet_localize::t("quorin-chart-reloaded");
      }
      return;
    case 6:
      if (a.byte() < 8) m.chart_view = static_cast<model::ChartView>(a.byte());
      return;
    case 7: {
      if (a.byte() >= 4) return;
      const auto item = static_cast<model::DockItem>(a.byte() + 1);
      if (lists(m.dock_right, item))
        m.dock_right_active = item;
      else
        m.dock_move(item, true);
      m.tools_open = true;
      return;
    }
    case 8: m.nav_open = !m.nav_open; return;
    case 9: m.tools_open = !m.tools_open; return;
    case 10:
      if (a.byte() < 8) apply_overlay(m, static_cast<model::OverlayKind>(a.byte()));
      return;
    case 11: {
      const auto* h = std::get_if<std::int32_t>(&a.payload);
      if (h && *h >= 0 && static_cast<std::uint32_t>(*h) != m.harmonic) {
        m.harmonic = static_cast<std::uint32_t>(*h);
        recompute_chart(m);
      }
      return;
    }
    case 12: {
      const auto* t = std::get_if<std::uint64_t>(&a.payload);
      set_theme(m, t ? *t : 0);
      return;
    }
    case 13: do_imprimir(m); return;
    case 14: m.status = std::string(chrome::menu::kAboutLine); return;
    case 15: toggle_wheel(m, a.byte()); return;
    case 16: m.selected_body.reset(); return;
    default: nav_ops::do_nueva(m); return;
  }
}

std::vector<glimra_widget_context_menu::ContextMenuItem> menu_rows(const Model& m, model::MenuKind menu) {
  std::vector<glimra_widget_context_menu::ContextMenuItem> rows;
  for (const auto& e : chrome::menu::menu_entries(m, menu)) rows.push_back(e.to_item());
  return rows;
}

// A status text lives until the next user action. The two timers are no user action: the
// animation's 80 ms tick would otherwise wipe every status before it was ever seen.
bool keeps_status(const Msg& msg) {
  return msg.is<msg::ConfigChanged>() || msg.is<msg::ToggleMenu>() || msg.is<msg::MotionTick>() ||
         msg.is<msg::AstroReady>() || msg.is<msg::StarsReady>() || msg.is<msg::AnimTick>() ||
         msg.is<msg::HourTick>();
}

struct Dispatch {
  Model& m;
  glimra_ui::Handle<Msg>& handle;

  // Messages whose operations belong to parts of the program not built yet (library editing,
  // group files, dialogs, menus and their entries) change nothing for now.
  template <class T>
  void operator()(T&&) {}

  void operator()(msg::ConfigChanged& c) {
    if (!m.cfg.print_mode) m.theme = vuxo_config_glimra::theme_from_vuxo(c.config, m.theme);
    if (c.config.lang != vocet_localize::current_locale()) (void)vocet_localize::set_locale(c.config.lang);
  }
  void operator()(msg::ActivateTab& a) { nav_ops::activate_tab(m, a.index); }
  void operator()(msg::CloseTab& c) { nav_ops::close_chart_tab(m, c.index); }
  void operator()(msg::ToggleTileMode&) {
    m.tile_mode = !m.tile_mode;
    save_ui(m);
  }
  void operator()(msg::ToggleSkyNadir&) {
    m.sky_nadir = !m.sky_nadir;
    save_ui(m);
  }
  void operator()(msg::SphereDrag& d) {
    const float a = d.dx * 0.005f, b = d.dy * 0.005f;
    const Quat ry{0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2)};
    const Quat rx{std::sin(b / 2), 0.0f, 0.0f, std::cos(b / 2)};
    m.sphere_orient = normalised(mul(mul(ry, rx), m.sphere_orient));
  }
  void operator()(msg::SphereReset&) {
    m.sphere_orient = Quat{-0.4617486f, -0.0f, -0.0f, 0.8870108f};
    save_ui(m);
  }
  void operator()(msg::SphereOrient& o) {
    m.sphere_orient = normalised(o.orient);
    save_ui(m);
  }
  void operator()(msg::Pan& p) {
    m.pan.first += p.dx;
    m.pan.second += p.dy;
  }
  void operator()(msg::Zoom& z) { m.zoom = std::clamp(m.zoom * z.factor, 0.25f, 8.0f); }
  void operator()(msg::ResetView&) {
    m.pan = {0.0f, 0.0f};
    m.zoom = 1.0f;
    m.dial_rotation = 0.0f;
  }
  void operator()(msg::ZoomAt& z) {
    m.zoom = z.zoom;
    m.pan = {z.pan_x, z.pan_y};
  }
  void operator()(msg::DialRotate& d) {
    const float r = std::fmod(d.delta * 0.2f + m.dial_rotation, 90.0f);
    m.dial_rotation = r < 0.0f ? r + 90.0f : r;
  }
  void operator()(msg::WindowResized& w) { m.window = {w.width, w.height}; }
  void operator()(msg::ToolsScroll& s) {
    const auto cat = tools::shown_tool_cat(m);
    const float content = cat ? tools::tools_content_h(*cat, m) : 0.0f;
    m.tools_scroll = glimra_widget_scroll::clamp_offset(m.tools_scroll + s.dy, content, tools::tools_viewport_h(m));
  }
  void operator()(msg::NavScroll& s) {
    const float content = chrome::nav::nav_content_h(m);
    m.nav_scroll =
        glimra_widget_scroll::clamp_offset(m.nav_scroll + s.dy, content, bars_viewport(m, 30 + 22 + 28 + 28, 60));
  }
  void operator()(msg::PrintScroll& s) {
    const float content = chrome::impresion::print_content_h(m.render);
    m.print_scroll =
        glimra_widget_scroll::clamp_offset(m.print_scroll + s.dy, content, bars_viewport(m, 30 + 30 + 22 + 60, 80));
  }

  void operator()(msg::ToggleNav& t) { m.toggle_nav(t.key); }
  void operator()(msg::NewChartAt& n) {
    m.selected = n.key;
    open_new_chart_or_hoy(m);
  }
  void operator()(msg::NavClick& n) { nav_ops::nav_click(m, n.key); }
  void operator()(msg::NewGroup&) { nav_ops::new_group(m); }
  void operator()(msg::DeleteSelected&) { nav_ops::delete_selected(m); }
  void operator()(msg::PasteNode&) {
    nav_ops::paste_node(m);
    save_ui(m);
  }
  void operator()(msg::StartRename&) {
    if (m.selected) nav_ops::start_rename(m, *m.selected);
  }
  void operator()(msg::RenameKey& k) {
    if (m.renaming) m.rename_input.apply_key_with_clipboard(k.key, m.clipboard);
  }
  void operator()(msg::RenameInput& e) {
    if (m.renaming) m.rename_input.handle(e.event, m.clipboard);
  }
  void operator()(msg::CommitRename&) { nav_ops::commit_rename(m); }
  void operator()(msg::AddHoy&) { nav_ops::open_add_hoy(m); }
  void operator()(msg::ExportGroup&) { nav_ops::request_export_group(m, handle); }
  void operator()(msg::ImportGroup&) { nav_ops::request_import_group(m, handle); }
  void operator()(msg::ExportChosen& c) {
    if (c.path) nav_ops::do_export_group_to(m, *c.path);
  }
  void operator()(msg::ImportChosen& c) {
    if (c.path) nav_ops::do_import_group_from(m, *c.path);
  }
  void operator()(msg::CutSelected&) {
    m.cut_key = m.selected;
    if (m.selected) m.status = vocet_localize::t("quorin-cut-select-group");
  }
  void operator()(msg::CancelRename&) { m.renaming.reset(); }
  void operator()(msg::NavContext& n) {
    m.selected = n.key;
    m.nav_ctx_key = n.key;
    m.ctx_menu.reset();
    m.open_menu.reset();
  }
  void operator()(msg::NavContextPick& p) {
    if (!m.nav_ctx_key) return;
    const auto entries = chrome::menu::nav_ctx_entries(m, *m.nav_ctx_key);
    const std::uint8_t action = p.index < entries.size() ? entries[p.index].action : chrome::menu::kNavSeparator;
    m.nav_ctx_key.reset();
    if (action == chrome::menu::kNavSeparator) return;
    apply_nav_act(m, action);
    save_ui(m);
  }

  void operator()(msg::ToggleMenu& t) {
    m.ctx_menu.reset();
    m.menu_hover = kNoHover;
    if (m.open_menu == t.menu) {
      m.open_menu.reset();
      return;
    }
    m.open_menu = t.menu;
    m.menu_anim = glimra_motion::Tween<std::array<float, 2>>{glimra_motion::Clock::now(),
                                                             std::chrono::milliseconds(80), ease_out_cubic};
    glimra_motion::animate<Msg>(handle, std::chrono::milliseconds(80), [] { return Msg(msg::MotionTick{}); });
  }
  void operator()(msg::MenuPick& p) {
    m.open_menu.reset();
    m.menu_hover = kNoHover;
    const auto entries = chrome::menu::menu_entries(m, p.menu);
    if (p.index >= entries.size()) return;
    apply_cmd(m, entries[p.index].action);
    save_ui(m);
  }
  void operator()(msg::MenuStep& s) {
    if (!m.open_menu) return;
    const std::optional<std::size_t> from =
        m.menu_hover == kNoHover ? std::nullopt : std::optional<std::size_t>(m.menu_hover);
    m.menu_hover = glimra_widget_context_menu::step_active(menu_rows(m, *m.open_menu), from, s.step).value_or(kNoHover);
  }
  void operator()(msg::MenuActivate&) {
    if (!m.open_menu) return;
    const auto entries = chrome::menu::menu_entries(m, *m.open_menu);
    const std::size_t hover = m.menu_hover;
    m.open_menu.reset();
    m.menu_hover = kNoHover;
    if (hover >= entries.size()) return;
    apply_cmd(m, entries[hover].action);
    save_ui(m);
  }
  void operator()(msg::CloseMenu&) {
    m.open_menu.reset();
    m.menu_hover = kNoHover;
  }
  void operator()(msg::OpenContextMenu& o) {
    m.ctx_menu = std::pair{o.x, o.y};
    m.open_menu.reset();
  }
  void operator()(msg::ContextPick& p) {
    m.ctx_menu.reset();
    const auto entries = chrome::menu::ctx_entries(m);
    if (p.index >= entries.size()) return;
    apply_cmd(m, entries[p.index].action);
    save_ui(m);
  }
  void operator()(msg::CloseContextMenu&) {
    m.ctx_menu.reset();
    m.nav_ctx_key.reset();
  }

  void operator()(msg::ChartFileChanged&) {
    auto file = persist::load_chart_file(persist::OnRejected::Leave);
    if (!file) return;
    m.chart = persist::merge_reloaded(m.chart, *file);
    if (m.active_tab < m.tabs.size()) m.tabs[m.active_tab].chart = m.chart;
    recompute_chart(m);
    stale(m);
  }
  void operator()(msg::PickBody& p) {
    if (p.key && m.selected_body != p.key)
      m.selected_body = std::move(p.key);
    else
      m.selected_body.reset();
  }
  void operator()(msg::ToggleOverlay& o) {
    apply_overlay(m, o.overlay);
    save_ui(m);
  }
  void operator()(msg::SetHarmonic& h) {
    // A negative number would wrap to a huge harmonic: it keeps the current one.
    if (h.harmonic >= 0 && static_cast<std::uint32_t>(h.harmonic) != m.harmonic) {
      m.harmonic = static_cast<std::uint32_t>(h.harmonic);
      recompute_chart(m);
    }
    save_ui(m);
  }
  void operator()(msg::SetHouseSystem& s) {
    const auto code = static_cast<quorin_model::HouseSystem>(s.index < 8 ? s.index : 0);
    // The active tab's chart and `chart` are the same chart: both take the code, so saving,
    // the chart file and printing see it at once.
    if (!m.tabs.empty()) m.tabs[std::min(m.active_tab, m.tabs.size() - 1)].chart.config.house_system = code;
    m.chart.config.house_system = code;
    recompute_chart(m);
    save_ui(m);
  }
  void operator()(msg::SetTheme& t) {
    set_theme(m, t.theme);
    save_ui(m);
  }
  void operator()(msg::Print&) { do_imprimir(m); }
  void operator()(msg::ToggleWheel& w) {
    toggle_wheel(m, w.which);
    save_ui(m);
  }
  void operator()(msg::Rotate& r) {
    const float v = std::fmod(r.delta + m.cfg.rot_offset_deg, 360.0f);
    m.cfg.rot_offset_deg = v < 0.0f ? v + 360.0f : v;
    save_ui(m);
  }
  void operator()(msg::SetUseNow& u) {
    m.cfg.use_now = u.value;
    stale(m);
    save_ui(m);
  }
  void operator()(msg::TogglePanel& p) {
    m.toggle_panel(p.panel);
    save_ui(m);
  }
  void operator()(msg::SetChartView& v) {
    m.chart_view = v.view;
    save_ui(m);
  }
  void operator()(msg::SaveUi&) { save_ui(m); }
  void operator()(msg::ResizeLeftDock& r) { m.nav_w = std::clamp(m.nav_w + r.dx, 160.0f, 460.0f); }
  void operator()(msg::ResizeRightDock& r) { m.tools_w = std::clamp(m.tools_w - r.dx, 240.0f, 620.0f); }
  void operator()(msg::DockRailClick& d) {
    rail_click(m, d.side, d.item);
    save_ui(m);
  }
  void operator()(msg::ActivateTool& a) {
    if (a.item < 0 || a.item >= 5) return;
    const auto item = static_cast<model::DockItem>(a.item);
    rail_click(m, lists(m.dock_left, item) ? 0 : 1, item);
    save_ui(m);
  }
  void operator()(msg::DockMove& d) {
    if (d.item >= 5) return;
    const auto item = static_cast<model::DockItem>(d.item);
    const bool to_right = d.side != 0;
    if (lists(to_right ? m.dock_right : m.dock_left, item)) return;
    m.dock_move(item, to_right);
    save_ui(m);
  }

  void operator()(msg::Sidebar& s) {
    const bool resize = s.msg.kind == glimra_widget_rag_sidebar::RagSidebarMsg::Kind::Resize;
    (s.side == 0 ? m.sidebar_left : m.sidebar_right).update(std::move(s.msg));
    if (!resize) return;
    m.nav_w = m.sidebar_left.width;
    m.tools_w = m.sidebar_right.width;
    save_ui(m);
  }

  void operator()(msg::NudgeTime& n) {
    m.time_offset += n.minutes;
    recompute_chart(m);
    stale(m);
  }
  void operator()(msg::ResetNudge&) {
    m.time_offset = 0;
    recompute_chart(m);
    stale(m);
  }
  void operator()(msg::AddRectEvent&) { m.rect_events.push_back(25.0); }
  void operator()(msg::AdjustRectEvent& a) {
    if (a.index < m.rect_events.size()) m.rect_events[a.index] = std::clamp(m.rect_events[a.index] + a.delta, 0.0, 120.0);
  }
  void operator()(msg::RemoveRectEvent& r) {
    if (r.index < m.rect_events.size()) m.rect_events.erase(m.rect_events.begin() + static_cast<std::ptrdiff_t>(r.index));
  }
  void operator()(msg::AdjustRectSpan& a) { m.rect_span = std::clamp(m.rect_span + a.delta, 0.0, 120.0); }
  void operator()(msg::SetDirectionKey& s) {
    m.rect_flag = s.value;
    if (!m.triggers.empty()) rectify_ops::compute_triggers(m);
  }
  void operator()(msg::RunRectify&) { rectify_ops::run_rectify(m); }
  void operator()(msg::ApplyRectify&) { rectify_ops::apply_rectify(m); }
  void operator()(msg::ComputeTriggers&) { rectify_ops::compute_triggers(m); }

  void operator()(msg::HourTick&) {
    if (!m.hoy_key) return;
    const std::string key = *m.hoy_key;
    if (key == "h:__hoy_user__") {
      if (m.cfg.user_location) nav_ops::open_hoy_chart(m, key, *m.cfg.user_location);
    } else if (auto i = library::parse_hoy_loc_key(key); i && *i < m.cfg.hoy_locations.size()) {
      nav_ops::open_hoy_chart(m, key, m.cfg.hoy_locations[*i]);
    }
  }
  void operator()(msg::AnimTick&) {
    m.anim_t += 0.08f;
    if (!m.empty_anim) return;
    const auto [in, out] = m.empty_anim->frames();
    const double rate = m.empty_anim->frame_rate();
    const double len = rate > 0.0 ? (out - in) / rate : 0.0;
    if (len > 0.0 && m.anim_t > len) m.anim_t -= static_cast<float>(len);
  }
  // The dialog.
  void operator()(msg::OpenContactDialog&) { dialog_ops::open_contact_dialog(m); }
  void operator()(msg::OpenChartDialog&) { open_new_chart_or_hoy(m); }
  void operator()(msg::DialogFocus& f) { dialog_ops::dialog_focus(m, f.slot); }
  void operator()(msg::DialogClick& c) { dialog_ops::dialog_click(m, c.x, c.slot); }
  void operator()(msg::DialogInput& i) { dialog_ops::dialog_input(m, i.event); }
  void operator()(msg::DialogKey& k) { dialog_ops::dialog_key(m, k.key); }
  void operator()(msg::DialogPickCity& p) { dialog_ops::dialog_pick_city(m, p.index); }
  void operator()(msg::DialogPickContact& p) { dialog_ops::dialog_pick_contact(m, p.contact); }
  void operator()(msg::DialogSetKind& k) { dialog_ops::dialog_set_kind(m, k.kind); }
  void operator()(msg::DialogToggleKinds&) { dialog_ops::dialog_toggle_kinds(m); }
  void operator()(msg::DialogToggleCalendar&) { dialog_ops::dialog_toggle_calendar(m); }
  void operator()(msg::DialogCalendarPick& p) { dialog_ops::dialog_cal_pick(m, p.year, p.month, p.day); }
  void operator()(msg::DialogCalendarView& v) { dialog_ops::dialog_cal_view(m, v.year, v.month); }
  void operator()(msg::DialogTimeStep& s) { dialog_ops::dialog_time_step(m, s.unit, s.delta); }
  void operator()(msg::DialogConfirm&) {
    dialog_ops::dialog_confirm(m);
    save_ui(m);
  }
  void operator()(msg::DialogClose&) { m.dialog.reset(); }

  void operator()(msg::AstroReady& r) {
    // The state is immutable once made: sharing it is as good as a copy.
    if (r.generation == m.astro_gen) m.astro = std::move(r.state);
  }
  void operator()(msg::StarsReady& s) {
    if (s.generation == m.stars_gen) m.stars = std::move(s.stars);
  }
};

void tail(Model& m, glimra_ui::Handle<Msg>& handle) {
  if (m.astro_dirty) {
    m.astro_dirty = false;
    const std::uint64_t gen = ++m.astro_gen;
    astroview::spawn_astro_task(handle, m.chart, m.cfg.use_now, gen);
  }
  if (m.stars_dirty) {
    m.stars_dirty = false;
    if (estrellas_catalogo::hay_catalogo()) {
      const std::uint64_t gen = ++m.stars_gen;
      if (!m.astro) {
        m.stars_dirty = true;  // the query waits for the next astronomy result
      } else {
        const auto [ra, dec] = astroview::zenith_radec(*m.astro);
        handle.spawn([gen, ra, dec] {
          return Msg(msg::StarsReady{estrellas_catalogo::estrellas_visibles(ra, dec, 9.0f, 400'000), gen});
        });
      }
    }
  }
  std::vector<std::uint32_t> items;
  for (auto i : m.dock_left) items.push_back(static_cast<std::uint32_t>(i));
  for (auto i : m.dock_right) items.push_back(static_cast<std::uint32_t>(i));
  if (items != m.host_tools) {
    m.host_tools = std::move(items);
    if (m.host) {
      std::vector<sholt_host::HostedTooth> teeth;
      for (auto item : m.dock_left) teeth.push_back(tools::dock_item_tooth(item));
      for (auto item : m.dock_right) teeth.push_back(tools::dock_item_tooth(item));
      m.host->update(std::move(teeth));
    }
  }
}

}  // namespace

void recompute_chart(Model& m) {
  auto run = [&m](const quorin_model::Chart& c) {
    return engine::compute(c, m.overlays, m.harmonic, m.cfg.minor_aspects, m.time_offset, m.cfg.radix_ascensional);
  };
  if (m.tabs.empty()) {
    auto r = run(m.chart);
    m.render = std::move(r.model);
    m.error = std::move(r.error);
    return;
  }
  const std::size_t active = std::min(m.active_tab, m.tabs.size() - 1);
  for (std::size_t i = 0; i < m.tabs.size(); ++i) {
    auto r = run(m.tabs[i].chart);
    m.tabs[i].render = std::move(r.model);
    if (i == active) {
      m.render = m.tabs[i].render.clone();
      m.error = std::move(r.error);
    }
  }
}

void apply_overlay(Model& m, model::OverlayKind kind) {
  auto it = std::find(m.overlays.begin(), m.overlays.end(), kind);
  if (it != m.overlays.end())
    m.overlays.erase(it);
  else
    m.overlays.push_back(kind);
  recompute_chart(m);
}

void toggle_wheel(Model& m, std::uint8_t which) {
  switch (which) {
    case 1: m.cfg.coord_labels = !m.cfg.coord_labels; return;
    case 2: m.cfg.dial_3d = !m.cfg.dial_3d; return;
    case 3: m.cfg.asc_cross = !m.cfg.asc_cross; return;
    case 4: m.cfg.radix_ascensional = !m.cfg.radix_ascensional; break;
    default: m.cfg.minor_aspects = !m.cfg.minor_aspects; break;
  }
  recompute_chart(m);
}

void save_ui(const Model& m) { persist::save_ui_state(m.ui_state()); }

void do_imprimir(Model& m) {
  auto r = print::imprimir_carta(m);
  if (r)
    m.status = fmt::format("Hoja rasterizada y abierta para imprimir ({})", r->string());
  else
    m.error = fmt::format("imprimir: {}", r.error());
}

Model update(Model m, Msg msg, glimra_ui::Handle<Msg>& handle) {
  if (!keeps_status(msg)) m.status.reset();
  std::visit(Dispatch{m, handle}, msg.variant());
  tail(m, handle);
  return m;
}

}  // namespace quorin_app_glimra::update

namespace quorin_app_glimra {

model::Model Quorin::update(Model m, Msg msg, glimra_ui::Handle<Msg>& handle) {
  return update::update(std::move(m), std::move(msg), handle);
}

}  // namespace quorin_app_glimra
