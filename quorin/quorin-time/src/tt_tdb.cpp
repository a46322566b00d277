#include <cmath>

#include <fmt/format.h>

#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/instant_memo.hpp"
#include "quorin_core/wide_trig.hpp"
#include "quorin_time/constants.hpp"
#include "quorin_time/conversions.hpp"

namespace quorin_time {
namespace {

using quorin_core::DAYS_PER_JULIAN_MILLENNIUM;

// The sines are taken a chunk of terms at a time through the vector functions; the sum still
// runs term by term, smallest terms first, as the series is published.
double block_sum(std::size_t block, double t) {
  using constants::FAIRHD;
  using constants::FAIRHD_BLOCK_START;
  constexpr std::size_t CHUNK = 128;
  double arg[CHUNK], s[CHUNK];
  double w = 0.0;
  const std::size_t first = FAIRHD_BLOCK_START[block];
  for (std::size_t end = FAIRHD_BLOCK_START[block + 1]; end > first;) {
    const std::size_t n = end - first < CHUNK ? end - first : CHUNK;
    // arg[k] belongs to term end − 1 − k.
    for (std::size_t k = 0; k < n; ++k) {
      const auto& term = FAIRHD[end - 1 - k];
      arg[k] = term.frequency * t + term.phase;
    }
    quorin_core::wide::reduce_two_pi(arg, n);
    quorin_core::wide::sin(arg, s, n);
    for (std::size_t k = 0; k < n; ++k) w += FAIRHD[end - 1 - k].amplitude * s[k];
    end -= n;
  }
  return w;
}

// Time since 0h of the date as a fraction of a day, moved by the UT1 offset and wrapped into [0, 1).
double time_of_day(const JulianDate& d, double ut1_offset) {
  double x = d.jd1 + d.jd2 + 0.5;
  double f = x - std::trunc(x);
  double ut = (f * SECONDS_PER_DAY + ut1_offset) / SECONDS_PER_DAY;
  return ut - std::floor(ut);
}

TimeResult<TDB> tt_to_tdb(const TT& tt, const quorin_core::Location& loc, double ut1_offset) {
  double delta = BASE_TRY(compute_tdb_tt_offset(tt, time_of_day(tt.jd, ut1_offset), loc));
  const JulianDate& d = tt.jd;
  if (std::fabs(d.jd1) > std::fabs(d.jd2)) return TDB(d.jd1, d.jd2 + delta / SECONDS_PER_DAY);
  return TDB(d.jd1 + delta / SECONDS_PER_DAY, d.jd2);
}

// Fixed-point iteration: three evaluations of the series, no tolerance test.
TimeResult<TT> tdb_to_tt(const TDB& tdb, const quorin_core::Location& loc, double ut1_offset) {
  const JulianDate& d = tdb.jd;
  const bool correct_second = std::fabs(d.jd1) > std::fabs(d.jd2);
  TT tt(d);
  for (int k = 0; k < 3; ++k) {
    double delta = BASE_TRY(compute_tdb_tt_offset(tt, time_of_day(tt.jd, ut1_offset), loc));
    tt = correct_second ? TT(d.jd1, d.jd2 - delta / SECONDS_PER_DAY) : TT(d.jd1 - delta / SECONDS_PER_DAY, d.jd2);
  }
  return tt;
}

}  // namespace

quorin_core::Location greenwich_location() {
  // These values are inside every range check, so construction cannot fail.
  return *quorin_core::Location::from_degrees(51.477928, 0.0, 46.0);
}

double tdb_tt_series(const JulianDate& tt, double ut, double elong, double u, double v) {
  using quorin_core::DEG_TO_RAD;
  const double t = ((tt.jd1 - J2000) + tt.jd2) / DAYS_PER_JULIAN_MILLENNIUM;
  const double tsol = std::fmod(ut, 1.0) * quorin_core::TWO_PI + elong;

  // Fundamental arguments (Simon et al. 1994).
  const double w = t / 3600.0;
  const double elsun = std::fmod(280.46645683 + 1296027711.03429 * w, 360.0) * DEG_TO_RAD;
  const double emsun = std::fmod(357.52910918 + 1295965810.481 * w, 360.0) * DEG_TO_RAD;
  const double d = std::fmod(297.85019547 + 16029616012.09 * w, 360.0) * DEG_TO_RAD;
  const double elj = std::fmod(34.35151874 + 109306899.89453 * w, 360.0) * DEG_TO_RAD;
  const double els = std::fmod(50.0774443 + 44046398.47038 * w, 360.0) * DEG_TO_RAD;

  // Topocentric part (Moyer 1981, Murray 1983).
  const double wt = 2.9e-14 * u * std::sin(tsol + elsun - els) + 1.0e-13 * u * std::sin(tsol - 2.0 * emsun) +
                    1.33e-13 * u * std::sin(tsol - d) + 1.33e-13 * u * std::sin(tsol + elsun - elj) -
                    2.29e-13 * u * std::sin(tsol + 2.0 * elsun + emsun) - 2.2e-12 * v * std::cos(elsun + emsun) +
                    5.312e-12 * u * std::sin(tsol - emsun) - 1.3677e-11 * u * std::sin(tsol + 2.0 * elsun) -
                    1.3184e-10 * v * std::cos(elsun) + 3.17679e-10 * u * std::sin(tsol);

  const double w0 = block_sum(0, t), w1 = block_sum(1, t), w2 = block_sum(2, t), w3 = block_sum(3, t),
               w4 = block_sum(4, t);
  const double wf = t * (t * (t * (t * w4 + w3) + w2) + w1) + w0;

  // Adjustment to the JPL planetary masses.
  const double wj = 6.5e-10 * std::sin(6069.776754 * t + 4.021194) + 3.3e-10 * std::sin(213.299095 * t + 5.543132) +
                    (-1.96e-9 * std::sin(6208.294251 * t + 5.696701)) + (-1.73e-9 * std::sin(74.781599 * t + 2.4359)) +
                    3.638e-8 * t * t;

  return wt + wf + wj;
}

TimeResult<double> compute_tdb_tt_offset(const TT& tt, double ut, const quorin_core::Location& location) {
  auto [u, v] = BASE_TRY(location.to_geocentric_km());
  return tdb_tt_series(tt.jd, ut, location.longitude(), u, v);
}

// Every body of a chart turns the same TT into TDB; the calling thread remembers the last few.
TimeResult<TDB> TT::to_tdb_greenwich() const {
  using Memo = quorin_core::InstantMemo<TDB, 2>;
  thread_local Memo memo;
  const Memo::Key key = Memo::key(jd.jd1, jd.jd2);
  if (const TDB* hit = memo.find(key)) return *hit;
  return memo.put(key, BASE_TRY(tt_to_tdb(*this, greenwich_location(), 0.0)));
}
TimeResult<TDB> TT::to_tdb_with_location(const quorin_core::Location& location) const {
  return tt_to_tdb(*this, location, 0.0);
}
TimeResult<TDB> TT::to_tdb_with_location_and_ut1_offset(const quorin_core::Location& location,
                                                        double ut1_offset) const {
  return tt_to_tdb(*this, location, ut1_offset);
}

TimeResult<TT> TDB::to_tt() const {
  return std::unexpected(TimeError::conversion(
      "TDB→TT conversion requires observer location. Use to_tt_greenwich() for Greenwich or to_tt_with_location() "
      "for other locations."));
}
TimeResult<TT> TDB::to_tt_greenwich() const { return tdb_to_tt(*this, greenwich_location(), 0.0); }
TimeResult<TT> TDB::to_tt_with_location(const quorin_core::Location& location) const {
  return tdb_to_tt(*this, location, 0.0);
}
TimeResult<TT> TDB::to_tt_with_location_and_ut1_offset(const quorin_core::Location& location, double ut1_offset) const {
  return tdb_to_tt(*this, location, ut1_offset);
}

}  // namespace quorin_time
