#pragma once
// The computed natal chart as the aspect search reads it: the placements of the requested bodies in
// body-set order. All angles are radians.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quorin_sky/body.hpp"

namespace quorin_astrology::chart {

using quorin_sky::Body;

// One computed body.
struct Placement {
  std::optional<std::pair<double, double>> horizon;  // (altitude, azimuth), topocentric charts only
  double longitude = 0.0;       // zodiacal ecliptic longitude of date, [0, 2π)
  double degree_in_sign = 0.0;  // longitude minus 30° times the sign
  std::uint8_t sign = 0;        // 0 Aries … 11 Pisces
  double latitude = 0.0;        // ecliptic latitude of date
  double distance = 0.0;
  double speed = 0.0;  // rate of the tropical longitude, radians per day; negative = retrograde
  double right_ascension = 0.0;
  double declination = 0.0;
  Body body = Body::Sun;
  std::uint8_t house = 1;  // 1..12
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct NatalChart {
  // In body-set order; a mirrored south node, when requested, comes last with the node's body value.
  std::vector<Placement> placements;
  friend bool operator==(const NatalChart&, const NatalChart&) = default;
};

// "Sun", "Moon", …, "Mean Node", "True Node", "Mean Lilith", "True Lilith", "Ceres", … "Sedna":
// the names messages and point marks show.
std::string_view display_name(Body b);

}  // namespace quorin_astrology::chart
