// "Lotes", "Estrellas fijas" and "Puntos medios": one tile over three overlay layers, a row per
// glyph of the layer, or the line asking to turn the layer on while it lists nothing.
#include <algorithm>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::view {
namespace {

using glyphs::rgba;

constexpr std::size_t kMaxLayerRows = 40;

}  // namespace

bool key_as_text(std::string_view key) { return key.starts_with("lot:") || key.starts_with("✦"); }

AppView tile_layer_glyphs(const quorin_render::RenderModel& r, quorin_render::LayerKind kind, std::string_view layer,
                          std::string hint, const glimra_theme::Theme& theme) {
  std::vector<const quorin_render::Glyph*> glyphs_in;
  for (const auto& l : r.layers)
    if (l.name == layer && l.kind == kind)
      for (const auto& g : l.glyphs) glyphs_in.push_back(&g);
  if (glyphs_in.empty()) return hint_tile(std::move(hint), theme);
  const Color text = slot(theme, 9);
  std::vector<AppView> rows;
  for (std::size_t i = 0; i < glyphs_in.size() && i < kMaxLayerRows; ++i) {
    const auto& g = *glyphs_in[i];
    std::vector<AppView> cells;
    if (key_as_text(g.key))
      cells.push_back(txt_cell(g.label.value_or(g.key), 96, 11, text, 0));
    else
      cells.push_back(glyphs::body_view(g.key, 16, rgba(text)));
    cells.push_back(txt_cell(degree_text(g.lon), 56, 12, text, 0));
    cells.push_back(glyphs::sign_view(sign_key(g.lon), 14, rgba(sign_color(g.lon))));
    cells.push_back(txt_cell(g.house ? "h" + std::to_string(*g.house) : "", 30, 11, slot(theme, 10), 0));
    rows.push_back(cells_row(std::move(cells)));
  }
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::view

namespace quorin_app_glimra::panels {
namespace {

using quorin_render::LayerKind;

// The layer a panel lists: its kind, the render layer's name and the row's toggle label.
struct Layer {
  LayerKind kind;
  std::string_view name, toggle_label;
};
constexpr Layer kLots{LayerKind::Lots, "lots", "quorin-enable-lots"};
constexpr Layer kFixedStars{LayerKind::FixedStars, "fixed_stars", "quorin-enable-fixed-stars"};
constexpr Layer kMidpoints{LayerKind::Midpoints, "midpoints", "quorin-enable-midpoints"};

// The glyphs of every layer of the kind, whatever its name, within what the tile lists.
template <const Layer& L>
std::size_t layer_rows(const model::Model& m) {
  std::size_t n = 0;
  for (const auto& l : m.render.layers)
    if (l.kind == L.kind) n += l.glyphs.size();
  return std::clamp<std::size_t>(n, 1, view::kMaxLayerRows);
}

template <const Layer& L>
AppView layer_content(const model::Model& m, const glimra_theme::Theme& theme) {
  return view::tile_layer_glyphs(m.render, L.kind, L.name, vocet_localize::t(L.toggle_label), theme);
}

template <const Layer& L>
constexpr Panel layer_panel(model::ToolPanel id, std::string_view title) {
  return {id, title, layer_rows<L>, layer_content<L>, L.toggle_label};
}

}  // namespace

extern const Panel kLotes = layer_panel<kLots>(model::ToolPanel::Lotes, "Lotes");
extern const Panel kEstrellasFijas = layer_panel<kFixedStars>(model::ToolPanel::EstrellasFijas, "Estrellas fijas");
extern const Panel kPuntosMedios = layer_panel<kMidpoints>(model::ToolPanel::PuntosMedios, "Puntos medios");

}  // namespace quorin_app_glimra::panels
