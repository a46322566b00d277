#pragma once
// The geocentric Sun: the heliocentric Earth (LLR fit) with its sign reversed.
#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/state.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_ephemeris {

struct Vsop2013Sun {
  EphemerisResult<quorin_core::Vector3> geocentric_position(const quorin_time::JulianDate& tdb) const;
  EphemerisResult<StateVector> geocentric_state(const quorin_time::JulianDate& tdb) const;
};

}  // namespace quorin_ephemeris
