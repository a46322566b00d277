#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorin_astrocartography/astrocartography.hpp"

using namespace quorin_astrocartography;

TEST(Astrocartography, EclipticToEquatorial) {
  struct Case {
    double lon, ra, dec;
  };
  const Case cases[] = {
      {0, 0, 0}, {90, 90, 23.4393}, {180, 180, 0}, {270, 270, -23.4393}, {360, 0, 0}, {450, 90, 23.4393},
  };
  for (const Case& c : cases) {
    const auto [ra, dec] = ecliptic_to_equatorial(c.lon);
    EXPECT_NEAR(std::fmin(std::fabs(ra - c.ra), 360 - std::fabs(ra - c.ra)), 0.0, 1e-9) << c.lon;
    EXPECT_NEAR(dec, c.dec, 1e-9) << c.lon;
  }
  // A negative longitude gives a right ascension below 360, never a negative one.
  const auto [ra, dec] = ecliptic_to_equatorial(-30);
  EXPECT_GT(ra, 270);
  EXPECT_LT(ra, 360);
  EXPECT_LT(dec, 0);
  // Right ascension runs a little behind the longitude in the first quadrant.
  EXPECT_NEAR(ecliptic_to_equatorial(30).first, 27.9105, 1e-4);
  // Multiples of 360 land a hair below 0 in radians; the result stays inside [0, 360).
  for (double lon = -720; lon <= 720; lon += 7.5) {
    const double r = ecliptic_to_equatorial(lon).first;
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 360.0);
  }
}

TEST(Astrocartography, ProjectOntoTheGrid) {
  struct Case {
    double lon, lat;
    float x, y;
  };
  const Case cases[] = {
      {0, 0, 160, 80},   {-180, 90, 0, 0}, {180, -90, 320, 160}, {90, 45, 240, 40},
      {200, 0, 320, 80}, {0, 95, 160, 0},  {-200, -100, 0, 160}, {-77.04, -12.05, 91.52f, 90.71111f},
  };
  for (const Case& c : cases) {
    const auto [x, y] = project_lon_lat(c.lon, c.lat);
    EXPECT_FLOAT_EQ(x, c.x) << c.lon;
    EXPECT_FLOAT_EQ(y, c.y) << c.lat;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(project_lon_lat(nan, 0).first));
}
