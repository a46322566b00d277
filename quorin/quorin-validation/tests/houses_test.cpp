#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/constants.hpp"
#include "quorin_validation/houses.hpp"

namespace vh = quorin_validation::houses;

namespace {

using quorin_core::DEG_TO_RAD;
const double SIN_E = std::sin(23.44 * DEG_TO_RAD);
const double COS_E = std::cos(23.44 * DEG_TO_RAD);

// Right ascension (degrees) of the ecliptic point at longitude `lon_deg`.
double ra_of(double lon_deg, double eps_deg) {
  double ra =
      std::atan2(std::sin(lon_deg * DEG_TO_RAD) * std::cos(eps_deg * DEG_TO_RAD), std::cos(lon_deg * DEG_TO_RAD)) /
      DEG_TO_RAD;
  return ra < 0 ? ra + 360 : ra;
}

double diff_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace

TEST(Asc1, PolesOfThePoleHeightAndSnappedQuarters) {
  for (double x : {0.0, 45.0, 123.0, 300.0}) {
    EXPECT_EQ(vh::asc1(x, 90.0, SIN_E, COS_E), 180.0) << x;
    EXPECT_EQ(vh::asc1(x, -90.0, SIN_E, COS_E), 0.0) << x;
  }
  // Under pole 0 (the equator) the result is the ecliptic point of right ascension x; the quarter
  // points come out exact.
  EXPECT_EQ(vh::asc1(180.0, 0.0, SIN_E, COS_E), 180.0);
  EXPECT_NEAR(vh::asc1(0.0, 0.0, SIN_E, COS_E), 0.0, 1e-9);
  EXPECT_EQ(vh::asc1(90.0, 0.0, SIN_E, COS_E), 90.0);
  EXPECT_EQ(vh::asc1(270.0, 0.0, SIN_E, COS_E), 270.0);
  EXPECT_EQ(vh::asc1(-270.0, 0.0, SIN_E, COS_E), 90.0);  // the argument is normalised first
  for (double x = 1.5; x < 360; x += 17.25) {
    const double lon = vh::asc1(x, 0.0, SIN_E, COS_E);
    EXPECT_GE(lon, 0.0);
    EXPECT_LT(lon, 360.0);
    EXPECT_NEAR(diff_deg(ra_of(lon, 23.44), x), 0.0, 1e-9) << x;
  }
}

TEST(AscendantAndMidheaven, FollowTheMeridianAndTheHorizon) {
  // Equator without obliquity: the midheaven is the RAMC and the ascendant lies 90° after it.
  for (double r : {0.0, 10.0, 89.0, 179.5, 270.0, 359.0}) {
    EXPECT_NEAR(vh::midheaven(r * DEG_TO_RAD, 0.0), r * DEG_TO_RAD, 1e-14) << r;
    EXPECT_NEAR(diff_deg(vh::ascendant(r * DEG_TO_RAD, 0.0, 0.0) / DEG_TO_RAD, r + 90.0), 0.0, 1e-12) << r;
  }
  // Anywhere, the ascendant follows the midheaven by less than 180°.
  for (double r = 0.3; r < 360; r += 23.7)
    for (double lat : {-80.0, -45.0, 0.0, 30.0, 66.0, 85.0}) {
      const double mc = vh::midheaven(r * DEG_TO_RAD, 23.44 * DEG_TO_RAD);
      const double asc = vh::ascendant(r * DEG_TO_RAD, lat * DEG_TO_RAD, 23.44 * DEG_TO_RAD);
      const double d = std::fmod(asc - mc + 8 * M_PI, 2 * M_PI);
      EXPECT_GT(d, 0.0);
      EXPECT_LT(d, M_PI);
      EXPECT_GE(asc, 0.0);
      EXPECT_LT(asc, 2 * M_PI);
    }
}

TEST(QuadrantSystems, CoincideOnTheEquator) {
  // At latitude 0 cusps 11, 12, 2 and 3 are the ecliptic points of RA = RAMC + 30°, 60°, 120°, 150°.
  const double eps = 23.44 * DEG_TO_RAD;
  for (double r : {0.0, 37.0, 181.0, 300.5}) {
    const double ramc = r * DEG_TO_RAD;
    vh::Cusps sets[5] = {*vh::placidus_houses(ramc, 0, eps), *vh::koch_houses(ramc, 0, eps),
                         vh::regiomontanus_houses(ramc, 0, eps), *vh::campanus_houses(ramc, 0, eps),
                         *vh::polich_page_houses(ramc, 0, eps)};
    const std::pair<int, double> expect[] = {{10, 30}, {11, 60}, {1, 120}, {2, 150}};
    for (const auto& s : sets) {
      for (const auto& [idx, add] : expect)
        EXPECT_NEAR(diff_deg(ra_of(s[idx] / DEG_TO_RAD, 23.44), r + add), 0.0, 1e-9) << r << " cusp " << idx + 1;
      for (int i = 0; i < 12; ++i) EXPECT_NEAR(s[i], sets[0][i], 1e-12) << r << " cusp " << i + 1;
    }
  }
}

TEST(QuadrantSystems, PolarReasonsAndSystemsThatAlwaysExist) {
  const double lat = 66.6 * DEG_TO_RAD, eps = 23.44 * DEG_TO_RAD, ramc = 1.0;
  EXPECT_EQ(vh::placidus_houses(ramc, lat, eps).error(), "Placidus undefined inside the polar circle");
  EXPECT_EQ(vh::koch_houses(ramc, -lat, eps).error(), "Koch undefined inside the polar circle");
  EXPECT_EQ(vh::polich_page_houses(ramc, lat, eps).error(), "Polich-Page undefined inside the polar circle");
  EXPECT_TRUE(vh::campanus_houses(ramc, lat, eps));
  // Just outside the circle Placidus still exists.
  EXPECT_TRUE(vh::placidus_houses(ramc, 66.5 * DEG_TO_RAD, eps));
  // At the pole itself the formulas of these systems still give twelve cusps in range.
  for (double p : {90.0, -90.0, 89.999}) {
    const vh::Cusps sets[2] = {vh::regiomontanus_houses(ramc, p * DEG_TO_RAD, eps),
                               vh::porphyry_houses(ramc, p * DEG_TO_RAD, eps)};
    for (const auto& s : sets)
      for (double c : s) {
        EXPECT_GE(c, 0.0) << p;
        EXPECT_LT(c, 2 * M_PI) << p;
      }
  }
  // Campanus has none at the pole, although cos(90° in radians) is not exactly zero.
  for (double p : {90.0, -90.0})
    EXPECT_EQ(vh::campanus_houses(ramc, p * DEG_TO_RAD, eps).error(), vh::CAMPANUS_POLE) << p;
  EXPECT_TRUE(vh::campanus_houses(ramc, 89.999 * DEG_TO_RAD, eps));
  // With no obliquity the Placidus poles (through 1 / tan ε) do not exist; the reason says so.
  EXPECT_EQ(vh::placidus_houses(ramc, 0.7, 0.0).error(), vh::PLACIDUS_ZERO_OBLIQUITY);
}

TEST(PlacidusIter, ConvergesOntoTheTrisectedSemiArc) {
  // The cusp of house 11 lies where one third of the diurnal semi-arc has passed since culmination.
  const double eps = 23.44, lat = 48.85;
  const double se = std::sin(eps * DEG_TO_RAD), ce = std::cos(eps * DEG_TO_RAD), tl = std::tan(lat * DEG_TO_RAD);
  const double ramc = 75.0;
  auto c11 = vh::placidus_iter(ramc + 30.0, 0.0, se, ce, tl, 3.0);
  ASSERT_TRUE(c11);
  const double lon = *c11 * DEG_TO_RAD;
  const double dec = std::asin(se * std::sin(lon));
  const double ra = ra_of(*c11, eps);
  const double dsa = 90.0 + std::asin(std::tan(dec) * tl) / DEG_TO_RAD;
  EXPECT_NEAR(diff_deg(ramc, ra), -dsa / 3.0, 1e-9);
}
