// Geocentric geometric positions against the Swiss Ephemeris' built-in analytic ephemeris
// (test oracle only). Agreement is bounded by the truncation of our tables and by that
// ephemeris' own accuracy, so the tolerances are arcseconds, not bits.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "quorin_core/angle.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_ephemeris/sun.hpp"

namespace quorin_ephemeris {
namespace {

using quorin_core::Vector3;
using quorin_time::JulianDate;

struct Body {
  const char* name;
  int swe;
  double tolerance_arcsec;  // longitude and latitude
};

// ICRS → J2000 ecliptic (obliquity 84381.406″), as (longitude, latitude) in radians.
std::pair<double, double> ecliptic(const Vector3& v) {
  const double e = ELP_OBLIQUITY_J2000;
  const double y = v.y * std::cos(e) + v.z * std::sin(e);
  const double z = -v.y * std::sin(e) + v.z * std::cos(e);
  return {std::atan2(y, v.x), std::atan2(z, std::hypot(v.x, y))};
}

Vector3 ours(int swe, const JulianDate& tdb) {
  switch (swe) {
    case SE_SUN: return *Vsop2013Sun{}.geocentric_position(tdb);
    case SE_MOON: return *ElpMpp02Moon{}.geocentric_position_icrs(tdb);
    case SE_MERCURY: return *Vsop2013Mercury{}.geocentric_position(tdb);
    case SE_VENUS: return *Vsop2013Venus{}.geocentric_position(tdb);
    case SE_MARS: return *Vsop2013Mars{}.geocentric_position(tdb);
    case SE_JUPITER: return *Vsop2013Jupiter{}.geocentric_position(tdb);
    case SE_SATURN: return *Vsop2013Saturn{}.geocentric_position(tdb);
    case SE_URANUS: return *Vsop2013Uranus{}.geocentric_position(tdb);
    case SE_NEPTUNE: return *Vsop2013Neptune{}.geocentric_position(tdb);
    default: return *Vsop2013Pluto{}.geocentric_position(tdb);
  }
}

TEST(SwissEphemerisCrossCheck, GeocentricEclipticLongitudesAndLatitudes1800To2200) {
  // Largest differences found over this sweep, in arcseconds (longitude × cos β / latitude):
  // Sun 0.15/0.07, Moon 1.5/1.6, Mercury 0.26/0.11, Venus 0.91/0.48, Mars 0.57/0.34,
  // Jupiter 0.72/0.28, Saturn 0.64/0.30, Uranus 1.1/0.33, Neptune 2.4/0.27, Pluto 36/9.7.
  // The tolerances leave a margin of about half as much again. Pluto drifts from the other
  // ephemeris by about 0.12″ a year away from J2000; the published check file of the complete
  // theory shows the same drift against it (4.8″ in heliocentric longitude at 1890), so that is a
  // difference between the two theories, not truncation.
  const Body bodies[] = {{"Sun", SE_SUN, 0.3},       {"Moon", SE_MOON, 2.5},     {"Mercury", SE_MERCURY, 0.5},
                         {"Venus", SE_VENUS, 1.5},   {"Mars", SE_MARS, 1.0},     {"Jupiter", SE_JUPITER, 1.2},
                         {"Saturn", SE_SATURN, 1.0}, {"Uranus", SE_URANUS, 1.6}, {"Neptune", SE_NEPTUNE, 3.5},
                         {"Pluto", SE_PLUTO, 40.0}};
  const int flags =
      SEFLG_MOSEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL | SEFLG_J2000 | SEFLG_NONUT | SEFLG_ICRS;
  const double first = 2378496.5, last = 2524593.5;  // 1800-01-01 to 2200-01-01
  constexpr int samples = 81;
  for (const Body& body : bodies) {
    double worst_lon = 0.0, worst_lat = 0.0;
    for (int i = 0; i <= samples; ++i) {
      const double jd = first + (last - first) * i / samples + 0.37 * i;
      double xx[6];
      char err[AS_MAXCH] = "";
      const int ret = swe_calc(jd, body.swe, flags, xx, err);
      ASSERT_GE(ret, 0) << err;
      ASSERT_TRUE(ret & SEFLG_MOSEPH) << body.name;
      const auto [lon, lat] = ecliptic(ours(body.swe, {jd, 0.0}));
      const double dlon = std::remainder(lon * quorin_core::RAD_TO_DEG - xx[0], 360.0) * 3600.0;
      const double dlat = (lat * quorin_core::RAD_TO_DEG - xx[1]) * 3600.0;
      worst_lon = std::fmax(worst_lon, std::fabs(dlon) * std::cos(lat));
      worst_lat = std::fmax(worst_lat, std::fabs(dlat));
    }
    std::printf("%-8s longitude (× cos β) %.3f″, latitude %.3f″\n", body.name, worst_lon, worst_lat);
    EXPECT_LE(worst_lon, body.tolerance_arcsec) << body.name;
    EXPECT_LE(worst_lat, body.tolerance_arcsec) << body.name;
  }
  swe_close();
}

}  // namespace
}  // namespace quorin_ephemeris
