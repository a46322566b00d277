/*
 * Builds the settings dock: theme, harmonic and house-system choices as segmented rows, wheel
 * options and overlay layers as switch rows, a rotation slider, and the astronomy instant and
 * place. Each control only builds a message; the view reads the model and config and changes
 * neither. harmonic_segment and theme_segment map the stored settings back to the segment to
 * highlight, the reverse of what the segments send.
 */
#include "quorin_app_glimra/panels/config.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "glimra_widget_segmented/segmented.hpp"
#include "glimra_widget_slider/slider.hpp"
#include "glimra_widget_switch/switch.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::chrome::config {
namespace {

using view::slot;

using glimra_compositor::Color;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using model::Msg;
namespace msg = model::msg;

// The harmonic for each segment, in the order of the H1…H9 labels; index 0 is the fallback.
constexpr std::array<std::int32_t, 5> kHarmonics = {1, 4, 5, 7, 9};

AppView info_line(std::string text, const glimra_theme::Theme& theme) {
  AppView v;
  v.style().size = {Dimension::percent(100), Dimension::length(15)};
  v.style().align_items = AlignItems::Center;
  v.style().flex_shrink = 0;
  v.child(AppView{}.text_aligned(std::move(text), 11, slot(theme, 10), 0));
  return v;
}

// Five theme slots, in the order SegmentedPalette takes its colours.
glimra_widget_segmented::SegmentedPalette segmented_palette(const glimra_theme::Theme& t) {
  return {slot(t, 5), slot(t, 1), slot(t, 9), slot(t, 10), slot(t, 8)};
}

template <class F>
AppView segmented(std::vector<std::string> items, std::size_t selected, const glimra_theme::Theme& theme, F on) {
  AppView v = glimra_widget_segmented::segmented_view<Msg>(items, selected, segmented_palette(theme), on);
  v.style().flex_shrink = 0;
  // Eight house systems are wider than the dock with each label's padding: the segments share the
  // row equally, a label running into its own padding, so the last one is not pushed under the
  // scroll bar or out of the dock.
  for (auto& seg : v.node().children) seg.style.min_size.width = Dimension::length(0);
  return v;
}

}  // namespace

std::size_t harmonic_segment(std::uint32_t harmonic) {
  // The search starts at index 1, so any harmonic not in the list maps to segment 0, as 1 does; 7
  // gives 3.
  const auto it = std::find(kHarmonics.begin() + 1, kHarmonics.end(), static_cast<std::int32_t>(harmonic));
  return it == kHarmonics.end() ? 0 : static_cast<std::size_t>(it - kHarmonics.begin());
}

std::size_t theme_segment(const model::QuorinConfig& cfg) {
  // Print mode takes precedence over dark or light and selects the third segment.
  if (cfg.print_mode) return 2;
  return cfg.theme_dark ? 0 : 1;
}

// A label that fills the row, with the switch in a fixed 44 by 24 box at its end.
AppView switch_row(std::string label, bool on, Msg message, const glimra_theme::Theme& theme) {
  AppView row;
  auto& s = row.style();
  s.size = {Dimension::percent(100), Dimension::length(28)};
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  AppView text = AppView{}.text_aligned(std::move(label), 12, slot(theme, 9), 0);
  text.style().flex_grow = 1;
  row.child(std::move(text));
  AppView box;
  box.style().size = {Dimension::length(44), Dimension::length(24)};
  box.style().flex_shrink = 0;
  box.style().align_items = AlignItems::Center;
  // The switch takes a position from 0 to 1; here it is only ever fully off or fully on.
  box.child(glimra_widget_switch::switch_view<Msg>(
      on ? 1.0f : 0.0f, std::move(message),
      glimra_widget_switch::SwitchPalette{slot(theme, 5), slot(theme, 15), slot(theme, 9)}));
  row.child(std::move(box));
  return row;
}

AppView config_view(const model::Model& m, const glimra_theme::Theme& theme) {
  const auto& cfg = m.cfg;
  std::vector<AppView> kids;
  kids.push_back(view::section_label("Tema", theme));
  // The segment order follows theme_segment: dark, light, print.
  kids.push_back(segmented({"Oscuro", "Claro", vocet_localize::t("quorin-print")}, theme_segment(cfg), theme,
                           [](std::size_t i) { return Msg(msg::SetTheme{i}); }));
  kids.push_back(view::section_label(vocet_localize::t("quorin-harmonic"), theme));
  kids.push_back(segmented({"H1", "H4", "H5", "H7", "H9"}, harmonic_segment(m.harmonic), theme, [](std::size_t i) {
    // The index is clamped to the last harmonic, so an out-of-range segment can't read past
    // kHarmonics.
    return Msg(msg::SetHarmonic{kHarmonics[std::min<std::size_t>(i, 4)]});
  }));
  kids.push_back(view::section_label("Casas", theme));
  // The selection is the active house system's enum value, so these labels follow that enum's
  // order.
  kids.push_back(segmented({"Plac", "Koch", "Regio", "Camp", "Porf", "Igual", "Signo", "Topo"},
                           static_cast<std::size_t>(m.active_house_system()), theme,
                           [](std::size_t i) { return Msg(msg::SetHouseSystem{i}); }));
  kids.push_back(view::section_label("Rueda", theme));
  const std::pair<std::string, bool> wheel[] = {{"Aspectos menores", cfg.minor_aspects},
                                                {vocet_localize::t("quorin-coord-labels"), cfg.coord_labels},
                                                {"Dial 3D", cfg.dial_3d},
                                                {"Cruz ascensional", cfg.asc_cross},
                                                {vocet_localize::t("quorin-radix-asc"), cfg.radix_ascensional}};
  // Each switch sends its position k in wheel, not a name.
  for (std::uint8_t k = 0; k < 5; ++k)
    kids.push_back(switch_row(wheel[k].first, wheel[k].second, Msg(msg::ToggleWheel{k}), theme));

  // The slider reports the change accumulated since the drag began; the update wants the step
  // since the last message, so the handler remembers what it already sent.
  glimra_widget_slider::SliderPalette sp = glimra_widget_slider::SliderPalette::defaults();
  sp.track = slot(theme, 5);
  sp.fill = slot(theme, 15);
  sp.track_hover = slot(theme, 6);
  sp.label = slot(theme, 10);
  sp.value = slot(theme, 9);
  sp.radius = 5;
  sp.row_height = 26;
  sp.label_width = 80;
  sp.value_width = 56;
  sp.track_width = 120;
  sp.track_height = 12;
  sp.fill_gradient.reset();
  // Shared by every copy of the handler, so the remembered total survives the closure being
  // copied; totals of 10 then 25 send steps of 10 and 15.
  auto sent = std::make_shared<float>(0.0f);
  AppView slider = glimra_widget_slider::slider_view<Msg>(vocet_localize::t("quorin-rotation"), cfg.rot_offset_deg,
                                                          0.0f, 360.0f, sp, [sent](float accumulated) {
                                                            const float step = accumulated - *sent;
                                                            *sent = accumulated;
                                                            return Msg(msg::Rotate{step});
                                                          });
  slider.style().flex_shrink = 0;
  kids.push_back(std::move(slider));

  kids.push_back(view::section_label(vocet_localize::t("quorin-astronomy"), theme));
  // The switch sends the opposite of the current setting.
  kids.push_back(
      switch_row(vocet_localize::t("quorin-use-now"), cfg.use_now, Msg(msg::SetUseNow{!cfg.use_now}), theme));
  // Until an astronomy state exists, both lines show placeholders.
  if (!m.astro) {
    kids.push_back(info_line("instante: calculando…", theme));
    kids.push_back(info_line("lugar: calculando…", theme));
  } else {
    kids.push_back(info_line("instante: " + m.astro->instant_text + " UTC", theme));
    kids.push_back(info_line("lugar: " + m.astro->place, theme));
  }

  kids.push_back(view::section_label("Capas", theme));
  const char* const layers[] = {"Tránsitos", "Progresiones",    "Arco solar",    "Uraniano",
                                "Lotes",     "Estrellas fijas", "Puntos medios", "Topocéntrico"};
  // The i-th switch stands for OverlayKind value i, so the layer names follow that enum's order.
  for (std::uint8_t i = 0; i < 8; ++i) {
    const auto kind = static_cast<model::OverlayKind>(i);
    // A layer shows as on when its kind appears anywhere in the model's overlay list.
    const bool on = std::find(m.overlays.begin(), m.overlays.end(), kind) != m.overlays.end();
    kids.push_back(switch_row(layers[i], on, Msg(msg::ToggleOverlay{kind}), theme));
  }

  AppView col;
  auto& s = col.style();
  s.flex_direction = FlexDirection::Column;
  s.size.width = Dimension::percent(100);
  s.padding = {Dimension::length(12), Dimension::length(12), Dimension::length(8), Dimension::length(10)};
  s.gap.height = Dimension::length(3);
  s.flex_shrink = 0;
  col.children(std::move(kids));
  return col;
}

}  // namespace quorin_app_glimra::chrome::config

namespace quorin_app_glimra::panels {

// Registered like the tool panels, with a fixed height of 22 rows and the settings view as its
// body.
extern const Panel kConfiguracion{model::ToolPanel::Configuracion, "Configuración", fixed_rows<22>,
                                  chrome::config::config_view};

}  // namespace quorin_app_glimra::panels
