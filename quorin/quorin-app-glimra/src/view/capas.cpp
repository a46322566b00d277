/*
 * Builds three kinds of dock tile from the render model. One lists uranian groups with their mean
 * degree and member glyphs. One is a lower-triangle grid of natal aspects between natal bodies.
 * The third lists one layer's glyphs with degree in sign, sign and house. Each falls back to a
 * one-line localised hint tile when it has nothing to show, and the list tiles stop at kMaxRows
 * rows; rows and cells come from the tile helpers and glyph views.
 */
#include <fmt/format.h>

#include "quorin_app_glimra/view/glyphs.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "quorin_render/palette.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::Dimension;
using quorin_render::draw::Rgba;

// Further groups or glyphs are dropped without notice; the box graph has no such cap.
constexpr std::size_t kMaxRows = 40;

Rgba rgba(Color c) { return Rgba{c.r, c.g, c.b, c.a}; }

AppView hint_tile(std::string text, const glimra_theme::Theme& theme) {
  AppView l = line(std::move(text), 12, slot(theme, 10));
  std::vector<AppView> kids;
  kids.push_back(std::move(l));
  return tile_container(std::move(kids));
}

}  // namespace

// Such keys have no drawn glyph, so tile_layer_glyphs shows their label, or the key itself, as
// text.
bool key_as_text(std::string_view key) { return key.starts_with("lot:") || key.starts_with("✦"); }

AppView tile_uraniano(const std::vector<quorin_render::UranianGroup>& groups, const glimra_theme::Theme& theme) {
  if (groups.empty()) return hint_tile(vocet_localize::t("quorin-enable-uranian"), theme);
  const Color text = slot(theme, 9);
  std::vector<AppView> rows;
  for (std::size_t i = 0; i < groups.size() && i < kMaxRows; ++i) {
    std::vector<AppView> cells;
    // A mean of 123.46 shows as "123.5°" in a 52 px cell.
    cells.push_back(txt_cell(fmt::format("{:.1f}°", groups[i].mean), 52, 12, text, 0));
    for (const auto& k : groups[i].members) cells.push_back(glyphs::body_view(k, 16, rgba(text)));
    rows.push_back(cells_row(std::move(cells)));
  }
  return tile_container(std::move(rows));
}

std::map<std::pair<std::string, std::string>, std::string> natal_pair_aspects(const quorin_render::RenderModel& r) {
  std::map<std::pair<std::string, std::string>, std::string> out;
  for (const auto& s : r.aspect_summary)
    if (s.layer == "natal") out[sorted_pair(s.body_a, s.body_b)] = s.aspect;
  return out;
}

AppView tile_box_graph(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme) {
  std::vector<std::string> names;
  for (const auto* g : natal_bodies(r)) names.push_back(g->key);
  if (names.size() < 2) return hint_tile(vocet_localize::t("quorin-empty"), theme);
  const auto aspects = natal_pair_aspects(r);
  // Aspect glyphs take the dark palette's colours whatever the theme.
  const auto pal = quorin_render::palette::Palette::dark();
  const Color text = slot(theme, 9), raised = slot(theme, 2);
  std::vector<AppView> rows;
  // Row i holds the body glyph and one cell per earlier body, so row 0 is the glyph alone and row
  // 2 has two cells. Empty boxes keep the columns aligned where no aspect exists.
  for (std::size_t i = 0; i < names.size(); ++i) {
    AppView row;
    row.style().size.height = Dimension::length(24);
    row.style().align_self = glimra_layout::AlignItems::FlexStart;  // as wide as its cells
    row.style().flex_shrink = 0;
    row.child(box_cell(glyphs::body_view(names[i], 16, rgba(text)), std::nullopt));
    for (std::size_t j = 0; j < i; ++j) {
      auto it = aspects.find(sorted_pair(names[i], names[j]));
      if (it == aspects.end())
        row.child(box_cell(std::nullopt, std::nullopt));
      else
        row.child(box_cell(glyphs::aspect_view_pal(it->second, 16, pal), raised));
    }
    rows.push_back(std::move(row));
  }
  return tile_container(std::move(rows));
}

AppView tile_layer_glyphs(const quorin_render::RenderModel& r, quorin_render::LayerKind kind, std::string_view layer,
                          std::string hint, const glimra_theme::Theme& theme) {
  std::vector<const quorin_render::Glyph*> glyphs_in;
  // Every layer matching both name and kind contributes, in layer order.
  for (const auto& l : r.layers)
    if (l.name == layer && l.kind == kind)
      for (const auto& g : l.glyphs) glyphs_in.push_back(&g);
  if (glyphs_in.empty()) return hint_tile(std::move(hint), theme);
  const Color text = slot(theme, 9);
  std::vector<AppView> rows;
  for (std::size_t i = 0; i < glyphs_in.size() && i < kMaxRows; ++i) {
    const auto& g = *glyphs_in[i];
    std::vector<AppView> cells;
    if (key_as_text(g.key))
      cells.push_back(txt_cell(g.label.value_or(g.key), 96, 11, text, 0));
    else
      cells.push_back(glyphs::body_view(g.key, 16, rgba(text)));
    cells.push_back(txt_cell(degree_text(g.lon), 56, 12, text, 0));
    cells.push_back(glyphs::sign_view(sign_key(g.lon), 14, rgba(sign_color(g.lon))));
    // An empty house text still takes the 30 px cell, so rows without a house stay aligned; house
    // 7 shows as "h7".
    cells.push_back(txt_cell(g.house ? "h" + std::to_string(*g.house) : "", 30, 11, slot(theme, 10), 0));
    rows.push_back(cells_row(std::move(cells)));
  }
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::view
