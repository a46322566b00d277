// A station of Mars against the moment at which the Swiss Ephemeris' analytic ephemeris gives
// the same geometric longitude speed a change of sign; compared on TT.
//
// The session's longitude rate is the state's velocity turned onto the axes of date, which leaves
// out the turning of those axes (the general precession, about 1.377″ a day). Near a station
// Mars' speed changes by only 0.013° a day per day, so that offset alone moves the sign change
// by about four minutes. The reference speed is given the same treatment, so the comparison
// checks the search and not that convention.
#include <gtest/gtest.h>

#include <cmath>

#include <swephexp.h>

#include "quorin_astrology/stations.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology {

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

using quorin_sky::Body;
using quorin_sky::Instant;

namespace {

double swe_mars_speed(double tt) {
  double x[6];
  char serr[AS_MAXCH];
  const int flags = SEFLG_MOSEPH | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  EXPECT_GE(swe_calc(tt, SE_MARS, flags, x, serr), 0) << serr;
  const double t = (tt - J2000) / DAYS_PER_JULIAN_CENTURY;
  const double precession_deg_per_day = (5028.796195 + 2.0 * 1.1054348 * t) / 3600.0 / DAYS_PER_JULIAN_CENTURY;
  return x[3] - precession_deg_per_day;
}

TEST(StationsSwiss, MarsTurnsRetrogradeInSeptember2020) {
  auto session = quorin_sky::EphemerisSession::open({});
  ASSERT_TRUE(session);
  swe_set_ephe_path(nullptr);
  const Instant start = *Instant::from_civil_utc(2020, 8, 15, 0, 0, 0.0);
  auto found = stations::all_stations(*session, Body::Mars, start, 60.0);
  ASSERT_TRUE(found) << found.error().display();
  ASSERT_EQ(found->size(), 1u);
  const stations::Station& s = found->front();
  EXPECT_FALSE(s.turns_direct);
  auto tt = s.instant.tt();
  ASSERT_TRUE(tt);
  const double ours = tt->jd1() + tt->jd2();

  // Bisection on the reference speed, bracketing a day on each side.
  double lo = ours - 1.0, hi = ours + 1.0;
  ASSERT_GT(swe_mars_speed(lo), 0.0);
  ASSERT_LT(swe_mars_speed(hi), 0.0);
  while (hi - lo > 1e-7) {
    const double mid = 0.5 * (lo + hi);
    (swe_mars_speed(mid) > 0.0 ? lo : hi) = mid;
  }
  EXPECT_NEAR((ours - 0.5 * (lo + hi)) * 86400.0, 0.0, 60.0);
  swe_close();
}

}  // namespace

}  // namespace quorin_astrology
