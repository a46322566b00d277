// "Cuerpos": a row per natal body with its degree, sign, house, retrograde mark and dignity.
#include <algorithm>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

// natal_body_rows sizes the panel from the chart, since there is one row per natal body.
extern const Panel kCuerpos{model::ToolPanel::Cuerpos, "Cuerpos", natal_body_rows, render_content<view::tile_cuerpos>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::view {
namespace {

using glyphs::rgba;

// Each cell has a fixed width, so columns line up across rows. Absent house, retrograde or dignity
// values become empty text, which keeps the later cells in place.
AppView body_row(const quorin_render::Glyph& g, const glimra_theme::Theme& theme) {
  const Color text = slot(theme, 9);
  std::vector<AppView> cells;
  cells.push_back(glyphs::body_view(g.key, 16, rgba(text)));
  cells.push_back(txt_cell(degree_text(g.lon), 56, 12, text, 0));
  cells.push_back(glyphs::sign_view(sign_key(g.lon), 14, rgba(sign_color(g.lon))));
  // House 7 prints "h7"; with no house the 30 px cell stays, but empty.
  cells.push_back(txt_cell(g.house ? "h" + std::to_string(*g.house) : "", 30, 11, slot(theme, 10), 0));
  cells.push_back(txt_cell(g.retrograde ? "R" : "", 14, 11, slot(theme, 12), 1));
  cells.push_back(txt_cell(g.dignity.value_or(""), 16, 11, slot(theme, 15), 1));
  return cells_row(std::move(cells));
}

}  // namespace

AppView tile_cuerpos(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme) {
  std::vector<AppView> kids;
  // Rows follow the order natal_bodies returns.
  for (const auto* g : natal_bodies(r)) kids.push_back(body_row(*g, theme));
  return tile_container(std::move(kids));
}

}  // namespace quorin_app_glimra::view
