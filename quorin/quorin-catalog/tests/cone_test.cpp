#include "quorin_catalog/cone.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "base_testing/temp_dir.hpp"
#include "catalog_files.hpp"
#include "quorin_catalog/escritura.hpp"
#include "quorin_catalog/healpix.hpp"

namespace quorin_catalog::query {
namespace {

using catalog::Catalog;
using catalog::StarRecord;
using cone::ConeQuery;

// Every record of the file tested one by one: the answer the index must reproduce.
std::vector<std::uint64_t> brute_force(const Catalog& c, const ConeQuery& q) {
  struct Hit {
    double sep;
    std::uint64_t pixel;
    std::size_t index;
    std::uint64_t id;
  };
  std::vector<Hit> hits;
  for (std::uint64_t p = 0; p < c.npix(); ++p) {
    const auto records = c.stars_in_pixel(p);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const StarRecord s = records[i];
      if (q.mag_limit && !(s.mag <= *q.mag_limit)) continue;
      const double sep = cone::separation_deg(s.ra_deg, s.dec_deg, q.ra_deg, q.dec_deg);
      if (sep <= q.radius_deg) hits.push_back({sep, p, i, s.id});
    }
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return std::tie(a.sep, a.pixel, a.index) < std::tie(b.sep, b.pixel, b.index);
  });
  if (q.max_results && hits.size() > *q.max_results) hits.resize(*q.max_results);
  std::vector<std::uint64_t> ids;
  for (const auto& h : hits) ids.push_back(h.id);
  return ids;
}

std::vector<std::uint64_t> ids_of(const std::vector<cone::ConeHit>& hits) {
  std::vector<std::uint64_t> ids;
  for (const auto& h : hits) ids.push_back(h.star.id);
  return ids;
}

class Cone : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new base_testing::TempDir;
    auto stars = escritura::cielo_sintetico(20000, 11);
    // Stars exactly at query centres, on the poles and on the 0/360 seam.
    const std::tuple<double, double> extra[] = {{0, 90},      {0, -90},       {0, 0},
                                                {359.99, 10}, {123.4, -56.7}, {123.4, -56.7}};
    std::uint64_t id = 900000;
    for (auto [ra, dec] : extra) stars.push_back({++id, ra, dec, 0, 0, 0, 5.0f, 0, 0});
    for (std::uint32_t order : {0u, 3u, 6u}) {
      auto c =
          Catalog::open(dir_->write("o" + std::to_string(order) + ".bin", catalog_files::catalog_bytes(order, stars)));
      ASSERT_TRUE(c) << c.error().display();
      catalogs_->push_back(std::move(*c));
    }
  }
  static void TearDownTestSuite() {
    catalogs_->clear();
    delete dir_;
  }
  static inline base_testing::TempDir* dir_ = nullptr;
  static inline std::vector<Catalog>* catalogs_ = new std::vector<Catalog>;
};

TEST_F(Cone, MatchesABruteForceScan) {
  const ConeQuery queries[] = {
      {10, 20, 5, {}, {}, {}},         {0, 90, 3, {}, {}, {}},  // north pole: every right ascension near it
      {180, -90, 12, {}, {}, {}},  // south pole
      {0.5, 10, 4, {}, {}, {}},  // across the 0/360 seam from the east
      {359.5, -20, 6, {}, {}, {}},  // and from the west
      {0, 0, 0, {}, {}, {}},  // radius 0: only the star at the centre
      {123.4, -56.7, 0, {}, {}, {}},  // two stars at one place keep their file order
      {200, 30, 180, {}, {}, {}},  // the whole sky
      {47, 80, 90, 9.0, {}, {}},  // a zenith hemisphere with a magnitude cut
      {300, -45, 25, 6.0, 40, {}},  // cut to the 40 nearest
      {90, 89.5, 1.5, {}, {}, {}},  // just off the pole
      {359.99, 10, 0.001, {}, {}, {}},  // a small cone on the seam
  };
  std::vector<ConeQuery> all(std::begin(queries), std::end(queries));
  // Plus seeded random cones of every size, centres anywhere.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 40; ++i)
    all.push_back({360 * u(rng), std::asin(2 * u(rng) - 1) * 180 / M_PI, 100 * u(rng) * u(rng), {}, {}, {}});
  for (const Catalog& c : *catalogs_) {
    for (const auto& q : all) {
      const auto hits = cone::cone_search(c, q);
      EXPECT_EQ(ids_of(hits), brute_force(c, q))
          << "order " << c.header().order << " at " << q.ra_deg << ", " << q.dec_deg << " r " << q.radius_deg;
      for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].separation_deg, hits[i].separation_deg);
    }
  }
}

TEST_F(Cone, EdgeQueries) {
  const Catalog& c = (*catalogs_)[1];
  EXPECT_TRUE(cone::cone_search(c, {10, 20, 30, {}, 0, {}}).empty());
  EXPECT_EQ(ids_of(cone::cone_search(c, {0, 90, 0, {}, {}, {}})), std::vector<std::uint64_t>{900001});
  EXPECT_EQ(ids_of(cone::cone_search(c, {123.4, -56.7, 0, {}, {}, {}})), (std::vector<std::uint64_t>{900005, 900006}));
  EXPECT_EQ(cone::cone_search(c, {0, 0, 180, {}, {}, {}}).size(), 20006u);
  EXPECT_TRUE(cone::cone_search(c, {0, 0, -1, {}, {}, {}}).empty());
  // Queries no caller should make still end and find nothing.
  EXPECT_TRUE(cone::cone_search(c, {1e300, 0, 5, {}, {}, {}}).empty());
  EXPECT_TRUE(cone::cone_search(c, {NAN, NAN, NAN, {}, {}, {}}).empty());
}

TEST(ConeEpoch, ProperMotionMovesTheTestedPosition) {
  base_testing::TempDir dir;
  // 3.6e6 mas/yr is one degree a year; the ra rate is divided by cos δ (0.5 at δ = 60°).
  const std::vector<StarRecord> stars = {{1, 100, 60, 3.6e6, -3.6e6, 0, 1, 0, 0}, {2, 100, 60, 0, 0, 0, 1, 0, 0}};
  auto c = Catalog::open(dir.write("pm.bin", catalog_files::catalog_bytes(3, stars)));
  ASSERT_TRUE(c);
  const double jd_2018 = cone::J2016_JD + 2 * 365.25;
  const auto moved = cone::cone_search_at_epoch(*c, 104, 58, 0.5, jd_2018, 0.0);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].star.id, 1u);
  EXPECT_NEAR(moved[0].ra_deg, 104, 1e-9);
  EXPECT_NEAR(moved[0].dec_deg, 58, 1e-9);
  EXPECT_EQ(moved[0].star.ra_deg, 100);  // the record as read
  // The two parts of the date may be split anywhere.
  EXPECT_EQ(cone::cone_search_at_epoch(*c, 104, 58, 0.5, 2400000.5, jd_2018 - 2400000.5).size(), 1u);
  // At J2016.0 both sit where they are stored, nearest first and in file order on a tie.
  const auto at_2016 = cone::cone_search_at_epoch(*c, 100, 60, 0.1, cone::J2016_JD, 0.0);
  EXPECT_EQ(ids_of(at_2016), (std::vector<std::uint64_t>{1, 2}));
}

}  // namespace
}  // namespace quorin_catalog::query
