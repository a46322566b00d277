/*
 * Checks ang2pix_nest on hand-worked positions, the poles and the right-ascension wrap, then
 * against chealpix's ang2pix_nest64 at seven orders up to 29, which takes nside and colatitude 90°
 * − dec in radians.
 */
#include "quorin_catalog/healpix.hpp"

#include <chealpix.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using quorin_catalog::query::healpix::ang2pix_nest;

// Order 0, ra 10, dec 0 traces as tt = 10/90 ≈ 0.11 and jp = jm = cut(0.61) = 0; equal face
// indices give face 0 | 4 = 4, so the pixel is 4·1 + 0 = 4.
TEST(Healpix, KnownPixels) {
  const struct {
    std::uint32_t order;
    double ra, dec;
    std::uint64_t pixel;
  } cases[] = {
      {0, 10, 0, 4},
      {0, 350, 0, 4},
      {0, 315, -30, 11},
      {0, 45, 80, 0},
      {2, 0, 90, 15},
      {2, 0, -90, 128},
      // ra just below 360 at the south cap's edge still gives a pixel of face 11
      {0, std::nextafter(360.0, 0.0), -60, 11},
      {1, -90, 0, ang2pix_nest(1, 270, 0)},  // a negative ra gets one turn added
  };
  for (const auto& c : cases) EXPECT_EQ(ang2pix_nest(c.order, c.ra, c.dec), c.pixel) << c.ra << " " << c.dec;
}

TEST(Healpix, AgreesWithTheReferenceLibrary) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> ra(0, 360), z(-0.985, 0.985);
  for (std::uint32_t order : {0u, 1u, 3u, 6u, 10u, 17u, 29u}) {
    for (int i = 0; i < 4000; ++i) {
      const double r = ra(rng), dec = std::asin(z(rng)) * 180.0 / M_PI;
      int64_t want = 0;
      ang2pix_nest64(int64_t{1} << order, (90.0 - dec) * M_PI / 180.0, r * M_PI / 180.0, &want);
      ASSERT_EQ(ang2pix_nest(order, r, dec), static_cast<std::uint64_t>(want)) << order << " " << r << " " << dec;
    }
  }
}

}  // namespace
