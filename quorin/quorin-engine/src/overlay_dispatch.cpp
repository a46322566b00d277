#include "overlay_dispatch.hpp"

#include <fmt/format.h>

#include "quorin_sky/instant.hpp"

namespace quorin_engine::bridge::overlays {
namespace {

// The overlay builders join here one by one; until a builder is linked in, its request fails
// with this text instead of silently drawing nothing.
EngineError not_built(std::string_view key) {
  return EngineError::backend(fmt::format("overlay {} no disponible en esta versión", key));
}

}  // namespace

std::expected<quorin_render::OverlayMeta, EngineError> run_overlay(const PipelineRequest& request,
                                                                    const quorin_model::Chart& chart,
                                                                    const compute::NatalInputs& inputs,
                                                                    const NatalChart& natal,
                                                                    const ComposeOptions& options,
                                                                    quorin_render::RenderModel& model) {
  (void)chart, (void)inputs, (void)natal, (void)options, (void)model;
  using R = PipelineRequest;
  std::size_t count = 0;  // groups, lots or stars, for the title
  if (const auto* r = request.get_if<R::PlanetaryReturn>()) {
    const auto body = maps::map_body(r->body);
    if (!body) return std::unexpected(EngineError::backend("body desconocido para planetary return: " + r->body));
    return std::unexpected(not_built(overlay_key(request)));
  }
  if (request.get_if<R::Transit>()) {
    [[maybe_unused]] const quorin_sky::Instant now = quorin_sky::Instant::now();
    return std::unexpected(not_built(overlay_key(request)));
  }
  // Progression, solar arc, synastry, midpoints, composite, Uranian, lots, fixed stars,
  // topocentric and primary directions.
  if (request.tag() <= 11) return std::unexpected(not_built(overlay_key(request)));
  return quorin_render::OverlayMeta{std::string(overlay_key(request)), overlay_title(request, count)};
}

}  // namespace quorin_engine::bridge::overlays
