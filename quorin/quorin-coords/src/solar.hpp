#pragma once
// A low-precision model of the Sun seen from the Earth: direction, distance, the orientation
// of its rotation axis and the Carrington rotation number.
// References: J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapters 25 and
//   29.
#include <cstdint>
#include <tuple>

#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords::solar {

// Inclination of the solar equator to the ecliptic (7.25°).
inline constexpr double SOLAR_EQUATOR_INCLINATION = 0.1265363707695889;
inline constexpr double CARRINGTON_EPOCH_JD = 2398220.0;
inline constexpr double CARRINGTON_SYNODIC_PERIOD_DAYS = 27.2753;

// (B0, L0, P) in radians: heliographic latitude of the disk centre, its Carrington longitude in
// [0, 2π), and the position angle of the rotation axis (east of north).
std::tuple<double, double, double> compute_solar_orientation(const quorin_time::TT& date);
double compute_b0(const quorin_time::TT& date);
double compute_l0(const quorin_time::TT& date);
double compute_p(const quorin_time::TT& date);

// 1 for dates up to the end of the first rotation after the Carrington epoch.
std::uint32_t carrington_rotation_number(const quorin_time::TT& date);

// The Sun's apparent direction on the equator of date (no distance).
CoordResult<ICRSPosition> get_sun_icrs(const quorin_time::TT& date);

// Astronomical units.
double sun_earth_distance(const quorin_time::TT& date);

}  // namespace quorin_coords::solar
