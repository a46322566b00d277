/*
 * Checks topocentric_ecliptic: at distances that are not positive or lie beyond 50 AU it returns
 * the place unchanged, with the longitude normalised. It is then compared with Swiss Ephemeris
 * topocentric positions of four bodies at five dates and sites, fed the same geocentric place,
 * RAMC and true obliquity.
 */
#include <gtest/gtest.h>

#include <swephexp.h>

#include <cmath>

#include "quorin_astrology/topocentric.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::J2000;

using quorin_astrology::topocentric::topocentric_ecliptic;

namespace {
using quorin_core::DEG_TO_RAD;
}

TEST(Topocentric, NoCorrectionWithoutADistanceOrFarAway) {
  for (const double dist : {0.0, -1.0, 50.0000001, 1e9}) {
    // The arguments are geocentric longitude and latitude (radians), distance (AU), site latitude,
    // RAMC and obliquity.
    const auto [lon, lat] = topocentric_ecliptic(-10 * DEG_TO_RAD, 0.1, dist, 0.7, 1.0, 0.409);
    // Even uncorrected, the longitude comes back normalised: −10° becomes 350°.
    EXPECT_NEAR(lon, 350 * DEG_TO_RAD, 1e-12);
    EXPECT_EQ(lat, 0.1);
  }
  // 50 AU is still corrected (barely).
  const auto [lon, lat] = topocentric_ecliptic(1.0, 0.0, 50.0, 0.7, 2.0, 0.409);
  EXPECT_NE(lon, 1.0);
  // At 50 AU the parallax shift is nonzero but under 1e-5 rad.
  EXPECT_NEAR(lon, 1.0, 1e-5);
}

// Against the Swiss Ephemeris' topocentric positions (analytic ephemeris, no aberration or
// deflection): our correction fed with its geocentric place, RAMC and true obliquity.
TEST(Topocentric, MatchesSwissEphemeris) {
  swe_set_ephe_path(nullptr);
  struct Case {
    double jd_ut;
    double lat_deg, lon_deg;
  };
  const Case cases[] = {{2448064.2, -12.05, -77.04},
                        {J2000, 51.5, 0.0},
                        {2460000.7, 35.7, 139.7},
                        {2455000.3, -33.9, 151.2},
                        {2440000.9, 64.1, -21.9}};
  const int flags = SEFLG_MOSEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  double max_moon = 0.0;
  for (const Case& c : cases) {
    // TT from UT with the ΔT of the same ephemeris, so both sides evaluate one instant.
    const double tt = c.jd_ut + swe_deltat_ex(c.jd_ut, SEFLG_MOSEPH, nullptr);
    double nut[6];
    char serr[256];
    ASSERT_GE(swe_calc(tt, SE_ECL_NUT, 0, nut, serr), 0);
    // For SE_ECL_NUT, element 0 is the true obliquity in degrees.
    const double eps = nut[0] * DEG_TO_RAD;
    // Sidereal time in hours ×15 gives degrees; adding the east longitude gives the local RAMC.
    const double ramc = (swe_sidtime(c.jd_ut) * 15.0 + c.lon_deg) * DEG_TO_RAD;
    swe_set_topo(c.lon_deg, c.lat_deg, 0.0);
    for (const int body : {SE_SUN, SE_MOON, SE_MARS, SE_VENUS}) {
      double geo[6], topo[6];
      ASSERT_GE(swe_calc(tt, body, flags, geo, serr), 0) << serr;
      ASSERT_GE(swe_calc(tt, body, flags | SEFLG_TOPOCTR, topo, serr), 0) << serr;
      const auto [lon, lat] =
          topocentric_ecliptic(geo[0] * DEG_TO_RAD, geo[1] * DEG_TO_RAD, geo[2], c.lat_deg * DEG_TO_RAD, ramc, eps);
      double d = std::fabs(lon / DEG_TO_RAD - topo[0]);
      // Takes the shorter arc, so 359.99° against 0.01° counts as 0.02°, not 359.98°.
      d = std::fmin(d, 360.0 - d);
      // The Moon's large parallax gets a looser tolerance, 0.005°, than the other bodies' 0.0001°.
      const double tol = body == SE_MOON ? 0.005 : 0.0001;
      EXPECT_LT(d, tol) << body << " at " << c.jd_ut;
      EXPECT_LT(std::fabs(lat / DEG_TO_RAD - topo[1]), tol) << body;
      // Keeps the largest lunar shift, to prove that the cases really exercise a sizeable
      // parallax.
      if (body == SE_MOON) max_moon = std::fmax(max_moon, std::fabs(geo[0] - topo[0]));
    }
  }
  swe_close();
  // The Moon's parallax in longitude reaches a sizeable fraction of a degree.
  EXPECT_GT(max_moon, 0.2);
}
