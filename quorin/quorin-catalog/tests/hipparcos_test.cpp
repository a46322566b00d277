// The catalogue file the build makes from the Hipparcos data set.
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_catalog/catalog.hpp"
#include "quorin_catalog/cone.hpp"

namespace quorin_catalog::query {
namespace {

class Hipparcos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto c = catalog::Catalog::open(QUORIN_CATALOG_FILE);
    ASSERT_TRUE(c) << c.error().display();
    catalog_ = new catalog::Catalog(std::move(*c));
  }
  static void TearDownTestSuite() { delete catalog_; }
  static inline catalog::Catalog* catalog_ = nullptr;
};

TEST_F(Hipparcos, HeaderAndSirius) {
  const auto& h = catalog_->header();
  EXPECT_EQ(h.order, 6u);
  EXPECT_EQ(h.total_stars, 118216u);
  EXPECT_EQ(h.epoch, 2016.0);

  // Sirius's J2000 place moved by its proper motion over 16 years.
  const double dec = -16.7161 - 1223.07 * 16 / 3.6e6;
  const double ra = 101.2872 - 546.01 * 16 / 3.6e6 / std::cos(-16.7161 * M_PI / 180);
  const auto hits = cone::cone_search(*catalog_, {ra, dec, 1.0, {}, {}, {}});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].star.id, 32349u);
  EXPECT_LT(hits[0].separation_deg, 1e-6);
  EXPECT_NEAR(hits[0].star.mag, -1.44, 0.05);
}

TEST_F(Hipparcos, ZenithHemispheresHoldEveryBrightStarAboveTheHorizon) {
  // Zeniths at Lima's latitude and far north and south; each against a scan of the whole file.
  const double zeniths[][2] = {{75, -12.0464}, {330, 60}, {200, -75}, {10, 89.9}};
  for (const auto& z : zeniths) {
    std::size_t want = 0;
    for (std::uint64_t p = 0; p < catalog_->npix(); ++p)
      for (const auto& s : catalog_->stars_in_pixel(p))
        want += s.mag <= 9.0 && cone::separation_deg(s.ra_deg, s.dec_deg, z[0], z[1]) <= 90.0;
    const auto hits = cone::cone_search(*catalog_, {z[0], z[1], 90.0, 9.0, 400000, {}});
    EXPECT_EQ(hits.size(), want) << z[0] << " " << z[1];
    EXPECT_GT(hits.size(), 35000u);
  }
}

}  // namespace
}  // namespace quorin_catalog::query
