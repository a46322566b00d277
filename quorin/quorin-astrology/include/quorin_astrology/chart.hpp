#pragma once
// The natal chart: from a moment, a place and the chart settings, the zodiacal position, sign and
// house of every requested body, the houses, the four angles, the true obliquity, the RAMC and
// the ayanamsha. All angles are radians.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorin_astrology/birth_data.hpp"
#include "quorin_astrology/chart_config.hpp"
#include "quorin_astrology/error.hpp"
#include "quorin_astrology/house_system.hpp"
#include "quorin_sky/body.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::chart {

using quorin_sky::Body;

// A zodiacal point.
struct Angle {
  double longitude = 0.0;       // [0, 2π)
  double degree_in_sign = 0.0;  // longitude minus 30° times the sign
  std::uint8_t sign = 0;        // 0 Aries … 11 Pisces

  // The longitude reduced modulo 2π; a value that rounds up to 2π gets sign 0 and degree 0.
  static Angle from_radians(double x);
  // 05°07'09.50" Tau: degrees, minutes and seconds in the sign and the sign's abbreviation. The
  // seconds are not carried into the minutes, so just below a whole minute reads 60.00.
  std::string to_chart_format() const;

  friend bool operator==(const Angle&, const Angle&) = default;
};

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
  chart_config::ChartConfig config;
  // In body-set order; a mirrored south node, when requested, comes last with the node's body value.
  std::vector<Placement> placements;
  birth_data::BirthData birth;
  // Tropical, also in a sidereal chart: add `ayanamsha` to a zodiacal longitude before comparing
  // it with the cusps.
  house_system::Houses houses;
  // Zodiacal (the ayanamsha subtracted).
  Angle ascendant;
  Angle midheaven;
  Angle descendant;
  Angle imum_coeli;
  double obliquity = 0.0;  // true obliquity of date
  double ramc = 0.0;       // local apparent sidereal time as an angle
  double ayanamsha = 0.0;  // 0 for a tropical chart

  // Reads the shared session only; any number of charts may be computed at once.
  static std::expected<NatalChart, error::AstrologyError> compute(const birth_data::BirthData& birth,
                                                                  const chart_config::ChartConfig& config,
                                                                  const quorin_sky::EphemerisSession& session);

  // The first placement of the body; for a mirrored node, the node itself.
  const Placement* placement(Body body) const;

  friend bool operator==(const NatalChart&, const NatalChart&) = default;
};

// "Sun", "Moon", …, "Mean Node", "True Node", "Mean Lilith", "True Lilith", "Ceres", … "Sedna":
// the names messages and point marks show.
std::string_view display_name(Body b);

}  // namespace quorin_astrology::chart
