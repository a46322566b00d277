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
  const Memo::Key key = Memo::key(tdb.jd1, tdb.jd2, static_cast<std::uint64_t>(fit));
  if (const quorin_core::Vector3* hit = memo.find(key)) return *hit;
  const quorin_core::Vector3 b = BASE_TRY(vsop2013_heliocentric_position(Vsop2013Body::Emb, tdb));
  const quorin_core::Vector3 m =
      elp_ecliptic_to_equator(ElpMpp02Moon::evaluate_position(fit, (tdb.jd1 - J2000) + tdb.jd2));
  return memo.put(key, quorin_core::Vector3{b.x - MOON_MASS_FRACTION * m.x / AU_KM,
                                            b.y - MOON_MASS_FRACTION * m.y / AU_KM,
                                            b.z - MOON_MASS_FRACTION * m.z / AU_KM});
}

EphemerisResult<std::array<quorin_core::Vector3, 3>> earth_positions_around(ElpFit fit,
                                                                           const quorin_time::JulianDate& tdb) {
  using Around = std::array<quorin_core::Vector3, 3>;
  using Memo = quorin_core::InstantMemo<Around, 2>;
  thread_local Memo memo;
  const Memo::Key key = Memo::key(tdb.jd1, tdb.jd2, static_cast<std::uint64_t>(fit));
  if (const Around* hit = memo.find(key)) return *hit;
  const Around b = BASE_TRY(vsop2013_heliocentric_positions_around(Vsop2013Body::Emb, tdb));
  const double days = (tdb.jd1 - J2000) + tdb.jd2;
  const std::array<double, 6> moon = ElpMpp02Moon::evaluate(fit, days);
  const double steps[3] = {-VELOCITY_STEP_DAYS, 0.0, VELOCITY_STEP_DAYS};
  Around out;
  for (std::size_t k = 0; k < 3; ++k) {
    // The day count the Moon would be evaluated at on its own, less the middle one.
    const double dt = k == 1 ? 0.0 : ((tdb.jd1 - J2000) + (tdb.jd2 + steps[k])) - days;
    const quorin_core::Vector3 m = elp_ecliptic_to_equator(
        k == 1 ? quorin_core::Vector3{moon[0], moon[1], moon[2]}
               : quorin_core::Vector3{moon[0] + moon[3] * dt, moon[1] + moon[4] * dt, moon[2] + moon[5] * dt});
    out[k] = {b[k].x - MOON_MASS_FRACTION * m.x / AU_KM, b[k].y - MOON_MASS_FRACTION * m.y / AU_KM,
              b[k].z - MOON_MASS_FRACTION * m.z / AU_KM};
  }
  return memo.put(key, out);
}

EphemerisResult<quorin_core::Vector3> Vsop2013Earth::heliocentric_position(const quorin_time::JulianDate& tdb) const {
  return earth_heliocentric_position(moon.fit, tdb);
}

EphemerisResult<StateVector> Vsop2013Earth::heliocentric_state(const quorin_time::JulianDate& tdb) const {
  const auto [before, p0, after] = BASE_TRY(earth_positions_around(moon.fit, tdb));
  return StateVector{p0,
                     {(after.x - before.x) * VELOCITY_FACTOR, (after.y - before.y) * VELOCITY_FACTOR,
                      (after.z - before.z) * VELOCITY_FACTOR}};
}

}  // namespace quorin_ephemeris
