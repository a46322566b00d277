/*
 * Finds the heliocentric Earth by taking the VSOP2013 Earth–Moon barycentre and subtracting the
 * ELP/MPP02 geocentric Moon, turned to equatorial axes and weighted by MOON_MASS_FRACTION / AU_KM.
 * The position path and the position-change path each keep a small thread-local memo keyed on the
 * exact date and the fit. Vsop2013Earth forwards both paths with its moon's fit, and its state
 * scales the change into a velocity.
 */
#include "quorin_ephemeris/earth.hpp"

#include "base/result.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/instant_memo.hpp"

namespace quorin_ephemeris {

namespace {

using quorin_core::J2000;

}  // namespace

// Every geocentric state subtracts the Earth at the same three dates (the instant and one second
// either side), so the calling thread remembers the last few Earth positions by their exact date.
EphemerisResult<quorin_core::Vector3> earth_heliocentric_position(ElpFit fit, const quorin_time::JulianDate& tdb) {
  using Memo = quorin_core::InstantMemo<quorin_core::Vector3, 4>;
  thread_local Memo memo;
  // The fit is part of the key, so LLR and DE405 results for one date never share an entry.
  const Memo::Key key = Memo::key(tdb.jd1, tdb.jd2, static_cast<std::uint64_t>(fit));
  if (const quorin_core::Vector3* hit = memo.find(key)) return *hit;
  // A failed barycentre returns through BASE_TRY before anything is stored in the memo.
  const quorin_core::Vector3 b = BASE_TRY(vsop2013_heliocentric_position(Vsop2013Body::Emb, tdb));
  // evaluate_position skips the rates and the Moon's own memo, and still gives the same position
  // bits as the state path.
  const quorin_core::Vector3 m =
      elp_ecliptic_to_equator(ElpMpp02Moon::evaluate_position(fit, (tdb.jd1 - J2000) + tdb.jd2));
  return memo.put(key,
                  quorin_core::Vector3{b.x - MOON_MASS_FRACTION * m.x / AU_KM, b.y - MOON_MASS_FRACTION * m.y / AU_KM,
                                       b.z - MOON_MASS_FRACTION * m.z / AU_KM});
}

EphemerisResult<PositionChange> earth_position_change(ElpFit fit, const quorin_time::JulianDate& tdb) {
  using Memo = quorin_core::InstantMemo<PositionChange, 2>;
  thread_local Memo memo;
  const Memo::Key key = Memo::key(tdb.jd1, tdb.jd2, static_cast<std::uint64_t>(fit));
  if (const PositionChange* hit = memo.find(key)) return *hit;
  const PositionChange b = BASE_TRY(vsop2013_heliocentric_position_change(Vsop2013Body::Emb, tdb));
  // evaluate goes through the Moon's memo, so the Moon's own state at the same day count reuses
  // this result.
  const std::array<double, 6> moon = ElpMpp02Moon::evaluate(fit, (tdb.jd1 - J2000) + tdb.jd2);
  const quorin_core::Vector3 m = elp_ecliptic_to_equator({moon[0], moon[1], moon[2]});
  // The Moon's change over the two seconds from its exact rate (per day) at the date.
  constexpr double two_steps = 2.0 * VELOCITY_STEP_DAYS;
  // The rates are per day, so multiplying by both steps gives the change across the whole
  // symmetric interval, the same span as the barycentre's change.
  const quorin_core::Vector3 dm =
      elp_ecliptic_to_equator({moon[3] * two_steps, moon[4] * two_steps, moon[5] * two_steps});
  constexpr double share = MOON_MASS_FRACTION / AU_KM;
  // The position keeps the operation order of earth_heliocentric_position; only the change uses
  // the hoisted share.
  return memo.put(key,
                  PositionChange{{b.at.x - MOON_MASS_FRACTION * m.x / AU_KM, b.at.y - MOON_MASS_FRACTION * m.y / AU_KM,
                                  b.at.z - MOON_MASS_FRACTION * m.z / AU_KM},
                                 {b.change.x - share * dm.x, b.change.y - share * dm.y, b.change.z - share * dm.z}});
}

EphemerisResult<quorin_core::Vector3> Vsop2013Earth::heliocentric_position(const quorin_time::JulianDate& tdb) const {
  return earth_heliocentric_position(moon.fit, tdb);
}

EphemerisResult<StateVector> Vsop2013Earth::heliocentric_state(const quorin_time::JulianDate& tdb) const {
  const PositionChange e = BASE_TRY(earth_position_change(moon.fit, tdb));
  return StateVector{e.at, {e.change.x * VELOCITY_FACTOR, e.change.y * VELOCITY_FACTOR, e.change.z * VELOCITY_FACTOR}};
}

}  // namespace quorin_ephemeris
