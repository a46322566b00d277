#include <gtest/gtest.h>

#include <cmath>

#include "quorin_render/geometry.hpp"

using namespace quorin_render::math;
using quorin_render::draw::CoordItem;
using quorin_render::draw::mean_angle;

namespace {
float circ_dist(float a, float b) {
  float t = std::fmod(a - b, 360.0f);
  if (t < 0) t += 360.0f;
  return std::fmin(t, 360.0f - t);
}
}  // namespace

TEST(Radii, RingLookupsByLayerName) {
  const Radii r = Radii::from_outer(100.0f);
  EXPECT_FLOAT_EQ(r.topo_inner, r.houses_outer);
  struct Case {
    const char* name;
    float body;
    float a, b;
  };
  const Case cases[] = {
      {"natal", 70, 64, 64},        {"transit", 70, 70, 43},   {"synastry", 70, 70, 43},
      {"planetary_return", 70, 70, 43}, {"progression", 33, 70, 33}, {"solar_arc", 27, 70, 27},
      {"composite", 21, 70, 21},    {"topocentric", 82, 64, 64}, {"midpoints", 39, 64, 64},
      {"pd_direct", 66.5f, 64, 64}, {"pd_converse", 63.5f, 64, 64}, {"ascensional", 70, 64, 64},
      {"Natal", 70, 64, 64},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(r.body_ring(c.name), c.body) << c.name;
    const auto [a, b] = r.aspect_endpoints(c.name);
    EXPECT_FLOAT_EQ(a, c.a) << c.name;
    EXPECT_FLOAT_EQ(b, c.b) << c.name;
  }
}

TEST(SpreadAngles, TrivialAndImpossibleInputsComeBackUnchanged) {
  auto s = spread_angles({}, 10, 12);
  EXPECT_TRUE(s.angles.empty());
  EXPECT_EQ(s.overlap, 0.0f);
  s = spread_angles({370.0f}, 10, 12);
  EXPECT_EQ(s.angles, std::vector<float>{370.0f});  // not reduced
  EXPECT_EQ(s.overlap, 0.0f);
  std::vector<float> crowded(36, 5.0f);
  s = spread_angles(crowded, 10, 12);
  EXPECT_EQ(s.angles, crowded);
  EXPECT_EQ(s.overlap, 1.0f);
}

TEST(SpreadAngles, PushesApartWithinTheMaximumShift) {
  // The deficit shrinks to 0.4 of itself per iteration; the ninth iteration measures an overlap
  // of 0.8·0.4⁸ < 0.001 and is the last, so each angle has moved 4·(1 − 0.4⁹).
  auto s = spread_angles({10, 12}, 10, 12);
  const float moved = 4.0f * (1.0f - std::pow(0.4f, 9.0f));
  ASSERT_EQ(s.angles.size(), 2u);
  EXPECT_NEAR(s.angles[0], 10 - moved, 1e-4);
  EXPECT_NEAR(s.angles[1], 12 + moved, 1e-4);
  EXPECT_LT(s.overlap, 0.001f);
  EXPECT_GT(s.overlap, 0.0f);

  const std::vector<float> tight{0, 0.5f, 1};
  s = spread_angles(tight, 10, 12);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_LE(circ_dist(s.angles[i], tight[i]), 12.0f + 1e-4f);
  EXPECT_GT(circ_dist(s.angles[0], s.angles[2]), 15.0f);
  EXPECT_LT(s.overlap, 0.001f);

  // Across 0°: the pair 358/2 is pushed apart around the circle, not across it.
  s = spread_angles({358, 2}, 10, 12);
  EXPECT_NEAR(s.angles[0], 355.0f, 0.01);
  EXPECT_NEAR(s.angles[1], 5.0f, 0.01);
}

TEST(SpreadAngles, SeparatedAnglesAreOnlyReduced) {
  const auto s = spread_angles({-20, 370, 100}, 10, 12);
  EXPECT_EQ(s.angles, (std::vector<float>{340, 10, 100}));
  EXPECT_EQ(s.overlap, 0.0f);
}

TEST(FindClusters, NeighboursChainsAndWrapAround) {
  using C = std::vector<std::vector<std::size_t>>;
  EXPECT_EQ(find_clusters({}, 9), C{});
  EXPECT_EQ(find_clusters({0, 5, 20, 25, 357}, 9), (C{{4, 0, 1}, {2, 3}}));
  EXPECT_EQ(find_clusters({0, 8, 16, 24}, 9), (C{{0, 1, 2, 3}}));
  EXPECT_EQ(find_clusters({100, 200, 300}, 9), (C{{0}, {1}, {2}}));
  EXPECT_EQ(find_clusters({5, 5, -355}, 9), (C{{0, 1, 2}}));  // equal angles keep input order
  EXPECT_EQ(find_clusters({359}, 9), (C{{0}}));
}

TEST(FormatCoordCompact, DegreesAndMinutesWithinTheSign) {
  struct Case {
    float lon;
    const char* text;
  };
  const Case cases[] = {
      {15.12f, "15°07'Ar"}, {359.999f, "0°00'Ar"}, {-0.5f, "29°30'Pi"}, {90, "0°00'Cn"},
      {0, "0°00'Ar"},       {725.5f, "5°30'Ar"},   {329.995f, "0°00'Pi"}, {329.99f, "29°59'Aq"}, {std::nanf(""), "0°00'Ar"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_coord_compact(c.lon), c.text) << c.lon;
}

TEST(MeanAngle, CircularMean) {
  const CoordItem a{0, 350, 0, 0, {}}, b{0, 10, 0, 0, {}}, c{0, 90, 0, 0, {}}, d{0, 180, 0, 0, {}};
  EXPECT_EQ(mean_angle({}), 0.0f);
  EXPECT_LT(circ_dist(mean_angle({&a, &b}), 0.0f), 1e-4);
  EXPECT_NEAR(mean_angle({&c, &d}), 135.0f, 1e-4);
  const float m = mean_angle({&a});
  EXPECT_NEAR(m, 350.0f, 1e-3);
}
