// "Aspectario": the lower triangle of the natal aspects between every pair of natal bodies.
#include <algorithm>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "quorin_render/palette.hpp"
#include "vocet_localize/localize.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

// The height is one row per natal body, and the tile reads only the render model.
extern const Panel kBoxGraph{model::ToolPanel::BoxGraph, "Aspectario", natal_body_rows,
                             render_content<view::tile_box_graph>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::Dimension;
using glyphs::rgba;

}  // namespace

// Keys each natal-layer aspect through sorted_pair of its two bodies, the same way the grid looks
// pairs up. A later summary line for the same pair overwrites an earlier one.
std::map<std::pair<std::string, std::string>, std::string> natal_pair_aspects(const quorin_render::RenderModel& r) {
  std::map<std::pair<std::string, std::string>, std::string> out;
  for (const auto& s : r.aspect_summary)
    if (s.layer == "natal") out[sorted_pair(s.body_a, s.body_b)] = s.aspect;
  return out;
}

AppView tile_box_graph(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme) {
  std::vector<std::string> names;
  for (const auto* g : natal_bodies(r)) names.push_back(g->key);
  // A grid needs at least two bodies; with fewer, the empty hint is shown instead.
  if (names.size() < 2) return hint_tile(vocet_localize::t("quorin-empty"), theme);
  const auto aspects = natal_pair_aspects(r);
  const auto pal = quorin_render::palette::Palette::dark();
  const Color text = slot(theme, 9), raised = slot(theme, 2);
  std::vector<AppView> rows;
  for (std::size_t i = 0; i < names.size(); ++i) {
    AppView row;
    row.style().size.height = Dimension::length(24);
    row.style().align_self = glimra_layout::AlignItems::FlexStart;  // as wide as its cells
    row.style().flex_shrink = 0;
    row.child(box_cell(glyphs::body_view(names[i], 16, rgba(text)), std::nullopt));
    // Row i holds its body, then one cell per earlier body, which gives the lower triangle; the
    // third body's row has two pair cells.
    for (std::size_t j = 0; j < i; ++j) {
      auto it = aspects.find(sorted_pair(names[i], names[j]));
      // Pairs without a natal aspect get an empty cell so the columns stay aligned.
      if (it == aspects.end())
        row.child(box_cell(std::nullopt, std::nullopt));
      else
        row.child(box_cell(glyphs::aspect_view_pal(it->second, 16, pal), raised));
    }
    rows.push_back(std::move(row));
  }
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::view
