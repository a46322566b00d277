#pragma once
// A low-precision model of the Moon seen from the Earth: direction, optical libration, the
// sub-Earth point and the position angle of its rotation axis.
// References: J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapters 47 and
//   53.
#include <utility>

#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords::lunar {

// Inclination of the lunar equator to the ecliptic (1.5424°).
inline constexpr double LUNAR_EQUATOR_INCLINATION = 0.02691995838276054;

struct LunarOrientation {
  double libration_lon;
  double libration_lat;
  double sub_earth_lon;  // equals libration_lon
  double sub_earth_lat;  // equals libration_lat
  double position_angle;

  friend bool operator==(const LunarOrientation&, const LunarOrientation&) = default;
};

// The Moon's direction on the mean equator of date (no distance).
CoordResult<ICRSPosition> get_moon_icrs(const quorin_time::TT& date);

// (l, b): optical libration in longitude and latitude, radians in [−π, π].
std::pair<double, double> compute_optical_libration(const quorin_time::TT& date);
std::pair<double, double> compute_sub_earth_point(const quorin_time::TT& date);
LunarOrientation compute_lunar_orientation(const quorin_time::TT& date);
std::pair<double, double> compute_optical_libration_internal(double jd1, double jd2);

}  // namespace quorin_coords::lunar
