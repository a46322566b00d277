/*
 * Builds overlays of charts derived in time from the natal chart: transits now, secondary
 * progressions, solar arc directions and planetary returns. Each builder gets the shared ephemeris
 * session and computes the derived chart. Where needed, follow_zodiac gives that chart the natal
 * chart's draconic shift. Both charts then go to append_cross_overlay. It draws the derived chart
 * as a ring, finds the major cross aspects, draws them as weighted lines and adds them to the
 * aspect summary.
 */
#include "overlays_time.hpp"

#include <cmath>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "bridge.hpp"
#include "natal_inputs.hpp"
#include "quorin_astrology/aspect.hpp"
#include "quorin_astrology/progression.hpp"
#include "quorin_astrology/returns.hpp"
#include "quorin_astrology/solar_arc.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine::bridge::overlays {
namespace {

using quorin_astrology::aspect::AspectKind;
using quorin_render::Glyph;
using quorin_render::Layer;
using quorin_render::LayerKind;

using quorin_core::RAD_TO_DEG;

// Only the instant and the place are set; name and birthplace keep their defaults.
quorin_astrology::birth_data::BirthData birth_at(const Place& place, const quorin_sky::Instant& instant) {
  quorin_astrology::birth_data::BirthData b;
  b.instant = instant;
  b.location = place.location;
  return b;
}

// The engine computes a draconic chart as a tropical one and then shifts it (apply_draconic),
// which leaves the one trace of a non-zero ayanamsha on a tropical configuration. Charts derived
// from it get the same shift, so that both sides of a cross aspect share one zodiac.
bool is_draconic(const NatalChart& natal) {
  return std::holds_alternative<quorin_astrology::chart_config::Tropical>(natal.config.zodiac) &&
         natal.ayanamsha != 0.0;
}

// Does nothing unless the natal chart is draconic. Otherwise the derived chart gets the mean-node
// shift taken at its own moment.
std::expected<void, EngineError> follow_zodiac(const NatalChart& natal, NatalChart& derived,
                                               const quorin_sky::EphemerisSession& session) {
  if (!is_draconic(natal)) return {};
  return compute::apply_draconic(derived, session);
}

}  // namespace

void populate_cross_aspect_summary(const std::vector<SynastryAspect>& aspects, const NatalChart& first,
                                   const NatalChart& second, std::string_view layer,
                                   quorin_render::RenderModel& model) {
  for (const SynastryAspect& a : aspects) {
    // Aspects whose indices fall outside either chart are skipped rather than reported.
    if (a.index_a >= first.placements.size() || a.index_b >= second.placements.size()) continue;
    quorin_render::AspectSummary row;
    row.layer = std::string(layer);
    row.body_a = std::string(placement_key(first, a.index_a));
    row.body_b = std::string(placement_key(second, a.index_b));
    row.aspect = std::string(quorin_astrology::aspect::key(a.aspect));
    row.orb = std::fabs(a.delta);
    model.aspect_summary.push_back(std::move(row));
  }
  // Sorted once, after every row of this overlay has been added.
  sort_aspect_summary(model);
}

void append_cross_overlay(const NatalChart& natal, const NatalChart& other, const CrossOverlayStyle& style,
                          quorin_render::RenderModel& model) {
  Layer ring;
  ring.geometry = quorin_render::Geometry::Ring{};
  ring.name = std::string(style.layer);
  ring.radius = style.ring_radius;
  ring.order = style.ring_order;
  ring.kind = style.ring_kind;
  ring.glyphs.reserve(other.placements.size());
  for (std::size_t i = 0; i < other.placements.size(); ++i) {
    const auto& p = other.placements[i];
    Glyph g;
    g.key = std::string(placement_key(other, i));
    // The label is the degree within the sign to one decimal: 0.2618 rad gives "15.0°".
    g.label = base::fixed_f64(p.degree_in_sign * RAD_TO_DEG, 1) + "°";
    g.lon = static_cast<float>(p.longitude * RAD_TO_DEG);
    // House numbers are copied only when the style asks for them; a negative speed marks the glyph
    // retrograde.
    if (style.houses) g.house = p.house;
    g.retrograde = p.speed < 0.0;
    ring.glyphs.push_back(std::move(g));
  }
  model.layers.push_back(std::move(ring));

  // Only the five major aspects are searched, with the modern western orb table, whatever orbs the
  // stored chart holds.
  const auto aspects = quorin_astrology::synastry::find_synastry_aspects(
      natal, other, quorin_astrology::aspect::OrbTable::modern_western(),
      {AspectKind::Conjunction, AspectKind::Opposition, AspectKind::Trine, AspectKind::Square, AspectKind::Sextile});

  quorin_render::Geometry::Lines segs;
  segs.lines.reserve(aspects.size());
  for (const SynastryAspect& a : aspects) {
    if (a.index_a >= natal.placements.size() || a.index_b >= other.placements.size()) continue;
    quorin_render::LineSeg s;
    s.aspect = std::string(quorin_astrology::aspect::key(a.aspect));
    s.body_a = std::string(placement_key(natal, a.index_a));
    s.body_b = std::string(placement_key(other, a.index_b));
    s.lon_a = static_cast<float>(natal.placements[a.index_a].longitude * RAD_TO_DEG);
    s.lon_b = static_cast<float>(other.placements[a.index_b].longitude * RAD_TO_DEG);
    const double dev = std::fabs(a.delta);
    // Weight falls linearly with the deviation relative to line_limit for the aspect and never
    // drops below 0.25 before the style factor. A deviation of 2 against a limit of 8 gives 0.75;
    // a deviation of 7 gives 0.125, raised to 0.25.
    s.weight =
        static_cast<float>(std::fmax(1.0 - std::fmin(dev / line_limit(a.aspect), 1.0), 0.25)) * style.line_weight;
    s.orb = static_cast<float>(dev);
    segs.lines.push_back(std::move(s));
  }
  Layer lines;
  lines.geometry = std::move(segs);
  lines.name = std::string(style.layer);
  // The aspect lines share the ring's name but sit in their own layer with radius 0.
  lines.radius = 0.0f;
  lines.order = style.lines_order;
  lines.kind = LayerKind::AspectLines;
  model.layers.push_back(std::move(lines));

  populate_cross_aspect_summary(aspects, natal, other, style.layer, model);
}

std::expected<void, EngineError> build_transit_overlay(const NatalChart& natal,
                                                       const quorin_astrology::chart_config::ChartConfig& settings,
                                                       const Place& place, const quorin_sky::Instant& now,
                                                       quorin_render::RenderModel& model) {
  auto session = BASE_TRY(compute::session());
  // Uses the natal configuration and birth place, so only the instant differs from the natal
  // computation.
  auto chart = NatalChart::compute(birth_at(place, now), settings, session.get());
  if (!chart) return std::unexpected(EngineError::backend("NatalChart::compute (transit): " + chart.error().debug()));
  BASE_TRY(follow_zodiac(natal, *chart, session.get()));
  append_cross_overlay(natal, *chart, {"transit", 0.82f, 4, LayerKind::OuterBodies, 5, 0.75f, false}, model);
  return {};
}

std::expected<void, EngineError> build_progression_overlay(const NatalChart& natal, double years,
                                                           quorin_render::RenderModel& model) {
  auto session = BASE_TRY(compute::session());
  auto progressed = quorin_astrology::progression::secondary_progression(natal, session.get(), years);
  if (!progressed) return std::unexpected(EngineError::backend("secondary_progression: " + progressed.error().debug()));
  BASE_TRY(follow_zodiac(natal, progressed->progressed, session.get()));
  append_cross_overlay(natal, progressed->progressed, {"progression", 0.48f, 6, LayerKind::Bodies, 7, 0.7f, true},
                       model);
  return {};
}

std::expected<void, EngineError> build_solar_arc_overlay(const NatalChart& natal, double years,
                                                         quorin_render::RenderModel& model) {
  auto session = BASE_TRY(compute::session());
  // A draconic natal chart skips solar_arc_true. The arc is measured here between two Suns in the
  // same draconic zodiac and applied through solar_arc::direct.
  if (is_draconic(natal)) {
    // The true arc from a progressed Sun in the same draconic zodiac as the natal one.
    auto progressed = quorin_astrology::progression::secondary_progression(natal, session.get(), years);
    if (!progressed) return std::unexpected(EngineError::backend("solar_arc_true: " + progressed.error().debug()));
    BASE_TRY(follow_zodiac(natal, progressed->progressed, session.get()));
    const auto* natal_sun = natal.placement(quorin_sky::Body::Sun);
    const auto* progressed_sun = progressed->progressed.placement(quorin_sky::Body::Sun);
    if (natal_sun == nullptr || progressed_sun == nullptr)
      return std::unexpected(EngineError::backend(
          "solar_arc_true: " + quorin_astrology::error::AstrologyError::body_unavailable(
                                   natal_sun == nullptr ? "natal chart missing Sun" : "progressed chart missing Sun")
                                   .debug()));
    // The difference is wrapped into [-π, π]: a natal Sun at 350° and a progressed Sun at 5° give
    // -345°, which becomes +15°.
    double arc = progressed_sun->longitude - natal_sun->longitude;
    while (arc > quorin_core::PI) arc -= quorin_core::TWO_PI;
    while (arc < -quorin_core::PI) arc += quorin_core::TWO_PI;
    append_cross_overlay(natal, quorin_astrology::solar_arc::direct(natal, arc),
                         {"solar_arc", 0.43f, 8, LayerKind::Bodies, 9, 0.7f, true}, model);
    return {};
  }
  // A non-draconic chart takes the arc and the directed chart from solar_arc_true in one call.
  auto directed = quorin_astrology::solar_arc::solar_arc_true(natal, session.get(), years);
  if (!directed) return std::unexpected(EngineError::backend("solar_arc_true: " + directed.error().debug()));
  append_cross_overlay(natal, directed->directed, {"solar_arc", 0.43f, 8, LayerKind::Bodies, 9, 0.7f, true}, model);
  return {};
}

quorin_sky::Instant return_search_start(const quorin_sky::Instant& birth, double years, std::int64_t day_offset) {
  // The search starts 30 days before years × 365.24219 days, plus day_offset days, in seconds,
  // floored at -63113850.432 s from birth. Example: years 1 and day_offset 0 give (365.24219 − 30)
  // × 86400 s, about 335.24 days after birth.
  const double seconds =
      std::fmax((years * 365.24219 - 30.0 + static_cast<double>(day_offset)) * 86400.0, -63113850.432);
  // The whole offset goes into jd2, leaving jd1 unchanged.
  return quorin_sky::Instant(birth.jd1(), birth.jd2() + seconds / 86400.0);
}

std::expected<void, EngineError> build_planetary_return_overlay(
    const NatalChart& natal, const quorin_astrology::chart_config::ChartConfig& settings, const Place& place,
    quorin_sky::Body body, double years, std::int64_t day_offset, quorin_render::RenderModel& model) {
  auto session = BASE_TRY(compute::session());
  const std::string name(quorin_astrology::chart::display_name(body));
  const auto* natal_place = natal.placement(body);
  if (natal_place == nullptr)
    return std::unexpected(EngineError::backend("natal chart sin " + name + " — return imposible"));
  // The search runs on tropical longitudes; a sidereal (or draconic) place is turned back first.
  const double target = natal_place->longitude + natal.ayanamsha;
  auto moment = quorin_astrology::returns::next_return(
      session.get(), body, target, return_search_start(natal.birth.instant, years, day_offset), std::nullopt);
  if (!moment) return std::unexpected(EngineError::backend("next_return " + name + ": " + moment.error().debug()));
  // The return chart is computed for the birth place with the natal configuration, so only the
  // moment differs.
  auto chart = NatalChart::compute(birth_at(place, *moment), settings, session.get());
  if (!chart)
    return std::unexpected(EngineError::backend("NatalChart::compute (" + name + " return): " + chart.error().debug()));
  BASE_TRY(follow_zodiac(natal, *chart, session.get()));
  append_cross_overlay(natal, *chart, {"planetary_return", 0.82f, 12, LayerKind::OuterBodies, 13, 0.8f, true}, model);
  return {};
}

}  // namespace quorin_engine::bridge::overlays
