#pragma once
// Earth's motion from the epv00 series and the two relativistic direction corrections between
// the ICRS and the geocentric frames: annual aberration and light deflection by the Sun.
// References: P. K. Seidelmann (ed.), "Explanatory Supplement to the Astronomical Almanac",
//   University Science Books, 1992; G. Petit & B. Luzum (eds.), "IERS Conventions (2010)", IERS
//   Technical Note 36, 2010.
#include <utility>

#include "quorin_coords/errors.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords::aberration {

using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;
// 2GM/c² of the Sun.
using quorin_core::DAYS_PER_JULIAN_YEAR;
using quorin_core::SUN_SCHWARZSCHILD_RADIUS_AU;

// (V, P): the Earth's barycentric velocity (au/day) and heliocentric position (au) on ICRS axes.
// Fails for dates more than 100 Julian years from J2000.0.
CoordResult<std::pair<quorin_core::Vector3, quorin_core::Vector3>> compute_earth_state(const quorin_time::TT& date);

// Annual aberration of a unit direction for an observer moving with `earth_velocity` (au/day)
// at `sun_distance` (au) from the Sun; gives a unit vector.
quorin_core::Vector3 apply_aberration(const quorin_core::Vector3& direction, const quorin_core::Vector3& earth_velocity,
                                      double sun_distance);

// Deflection of light from a source at infinity by the Sun; `sun_to_earth` is a unit vector.
// The result is not normalised.
quorin_core::Vector3 apply_light_deflection(const quorin_core::Vector3& direction,
                                            const quorin_core::Vector3& sun_to_earth, double sun_distance);

// Inverses by fixed-point iteration; both give unit vectors (a zero input stays zero).
quorin_core::Vector3 remove_aberration(const quorin_core::Vector3& apparent, const quorin_core::Vector3& earth_velocity,
                                       double sun_distance);
quorin_core::Vector3 remove_light_deflection(const quorin_core::Vector3& direction,
                                             const quorin_core::Vector3& sun_to_earth, double sun_distance);

}  // namespace quorin_coords::aberration
