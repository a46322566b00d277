/*
 * Exercises compute_rq_triggers and convergencia_minima. compute_rq_triggers pairs directed points
 * with targets after reducing longitudes into 0–360, keeps pairs within the orb, and flags
 * converging ones. It then orders them by separation, stable on ties, and caps the count.
 * convergencia_minima takes, for each target, the smallest direct and smallest converse separation
 * and returns the least such sum, or nothing when no target has both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quorin_render/rq_triggers.hpp"

namespace quorin_render::rq {

namespace {

// The float nearest 1/12, used as the tight orb for converging pairs.
constexpr float kTight = 0.083333336f;

// The orb is 2° and the tight orb 1/12°; max caps how many triggers are returned.
std::vector<RqTrigger> run(const std::vector<DirectedPoint>& d, const std::vector<TargetPoint>& t, unsigned max = 60) {
  return compute_rq_triggers(d, t, 2.0f, kTight, max);
}

}  // namespace

TEST(RqTriggers, ReductionAndOrb) {
  // 361 reduces to 1, which is 0.5 from the moon at 1.5; 0.5 exceeds the tight orb, so the pair is
  // not converging.
  const auto a = run({{"sun", RqDirection::Direct, 361.0f}}, {{"moon", 1.5f}});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_FLOAT_EQ(a[0].separation, 0.5f);
  EXPECT_EQ(a[0].directed_lon, 1.0f);
  EXPECT_EQ(a[0].target_lon, 1.5f);
  EXPECT_EQ(a[0].directed, "sun");
  EXPECT_EQ(a[0].target, "moon");
  EXPECT_EQ(a[0].direction, RqDirection::Direct);
  EXPECT_FALSE(a[0].converging);

  // Across 0°, a separation equal to the orb counts; negative longitudes are reduced too.
  const auto b = run({{"mars", RqDirection::Converse, 359.0f}, {"venus", RqDirection::Direct, -719.0f}},
                     {{"asc", 1.0f}, {"mc", 181.0f}});
  ASSERT_EQ(b.size(), 2u);
  // Ordered by separation, so the exact hit comes first.
  EXPECT_EQ(b[0].directed, "venus");  // 1° = asc exactly
  EXPECT_EQ(b[0].separation, 0.0f);
  EXPECT_EQ(b[1].directed, "mars");
  EXPECT_EQ(b[1].separation, 2.0f);
  EXPECT_EQ(b[1].direction, RqDirection::Converse);

  // 2.01° is just beyond the 2° orb.
  EXPECT_TRUE(run({{"mars", RqDirection::Direct, 10.0f}}, {{"asc", 12.01f}}).empty());
  EXPECT_TRUE(run({}, {{"asc", 1.0f}}).empty());
  EXPECT_TRUE(run({{"mars", RqDirection::Direct, 10.0f}}, {}).empty());
  // A NaN longitude matches nothing.
  EXPECT_TRUE(run({{"mars", RqDirection::Direct, NAN}}, {{"asc", 1.0f}}).empty());
}

TEST(RqTriggers, ConvergingNeedsBothDirectionsWithinTheTightOrb) {
  // Separations: sun 0.05 (direct) and moon 0.08 (converse) from mc, mars 1.5 from mc, and venus
  // 0.01 from ic.
  const auto t = run({{"sun", RqDirection::Direct, 100.05f},
                      {"moon", RqDirection::Converse, 99.92f},
                      {"mars", RqDirection::Direct, 101.5f},
                      {"venus", RqDirection::Direct, 200.01f}},
                     {{"mc", 100.0f}, {"ic", 200.0f}});
  // Ascending separation puts venus 0.01, then sun 0.05, moon 0.08 and mars 1.5.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].directed, "venus");  // 0.01: tight, but nothing converse reaches "ic"
  EXPECT_FALSE(t[0].converging);
  EXPECT_EQ(t[1].directed, "sun");
  EXPECT_TRUE(t[1].converging);
  EXPECT_EQ(t[2].directed, "moon");
  EXPECT_TRUE(t[2].converging);
  EXPECT_EQ(t[3].directed, "mars");
  EXPECT_FALSE(t[3].converging);

  // The two converging triggers sum 0.05 + 0.08 (as the f32 separations give them).
  const auto m = convergencia_minima(t);
  ASSERT_TRUE(m.has_value());
  EXPECT_NEAR(*m, 0.13f, 1e-4f);
  EXPECT_FLOAT_EQ(*m, t[1].separation + t[2].separation);
  EXPECT_FALSE(convergencia_minima({}).has_value());
  EXPECT_FALSE(convergencia_minima({t[0], t[1], t[3]}).has_value());  // direct only
}

TEST(RqTriggers, ConvergenciaMinimaCountsLooseTriggersAndTakesTheSmallestSum) {
  std::vector<RqTrigger> t(4);
  t[0] = {"a", "x", 0, 0, 1.5f, RqDirection::Direct, false};
  t[1] = {"b", "x", 0, 0, 1.0f, RqDirection::Converse, false};
  t[2] = {"c", "x", 0, 0, 0.7f, RqDirection::Direct, false};
  t[3] = {"d", "y", 0, 0, 0.1f, RqDirection::Converse, false};
  // Target x gives smallest direct 0.7 plus converse 1.0 = 1.7. Target y has no direct trigger, so
  // d's 0.1 is unused. Every converging flag is false, yet the triggers still count.
  EXPECT_FLOAT_EQ(*convergencia_minima(t), 1.7f);
}

TEST(RqTriggers, KeepsTheClosestInStableOrder) {
  std::vector<DirectedPoint> d;
  // p99 sits at 50.0 and separations grow by 0.019 down to p0 at 1.881, all within the 2° orb.
  for (int i = 0; i < 100; ++i)
    d.push_back({"p" + std::to_string(i), RqDirection::Direct, 50.0f + 0.019f * static_cast<float>(99 - i)});
  // Two equal separations keep their input order.
  d.push_back({"twin_a", RqDirection::Direct, 51.0f});
  // Both twins are 1° off, in either direction, and were entered in this order.
  d.push_back({"twin_b", RqDirection::Converse, 49.0f});
  const auto t = run(d, {{"mc", 50.0f}});
  // 102 triggers qualify, capped at the default 60.
  ASSERT_EQ(t.size(), 60u);
  EXPECT_EQ(t[0].directed, "p99");
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_LE(t[i - 1].separation, t[i].separation);
  EXPECT_LT(t.back().separation, 1.2f);
  const auto all = run(d, {{"mc", 50.0f}}, 200);
  ASSERT_EQ(all.size(), 102u);
  std::size_t ia = 0, ib = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].directed == "twin_a") ia = i;
    if (all[i].directed == "twin_b") ib = i;
  }
  // Equal separations keep their input order.
  EXPECT_EQ(ib, ia + 1);
  // A cap of 0 returns nothing.
  EXPECT_TRUE(run(d, {{"mc", 50.0f}}, 0).empty());
}

}  // namespace quorin_render::rq
