/*
 * Checks true obliquity, taken as the IAU 2006 mean obliquity plus the nutation in obliquity,
 * against ERFA's eraObl06 plus eraNut06a from about two centuries before J2000 to about two after.
 * Past 21 centuries the nutation fails and returns its error text, while the turn into the
 * ecliptic of date still runs on the mean obliquity. The file also covers ecliptic longitude and
 * latitude of a vector, and sidereal longitudes from ayanamsha indices 0, 7 and 8.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <erfa.h>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_validation/sidereal.hpp"

using quorin_core::ARCSEC_TO_RAD;
using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace qv = quorin_validation;
using quorin_core::PI;
using quorin_core::TWO_PI;

namespace {

TEST(TrueObliquity, MeanPlusNutationAgainstReference) {
  for (double days : {-73000.0, -20000.0, 0.0, 1234.5, 9131.25, DAYS_PER_JULIAN_CENTURY, 80000.0}) {
    quorin_time::TT tt(J2000, days);
    double dpsi, deps;
    eraNut06a(tt.jd1(), tt.jd2(), &dpsi, &deps);
    double ref = eraObl06(tt.jd1(), tt.jd2()) + deps;
    auto eps = qv::true_obliquity_iau2006a(tt);
    ASSERT_TRUE(eps);
    EXPECT_NEAR(*eps, ref, 1e-15) << days;
  }
  double dpsi, deps;
  eraNut06a(J2000, 0.0, &dpsi, &deps);
  // At J2000 the mean obliquity is its constant term, 84381.406 arcseconds, so only deps is added.
  EXPECT_NEAR(*qv::true_obliquity_iau2006a(quorin_time::TT(J2000, 0.0)), 84381.406 * ARCSEC_TO_RAD + deps, 1e-16);
}

TEST(TrueObliquity, FailsOutsideTheNutationRangeAndTheTurnFallsBack) {
  quorin_time::TT far(J2000 + 21 * DAYS_PER_JULIAN_CENTURY, 0.0);
  auto eps = qv::true_obliquity_iau2006a(far);
  ASSERT_FALSE(eps);
  EXPECT_EQ(eps.error(),
            "nutation failed: InvalidEpoch(\"Epoch too far from J2000.0 for nutation model: 21.0 centuries\")");
  // The turn silently uses the mean obliquity there.
  double e = qv::mean_obliquity_iau2006(far);
  // Turning the y axis about x by e gives (0, cos e, -sin e), which the next checks use to recover
  // the mean obliquity.
  auto v = qv::tet_equatorial_to_ecliptic_of_date({0, 1, 0}, far);
  EXPECT_NEAR(v.y, std::cos(e), 1e-15);
  EXPECT_NEAR(v.z, -std::sin(e), 1e-15);
}

TEST(EclipticOfDate, LonLat) {
  auto [lon, lat] = qv::ecliptic_lon_lat({0, -1, 0});
  EXPECT_DOUBLE_EQ(lon, 3 * PI / 2);
  EXPECT_EQ(lat, 0.0);
  // The pole of the true equator lies at the obliquity from the ecliptic pole.
  quorin_time::TT tt(2460000.5, 0.0);
  auto p = qv::tet_equatorial_to_ecliptic_of_date({0, 0, 1}, tt);
  // The acos of z is the angle between the equator's pole and the ecliptic pole.
  EXPECT_NEAR(std::acos(p.z), *qv::true_obliquity_iau2006a(tt), 1e-15);
}

TEST(Ayanamsha, SiderealLongitude) {
  quorin_time::TT j2000(J2000, 0.0);
  EXPECT_EQ(qv::lahiri_ayanamsha(j2000), 0.416317269591447);
  // The x axis has tropical longitude 0, so subtracting the ayanamsha wraps to 2π minus it.
  EXPECT_NEAR(qv::sidereal_longitude(0, {1, 0, 0}, j2000), TWO_PI - 0.416317269591447, 1e-15);
  EXPECT_EQ(qv::lahiri_sidereal_longitude({1, 0, 0}, j2000), qv::sidereal_longitude(0, {1, 0, 0}, j2000));
  EXPECT_NEAR(qv::sidereal_longitude(7, {1, 0, 0}, j2000), TWO_PI - 0.3922615828093989, 1e-15);
  // Index 8 yields NaN rather than an error.
  EXPECT_TRUE(std::isnan(qv::sidereal_longitude(8, {1, 0, 0}, j2000)));
  // A century of general precession is about 1.397°.
  quorin_time::TT later(J2000, DAYS_PER_JULIAN_CENTURY);
  EXPECT_NEAR((qv::lahiri_ayanamsha(later) - 0.416317269591447) * 180 / PI, 1.3971, 1e-3);
}

}  // namespace
