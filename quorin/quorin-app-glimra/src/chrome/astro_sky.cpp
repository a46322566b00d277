/*
 * Builds the sky tile. Until astronomical state exists it shows a localized "computing" line.
 * Afterwards it turns each body position into a SkyBody with altitude and azimuth and snapshots
 * them with the model into a sky capture. It then sets the star-backed sky canvas in a column
 * under a zenith/nadir toggle row, and dragging the canvas emits Pan messages.
 */
#include "quorin_app_glimra/chrome/astro_sky.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "quorin_app_glimra/chrome/cielo.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::view {

namespace {

using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using model::Msg;

// The button label names the other view: in nadir mode it offers the zenith. Clicking sends
// ToggleSkyNadir.
AppView nadir_switch(bool nadir, const glimra_theme::Theme& theme) {
  AppView button;
  auto& b = button.style();
  b.size.height = px(24);
  b.padding.left = px(10);
  b.padding.right = px(10);
  b.align_items = AlignItems::Center;
  b.justify_content = AlignContent::Center;
  button.radius(4).background(slot(theme, 1)).on_click(model::msg::ToggleSkyNadir{});
  button.hover_fill() = slot(theme, 8);
  button.child(AppView{}.text_aligned(vocet_localize::t(nadir ? "quorin-see-zenith" : "quorin-see-nadir"), 11,
                                      slot(theme, 9), 1));
  AppView row;
  auto& r = row.style();
  r.size.height = px(26);
  r.gap.width = px(6);
  r.align_items = AlignItems::Center;
  // flex_shrink 0 keeps the toggle row at its 26 pixels when the column is short.
  r.flex_shrink = 0;
  row.child(std::move(button));
  return row;
}

}  // namespace

AppView sky_view(const model::Model& m, const glimra_theme::Theme& theme, float size, bool fill) {
  if (!m.astro) {
    std::vector<AppView> rows;
    rows.push_back(line(vocet_localize::t("quorin-sky-computing"), 12, slot(theme, 10)));
    return tile_container(std::move(rows));
  }
  const auto& state = *m.astro;
  std::vector<chrome::graficas::SkyBody> bodies;
  for (const auto& [index, p] : state.positions)
    bodies.push_back({std::string(astroview::body_key(index)), p.altitude_deg, p.azimuth_deg});
  auto capture = chrome::graficas::sky_capture(m, theme, state.lst_deg, state.lat_deg, std::move(bodies));

  AppView canvas = chrome::graficas::sky_canvas(std::move(capture), m.stars);
  auto& s = canvas.style();
  s.size = {pct(100), pct(100)};
  // A zero minimum size lets the canvas shrink below its content in the flex column, and grow and
  // shrink of 1 make it fill what the toggle row leaves.
  s.min_size = {px(0), px(0)};
  s.flex_grow = 1;
  s.flex_shrink = 1;
  const auto bg = chrome::graficas::canvas_background(m);
  // Alpha is forced to 1, so the canvas background is opaque whatever alpha the palette colour
  // carries.
  canvas.background(glimra_compositor::Color{bg.r, bg.g, bg.b, 1.0f}).radius(3);
  chrome::graficas::drag_moves(canvas, [](float dx, float dy) { return Msg(model::msg::Pan{dx, dy}); }, m.canvas_cell);
  return chrome::graficas::canvas_column(nadir_switch(m.sky_nadir, theme), std::move(canvas), size, fill);
}

}  // namespace quorin_app_glimra::view
