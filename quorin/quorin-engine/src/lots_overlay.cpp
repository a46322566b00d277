/*
 * Builds a ring layer of the natal chart's lots, one glyph per lot returned by `all_lots`, and
 * reports how many were added.
 */
#include "lots_overlay.hpp"

#include <string>

#include "quorin_astrology/lots.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::RAD_TO_DEG;

namespace quorin_engine::bridge::overlays {

std::expected<std::size_t, EngineError> build_lots_overlay(const quorin_astrology::chart::NatalChart& natal,
                                                           quorin_render::RenderModel& model) {
  namespace lots = quorin_astrology::lots;
  const auto all = lots::all_lots(natal);
  // Returns before a layer is built, so a failure leaves the model untouched.
  if (!all) return std::unexpected(EngineError::backend("all_lots: " + all.error().debug()));

  quorin_render::Layer layer;
  layer.geometry = quorin_render::Geometry::Ring{};
  layer.name = "lots";
  for (const lots::LotPosition& p : *all) {
    const std::string_view name = lots::display_name_of_index(p.lot);
    quorin_render::Glyph g;
    // The key uses only the first two characters of the display name; the full name goes in the
    // label.
    g.key = "lot:" + std::string(name.substr(0, 2));
    g.label = std::string(name);
    g.lon = static_cast<float>(p.longitude * RAD_TO_DEG);
    g.house = p.house;
    layer.glyphs.push_back(std::move(g));
  }
  layer.radius = 0.54f;
  layer.order = 13;
  layer.kind = quorin_render::LayerKind::Lots;
  // Taken before the move, since the layer is empty afterwards.
  const std::size_t count = layer.glyphs.size();
  model.layers.push_back(std::move(layer));
  return count;
}

}  // namespace quorin_engine::bridge::overlays
