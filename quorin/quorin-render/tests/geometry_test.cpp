/*
 * Tests the wheel geometry helpers. Radii ring lookups by layer name, spread_angles on empty,
 * crowded, wrapped and already-separated input, find_clusters, format_coord_compact and mean_angle
 * are each checked on small cases. spread_angles is also compared bit for bit with a stable-sort
 * implementation written inside the test, over 2000 random charts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "quorin_render/geometry.hpp"

namespace quorin_render::math {

using quorin_render::draw::CoordItem;
using quorin_render::draw::mean_angle;

namespace {
// Same shortest circular distance as the fixture's separation, in [0, 180].
float circ_dist(float a, float b) {
  float t = std::fmod(a - b, 360.0f);
  if (t < 0) t += 360.0f;
  return std::fmin(t, 360.0f - t);
}
}  // namespace

TEST(Radii, RingLookupsByLayerName) {
  // An outer radius of 100 makes each expected radius read as a percentage of it.
  const Radii r = Radii::from_outer(100.0f);
  EXPECT_FLOAT_EQ(r.topo_inner, r.houses_outer);
  struct Case {
    const char* name;
    float body;
    float a, b;
  };
  // Each row gives a layer name, its body ring, and the two radii its aspect lines end on. Rows
  // expecting (64, 64) behave like natal, including "Natal" and the names without a ring of their
  // own. The outer layers pair 70 with their own body ring.
  const Case cases[] = {
      {"natal", 70, 64, 64},          {"transit", 70, 70, 43},
      {"synastry", 70, 70, 43},       {"planetary_return", 70, 70, 43},
      {"progression", 33, 70, 33},    {"solar_arc", 27, 70, 27},
      {"composite", 21, 70, 21},      {"topocentric", 82, 64, 64},
      {"midpoints", 39, 64, 64},      {"pd_direct", 66.5f, 64, 64},
      {"pd_converse", 63.5f, 64, 64}, {"ascensional", 70, 64, 64},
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
  // Empty input gives empty output with no overlap.
  auto s = spread_angles({}, 10, 12);
  EXPECT_TRUE(s.angles.empty());
  EXPECT_EQ(s.overlap, 0.0f);
  // A lone angle has nothing to collide with and is returned as given.
  s = spread_angles({370.0f}, 10, 12);
  EXPECT_EQ(s.angles, std::vector<float>{370.0f});  // not reduced
  EXPECT_EQ(s.overlap, 0.0f);
  // 36 angles that each need 10° would fill the whole circle. Such input comes back unchanged,
  // with the overlap reported as 1.
  std::vector<float> crowded(36, 5.0f);
  s = spread_angles(crowded, 10, 12);
  EXPECT_EQ(s.angles, crowded);
  EXPECT_EQ(s.overlap, 1.0f);
}

TEST(SpreadAngles, PushesApartWithinTheMaximumShift) {
  // The deficit shrinks to 0.4 of itself per iteration; the ninth iteration measures an overlap
  // of 0.8·0.4⁸ < 0.001 and is the last, so each angle has moved 4·(1 − 0.4⁹).
  auto s = spread_angles({10, 12}, 10, 12);
  // The gap is 2, so the deficit is 8 and each angle is pushed 4, of which 0.6, or 2.4, is
  // applied. The new gap is 6.8, a deficit of 3.2 = 0.4·8. Summing 2.4·0.4^k over nine rounds
  // gives 4·(1 − 0.4⁹).
  const float moved = 4.0f * (1.0f - std::pow(0.4f, 9.0f));
  ASSERT_EQ(s.angles.size(), 2u);
  EXPECT_NEAR(s.angles[0], 10 - moved, 1e-4);
  EXPECT_NEAR(s.angles[1], 12 + moved, 1e-4);
  EXPECT_LT(s.overlap, 0.001f);
  EXPECT_GT(s.overlap, 0.0f);

  // Three angles within 1° may each move at most max_shift = 12, yet the outer two still end more
  // than 15° apart.
  const std::vector<float> tight{0, 0.5f, 1};
  s = spread_angles(tight, 10, 12);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_LE(circ_dist(s.angles[i], tight[i]), 12.0f + 1e-4f);
  EXPECT_GT(circ_dist(s.angles[0], s.angles[2]), 15.0f);
  EXPECT_LT(s.overlap, 0.001f);

  // Across 0°: the pair 358/2 is pushed apart around the circle, not across it.
  s = spread_angles({358, 2}, 10, 12);
  // The gap across 0° is 4, a deficit of 6, so in the limit each angle moves 3.
  EXPECT_NEAR(s.angles[0], 355.0f, 0.01);
  EXPECT_NEAR(s.angles[1], 5.0f, 0.01);
}

TEST(SpreadAngles, SeparatedAnglesAreOnlyReduced) {
  // Sorted, these are 10, 100 and 340, and the wrapped gap from 340 to 10 is 30, so nothing is
  // pushed. The angles are only reduced mod 360 and stay in input order.
  const auto s = spread_angles({-20, 370, 100}, 10, 12);
  EXPECT_EQ(s.angles, (std::vector<float>{340, 10, 100}));
  EXPECT_EQ(s.overlap, 0.0f);
}

// Rounds sort the angles by value and equal angles by position; a plain stable sort per round is
// the reference, on crowded charts with repeated, wrapped and NaN angles.
TEST(SpreadAngles, SameResultAsAStableSortEveryRound) {
  // Up to 80 rounds. Each round sorts indices by their current angle, walks neighbouring pairs
  // including the pair from last back to first, and splits each deficit evenly between the two. It
  // applies 0.6 of each push, clamps every angle to ±max_shift from its origin, and stops once the
  // largest relative deficit falls below 0.001.
  const auto reference = [](const std::vector<float>& angles, float min_sep, float max_shift) {
    const auto r360 = [](float v) {
      float r = std::fmod(v, 360.0f);
      return r < 0.0f ? r + 360.0f : r;
    };
    // NaN sorts after every number, and NaNs compare equal to each other, so stable_sort keeps
    // them in input order.
    const auto less = [](float a, float b) { return !std::isnan(a) && (std::isnan(b) || a < b); };
    const std::size_t n = angles.size();
    std::vector<float> origin(n), cur, push(n);
    for (std::size_t i = 0; i < n; ++i) origin[i] = r360(angles[i]);
    cur = origin;
    std::vector<std::size_t> order(n);
    float overlap = 0.0f;
    for (int round = 0; round < 80; ++round) {
      std::iota(order.begin(), order.end(), std::size_t{0});
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(cur[a], cur[b]); });
      std::fill(push.begin(), push.end(), 0.0f);
      overlap = 0.0f;
      for (std::size_t k = 0; k < n; ++k) {
        // Taking (k + 1) % n pairs the largest angle with the smallest, so gaps across 0° are
        // measured too.
        const std::size_t a = order[k], b = order[(k + 1) % n];
        const float gap = r360(cur[b] - cur[a]);
        if (gap < min_sep) {
          push[a] -= (min_sep - gap) / 2.0f;
          push[b] += (min_sep - gap) / 2.0f;
          overlap = std::fmax(overlap, (min_sep - gap) / min_sep);
        }
      }
      for (std::size_t i = 0; i < n; ++i) {
        // The move is measured as the shortest signed difference from the origin, in (−180, 180],
        // before clamping. Without this, an angle pushed across 0° would look like a shift of
        // nearly 360°.
        float diff = r360(cur[i] + 0.6f * push[i]) - origin[i];
        if (diff > 180.0f)
          diff -= 360.0f;
        else if (diff < -180.0f)
          diff += 360.0f;
        diff = diff < -max_shift ? -max_shift : (diff > max_shift ? max_shift : diff);
        cur[i] = r360(origin[i] + diff);
      }
      // The break comes after that round's moves are applied, so the last round both moves the
      // angles and reports the overlap.
      if (overlap < 0.001f) break;
    }
    return std::pair{cur, overlap};
  };
  std::mt19937 rng(49);
  std::uniform_real_distribution<float> where(-400.0f, 800.0f);
  for (int chart = 0; chart < 2000; ++chart) {
    // Charts have between 2 and 15 angles.
    std::vector<float> angles(2 + chart % 14);
    for (float& a : angles) a = where(rng);
    // Every third angle copies the one before it, so exact ties occur in every chart.
    for (std::size_t i = 1; i < angles.size(); i += 3) angles[i] = angles[i - 1];  // ties
    if (chart % 7 == 0) angles[0] = std::nanf("");
    // This angle reduces to the same value as the first, a tie that only appears after wrapping.
    if (chart % 5 == 0) angles.back() = angles.front() + 360.0f;
    const auto got = spread_angles(angles, 10.0f, 12.0f);
    const auto [want, overlap] = reference(angles, 10.0f, 12.0f);
    ASSERT_EQ(got.angles.size(), want.size());
    // Comparing bits demands identical floats, and it also lets NaN results match.
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got.angles[i]), std::bit_cast<std::uint32_t>(want[i]))
          << chart << " " << i;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got.overlap), std::bit_cast<std::uint32_t>(overlap)) << chart;
  }
}

TEST(FindClusters, NeighboursChainsAndWrapAround) {
  using C = std::vector<std::vector<std::size_t>>;
  // No angles give no clusters.
  EXPECT_EQ(find_clusters({}, 9), C{});
  // 357 lies 3° from 0, so it joins 0 and 5 and leads that cluster. 20 lies 15° from 5 and starts
  // a new cluster with 25.
  EXPECT_EQ(find_clusters({0, 5, 20, 25, 357}, 9), (C{{4, 0, 1}, {2, 3}}));
  // The span is 24°, but every neighbouring gap is 8 < 9, so the chain forms one cluster.
  EXPECT_EQ(find_clusters({0, 8, 16, 24}, 9), (C{{0, 1, 2, 3}}));
  EXPECT_EQ(find_clusters({100, 200, 300}, 9), (C{{0}, {1}, {2}}));
  // −355 is the same direction as 5, so all three indices fall together.
  EXPECT_EQ(find_clusters({5, 5, -355}, 9), (C{{0, 1, 2}}));  // equal angles keep input order
  EXPECT_EQ(find_clusters({359}, 9), (C{{0}}));
}

TEST(FormatCoordCompact, DegreesAndMinutesWithinTheSign) {
  struct Case {
    float lon;
    const char* text;
  };
  // Minutes are rounded, and the carry can roll into the next sign. 15.12 gives 0.12·60 = 7.2,
  // shown as 07'. 329.995 is 29°59.7', which rounds up to 0°00'Pi. 329.99 is 29°59.4', which stays
  // 29°59'Aq. −0.5 becomes 359.5, shown as 29°30'Pi. NaN prints as 0°00'Ar.
  const Case cases[] = {
      {15.12f, "15°07'Ar"},  {359.999f, "0°00'Ar"}, {-0.5f, "29°30'Pi"},
      {90, "0°00'Cn"},       {0, "0°00'Ar"},        {725.5f, "5°30'Ar"},
      {329.995f, "0°00'Pi"}, {329.99f, "29°59'Aq"}, {std::nanf(""), "0°00'Ar"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_coord_compact(c.lon), c.text) << c.lon;
}

TEST(MeanAngle, CircularMean) {
  // The items differ only in their second field, the angle mean_angle reads. An empty list gives
  // 0. For 350 and 10 the circular mean is 0, not their arithmetic mean of 180. For 90 and 180 it
  // is 135.
  const CoordItem a{0, 350, 0, 0, {}}, b{0, 10, 0, 0, {}}, c{0, 90, 0, 0, {}}, d{0, 180, 0, 0, {}};
  EXPECT_EQ(mean_angle({}), 0.0f);
  EXPECT_LT(circ_dist(mean_angle({&a, &b}), 0.0f), 1e-4);
  EXPECT_NEAR(mean_angle({&c, &d}), 135.0f, 1e-4);
  const float m = mean_angle({&a});
  EXPECT_NEAR(m, 350.0f, 1e-3);
}

}  // namespace quorin_render::math
