/*
 * Chooses the builder for the request's variant, runs it on the render model, and returns the
 * overlay's key and title. The branches are tried in turn with get_if, and at most one runs.
 */
#include "overlay_dispatch.hpp"

#include "direction_overlay.hpp"
#include "lots_overlay.hpp"
#include "overlays_charts.hpp"
#include "overlays_time.hpp"
#include "quorin_astrology/primary_direction.hpp"
#include "quorin_sky/instant.hpp"
#include "topocentric_overlay.hpp"
#include "uranian_overlay.hpp"

#include "base/result.hpp"

namespace quorin_engine::bridge::overlays {

std::expected<quorin_render::OverlayMeta, EngineError> run_overlay(
    const PipelineRequest& request, const quorin_model::Chart& chart, const compute::NatalInputs& inputs,
    const NatalChart& natal, const ComposeOptions& options, quorin_render::RenderModel& model) {
  using R = PipelineRequest;
  // The birth place from the natal inputs, used by the overlays that compute a fresh chart
  // (transit and planetary return).
  const Place place = Place::of(inputs.birth);
  std::size_t count = 0;  // Uranian groups, lots or stars, for the title
  // A default-constructed std::expected<void, E> holds success. So the branches that never assign
  // it (midpoints, Uranian, fixed stars, topocentric, primary directions), and a request matching
  // no branch, all end as success.
  std::expected<void, EngineError> built;
  if (request.get_if<R::Transit>()) {
    // The current time is read here, so two runs of the same transit request can give different
    // rings.
    built = build_transit_overlay(natal, inputs.config, place, quorin_sky::Instant::now(), model);
  } else if (const auto* r = request.get_if<R::Progression>()) {
    built = build_progression_overlay(natal, r->years, model);
  } else if (const auto* r = request.get_if<R::SolarArc>()) {
    built = build_solar_arc_overlay(natal, r->years, model);
  } else if (const auto* r = request.get_if<R::Synastry>()) {
    built = build_synastry_overlay(natal, r->other, model);
  } else if (const auto* r = request.get_if<R::PlanetaryReturn>()) {
    const auto body = maps::map_body(r->body);
    // The body name is checked before the builder runs, using the same map_body as stored body
    // keys, so "chiron" fails here.
    if (!body) return std::unexpected(EngineError::backend("body desconocido para planetary return: " + r->body));
    built = build_planetary_return_overlay(natal, inputs.config, place, *body, r->years, r->day_offset, model);
  } else if (request.get_if<R::Midpoints>()) {
    build_midpoints_overlay(natal, model);
  } else if (const auto* r = request.get_if<R::Composite>()) {
    built = build_composite_overlay(natal, r->other, model);
  } else if (request.get_if<R::Uranian>()) {
    build_uranian_groups(natal, model);
    count = model.uranian_groups.size();
  } else if (request.get_if<R::Lots>()) {
    // A lots failure returns at once through BASE_TRY; on success the builder's count goes into
    // the title.
    auto lots = BASE_TRY(build_lots_overlay(natal, model));
    count = lots;
  } else if (request.get_if<R::FixedStars>()) {
    count = build_fixed_stars_overlay(chart, natal, model);
  } else if (request.get_if<R::Topocentric>()) {
    build_topocentric_overlay(natal, options.minor, model);
  } else if (const auto* r = request.get_if<R::PrimaryDirections>()) {
    using quorin_astrology::primary_direction::DirectionKey;
    build_primary_directions_overlay(natal, r->age,
                                     r->uses_ptolemy_key() ? DirectionKey::Ptolemy : DirectionKey::Naibod, model);
  }
  if (!built) return std::unexpected(built.error());
  return quorin_render::OverlayMeta{std::string(overlay_key(request)), overlay_title(request, count)};
}

}  // namespace quorin_engine::bridge::overlays
