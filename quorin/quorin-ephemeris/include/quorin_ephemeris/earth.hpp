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
  // difference of two further Earth positions one second either side of the date.
  EphemerisResult<quorin_core::Vector3> heliocentric_position(const quorin_time::JulianDate& tdb) const;
  EphemerisResult<StateVector> heliocentric_state(const quorin_time::JulianDate& tdb) const;
};

// E = B − μ·M/AU, with B the barycentre (ICRS) and M the Moon of the given fit in kilometres,
// turned from the J2000 ecliptic to the equator by ε0 alone.
EphemerisResult<quorin_core::Vector3> earth_heliocentric_position(ElpFit fit, const quorin_time::JulianDate& tdb);

// The Earth one second before the date, at it and one second after: the dates of every
// geocentric velocity. The middle one is `earth_heliocentric_position` bit for bit. The
// barycentre comes from one shared evaluation of its series and the Moon's share either side
// from the Moon's position and exact rate at the date; the term left out, ½·M̈·(1 s)², is about
// 1e-6 km of the Moon, 1e-16 AU of the Earth, and cancels in the central difference.
EphemerisResult<std::array<quorin_core::Vector3, 3>> earth_positions_around(ElpFit fit,
                                                                           const quorin_time::JulianDate& tdb);

}  // namespace quorin_ephemeris
