/*
 * Builds a composite chart from two natal charts by taking the shorter-arc midpoint of each pair
 * of angles and each pair of body longitudes. Both charts must list the same bodies in the same
 * order, and any mismatch fails with body_unavailable before anything is computed. Houses are
 * whole signs counted from the composite ascendant's sign.
 */
#include "quorin_astrology/composite.hpp"

#include <cmath>

#include <fmt/format.h>

#include "quorin_core/angle.hpp"

namespace quorin_astrology::composite {

// Returns a copy of the first placement with this body, or nullopt when the body is absent.
std::optional<CompositePlacement> CompositeChart::placement(Body body) const {
  for (const CompositePlacement& p : placements)
    if (p.body == body) return p;
  return std::nullopt;
}

double angular_midpoint_rad(double a, double b) {
  // Adding the two unit vectors picks the nearer midpoint: 350° and 10° give 0°, not 180°.
  const double m = std::atan2(std::sin(a) + std::sin(b), std::cos(a) + std::cos(b));
  double r = std::fmod(m, quorin_core::TWO_PI);
  if (r < 0.0) r += quorin_core::TWO_PI;
  // A tiny negative angle plus 2π rounds to 2π itself, which is 0 on the circle.
  return r >= quorin_core::TWO_PI ? 0.0 : r;
}

std::expected<CompositeChart, error::AstrologyError> composite(const chart::NatalChart& first,
                                                               const chart::NatalChart& second) {
  // Placements are paired by index, so the counts and the body at each index must agree.
  if (first.placements.size() != second.placements.size())
    return std::unexpected(error::AstrologyError::body_unavailable(
        fmt::format("composite requires matching BodySet — chart A has {} placements, B has {}",
                    first.placements.size(), second.placements.size())));
  for (std::size_t i = 0; i < first.placements.size(); ++i) {
    if (first.placements[i].body != second.placements[i].body)
      return std::unexpected(error::AstrologyError::body_unavailable(
          fmt::format("composite requires identically-ordered BodySet — chart A has {} at index, B has {}",
                      chart::display_name(first.placements[i].body), chart::display_name(second.placements[i].body))));
  }
  CompositeChart out;
  out.ascendant =
      chart::Angle::from_radians(angular_midpoint_rad(first.ascendant.longitude, second.ascendant.longitude));
  out.midheaven =
      chart::Angle::from_radians(angular_midpoint_rad(first.midheaven.longitude, second.midheaven.longitude));
  // The descendant and imum coeli are opposite the composite ascendant and midheaven, not
  // midpoints of the natal descendants.
  out.descendant = chart::Angle::from_radians(out.ascendant.longitude + quorin_core::PI);
  out.imum_coeli = chart::Angle::from_radians(out.midheaven.longitude + quorin_core::PI);
  out.placements.reserve(first.placements.size());
  for (std::size_t i = 0; i < first.placements.size(); ++i) {
    CompositePlacement p;
    p.body = first.placements[i].body;
    p.position =
        chart::Angle::from_radians(angular_midpoint_rad(first.placements[i].longitude, second.placements[i].longitude));
    p.sign = p.position.sign;
    // Whole-sign house: a body in sign 3 with the ascendant in sign 5 gives −2 + 12 = 10, which is
    // house 11.
    int h = static_cast<int>(p.sign) - static_cast<int>(out.ascendant.sign);
    if (h < 0) h += 12;
    p.house = static_cast<std::uint8_t>(h + 1);
    out.placements.push_back(p);
  }
  // The birth data of both charts is kept so the composite can be traced back to its sources.
  out.first = first.birth;
  out.second = second.birth;
  return out;
}

}  // namespace quorin_astrology::composite
