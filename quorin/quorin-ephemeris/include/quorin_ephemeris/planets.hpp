#pragma once
// Planet states from the VSOP2013 elements: heliocentric and geocentric, position alone or with
// velocity, at a TDB date. Geometric, in AU and AU/day, on ICRS axes. Velocities are central
// differences over one second either side of the date, the position's change formed as a
// difference (see `vsop2013_heliocentric_position_change`).
#include <array>

#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/state.hpp"
#include "quorin_ephemeris/vsop2013.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_ephemeris {

inline constexpr double VELOCITY_STEP_DAYS = quorin_core::DAYS_PER_SECOND;  // one second
inline constexpr double VELOCITY_FACTOR = 43200.0;           // 1 / (2 s in days)
using quorin_core::AU_KM;
inline constexpr double MOON_MASS_FRACTION = 0.012150584394709708;  // m_Moon / (m_Earth + m_Moon)

// The elements as a position in the VSOP2013 frame (the ecliptic and equinox of J2000 of the
// theory, `quorin_coords::EclipticCartesian`), in AU. Kepler's equation is solved by Newton's
// method to 1e-15 rad or 50 passes; not converging is not an error.
EphemerisResult<quorin_core::Vector3> elements_to_cartesian(const Vsop2013Elements& elements);

EphemerisResult<quorin_core::Vector3> vsop2013_heliocentric_position(Vsop2013Body body,
                                                                     const quorin_time::JulianDate& tdb);
EphemerisResult<StateVector> vsop2013_heliocentric_state(Vsop2013Body body, const quorin_time::JulianDate& tdb);
EphemerisResult<quorin_core::Vector3> vsop2013_geocentric_position(Vsop2013Body body,
                                                                   const quorin_time::JulianDate& tdb);
EphemerisResult<StateVector> vsop2013_geocentric_state(Vsop2013Body body, const quorin_time::JulianDate& tdb);

// A position at a date and its change from one second before the date to one second after: the
// numerator of the central difference.
struct PositionChange {
  quorin_core::Vector3 at;
  quorin_core::Vector3 change;
};

// The heliocentric position at the date and its change over the two seconds, the latter from the
// change of the elements (see `vsop2013_elements_change`): `at` is
// `vsop2013_heliocentric_position` bit for bit.
EphemerisResult<PositionChange> vsop2013_heliocentric_position_change(Vsop2013Body body,
                                                                      const quorin_time::JulianDate& tdb);

// One body of the theory: an empty value whose operations never read it.
template <Vsop2013Body B>
struct Vsop2013Planet {
  static constexpr Vsop2013Body BODY = B;

  // The heliocentric elements at the date (the first step of every position).
  Vsop2013Elements elements(const quorin_time::JulianDate& tdb) const { return vsop2013_elements(B, tdb); }

  EphemerisResult<quorin_core::Vector3> heliocentric_position(const quorin_time::JulianDate& tdb) const {
    return vsop2013_heliocentric_position(B, tdb);
  }
  EphemerisResult<StateVector> heliocentric_state(const quorin_time::JulianDate& tdb) const {
    return vsop2013_heliocentric_state(B, tdb);
  }
  EphemerisResult<quorin_core::Vector3> geocentric_position(const quorin_time::JulianDate& tdb) const {
    return vsop2013_geocentric_position(B, tdb);
  }
  EphemerisResult<StateVector> geocentric_state(const quorin_time::JulianDate& tdb) const {
    return vsop2013_geocentric_state(B, tdb);
  }
};

using Vsop2013Mercury = Vsop2013Planet<Vsop2013Body::Mercury>;
using Vsop2013Venus = Vsop2013Planet<Vsop2013Body::Venus>;
using Vsop2013Emb = Vsop2013Planet<Vsop2013Body::Emb>;  // the Earth-Moon barycentre
using Vsop2013Mars = Vsop2013Planet<Vsop2013Body::Mars>;
using Vsop2013Jupiter = Vsop2013Planet<Vsop2013Body::Jupiter>;
using Vsop2013Saturn = Vsop2013Planet<Vsop2013Body::Saturn>;
using Vsop2013Uranus = Vsop2013Planet<Vsop2013Body::Uranus>;
using Vsop2013Neptune = Vsop2013Planet<Vsop2013Body::Neptune>;
using Vsop2013Pluto = Vsop2013Planet<Vsop2013Body::Pluto>;

}  // namespace quorin_ephemeris
