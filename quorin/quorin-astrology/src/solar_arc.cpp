/*
 * Directs every point of a natal chart by one arc. solar_arc takes the arc from how far the Sun
 * moves in a secondary progression for the given years. With naibod set, it instead uses a fixed
 * rate times years and does not use the session. direct then adds the arc to placements, house
 * cusps and angles, and the result carries the natal chart, the directed chart, the arc, the years
 * and whether the fixed rate was used.
 */
#include "quorin_astrology/solar_arc.hpp"

#include <cmath>

#include "quorin_astrology/progression.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology::solar_arc {
namespace {

using quorin_core::PI;
using quorin_core::TWO_PI;

// Reduces into [0, 2π), for the raw house values that are stored as plain radians.
double reduce(double x) {
  const double r = std::fmod(x, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

}  // namespace

std::expected<SolarArcChart, error::AstrologyError> solar_arc(const chart::NatalChart& natal,
                                                              const quorin_sky::EphemerisSession& session, double years,
                                                              bool naibod) {
  if (naibod) return solar_arc_naibod(natal, years);
  auto progressed = progression::progress(natal, session, years, progression::ProgressionKind::Secondary, false);
  if (!progressed) return std::unexpected(std::move(progressed).error());
  const chart::Placement* natal_sun = natal.placement(chart::Body::Sun);
  if (natal_sun == nullptr) return std::unexpected(error::AstrologyError::body_unavailable("natal chart missing Sun"));
  const chart::Placement* progressed_sun = progressed->progressed.placement(chart::Body::Sun);
  if (progressed_sun == nullptr)
    return std::unexpected(error::AstrologyError::body_unavailable("progressed chart missing Sun"));
  // Example: a natal Sun at 359° and a progressed Sun at 1° give −358°, and the wrap below turns
  // this into +2°.
  double arc = progressed_sun->longitude - natal_sun->longitude;
  // Both longitudes lie in [0, 2π), so one turn at most is taken off or added.
  while (arc > PI) arc -= TWO_PI;
  while (arc < -PI) arc += TWO_PI;
  return SolarArcChart{natal, direct(natal, arc), arc, years, false};
}

std::expected<SolarArcChart, error::AstrologyError> solar_arc_true(const chart::NatalChart& natal,
                                                                   const quorin_sky::EphemerisSession& session,
                                                                   double years) {
  return solar_arc(natal, session, years, false);
}

SolarArcChart solar_arc_naibod(const chart::NatalChart& natal, double years) {
  // The arc is a straight product, so it grows linearly and is not wrapped; negative years direct
  // backward.
  const double arc = NAIBOD_RATE * years;
  return SolarArcChart{natal, direct(natal, arc), arc, years, true};
}

chart::NatalChart direct(const chart::NatalChart& natal, double arc) {
  chart::NatalChart out = natal;
  for (chart::Placement& p : out.placements) {
    // Angle::from_radians recomputes the sign and degree in sign along with the longitude; the
    // placement's house field keeps its natal value.
    const chart::Angle moved = chart::Angle::from_radians(p.longitude + arc);
    p.longitude = moved.longitude;
    p.sign = moved.sign;
    p.degree_in_sign = moved.degree_in_sign;
  }
  out.houses.ascendant = reduce(out.houses.ascendant + arc);
  out.houses.midheaven = reduce(out.houses.midheaven + arc);
  for (double& cusp : out.houses.cusps) cusp = reduce(cusp + arc);
  out.ascendant = chart::Angle::from_radians(natal.ascendant.longitude + arc);
  out.midheaven = chart::Angle::from_radians(natal.midheaven.longitude + arc);
  // Descendant and IC are rebuilt from the moved ascendant and midheaven, which keeps them exactly
  // opposite.
  out.descendant = chart::Angle::from_radians(out.ascendant.longitude + PI);
  out.imum_coeli = chart::Angle::from_radians(out.midheaven.longitude + PI);
  return out;
}

}  // namespace quorin_astrology::solar_arc
