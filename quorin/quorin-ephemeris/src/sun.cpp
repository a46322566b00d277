/*
 * Gives the Sun's geocentric position and state by negating Earth's heliocentric vectors from
 * Vsop2013Earth, velocity included; any error from Earth's evaluation is returned unchanged.
 */
#include "quorin_ephemeris/sun.hpp"

#include "base/result.hpp"
#include "quorin_ephemeris/earth.hpp"

namespace quorin_ephemeris {

namespace {

quorin_core::Vector3 negated(const quorin_core::Vector3& v) { return {-v.x, -v.y, -v.z}; }

}  // namespace

EphemerisResult<quorin_core::Vector3> Vsop2013Sun::geocentric_position(const quorin_time::JulianDate& tdb) const {
  const quorin_core::Vector3 earth = BASE_TRY(Vsop2013Earth{}.heliocentric_position(tdb));
  return negated(earth);
}

EphemerisResult<StateVector> Vsop2013Sun::geocentric_state(const quorin_time::JulianDate& tdb) const {
  const StateVector earth = BASE_TRY(Vsop2013Earth{}.heliocentric_state(tdb));
  return StateVector{negated(earth.position), negated(earth.velocity)};
}

}  // namespace quorin_ephemeris
