#pragma once
// The heliocentric Earth: the VSOP2013 Earth-Moon barycentre less the Moon's share.
#include <array>

#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_ephemeris/state.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_ephemeris {

struct Vsop2013Earth {
  ElpMpp02Moon moon{ElpFit::Llr};
  Vsop2013Emb barycentre{};

  // AU on the ICRS axes of the barycentre's position; the velocity (AU/day) is the central
  // difference over one second either side of the date (see `earth_position_change`).
  EphemerisResult<quorin_core::Vector3> heliocentric_position(const quorin_time::JulianDate& tdb) const;
  EphemerisResult<StateVector> heliocentric_state(const quorin_time::JulianDate& tdb) const;
};

// E = B − μ·M/AU, with B the barycentre (ICRS) and M the Moon of the given fit in kilometres,
// turned from the J2000 ecliptic to the equator by ε0 alone.
EphemerisResult<quorin_core::Vector3> earth_heliocentric_position(ElpFit fit, const quorin_time::JulianDate& tdb);

// The Earth at the date and its change from one second before to one second after, which every
// geocentric velocity subtracts. `at` is `earth_heliocentric_position` bit for bit. The
// barycentre's change comes from its elements' change, the Moon's share from the Moon's exact
// rate at the date; the term left out, M⃛·(1 s)³/3, is far below the rounding of the change.
EphemerisResult<PositionChange> earth_position_change(ElpFit fit, const quorin_time::JulianDate& tdb);

}  // namespace quorin_ephemeris
