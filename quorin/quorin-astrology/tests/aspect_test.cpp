/*
 * Checks the aspect module: OrbTable keeps an orb in degrees per aspect kind plus per-body
 * multipliers, orb_for combines them for a pair, and snapshot flattens the table into arrays
 * indexed by the AspectKind value. find_aspects and find_aspects_filtered go through every pair of
 * placements in a chart and report the kind, the signed deviation from exact (delta), the orb,
 * whether the pair is applying, and the two bodies ordered by display name. Results are sorted by
 * |delta|. Test charts set only body, longitude and speed, given in degrees and stored in radians.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorin_astrology/aspect.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrology::aspect {

using quorin_astrology::chart::NatalChart;
using quorin_astrology::chart::Placement;

namespace {

using quorin_core::DEG_TO_RAD;

Placement at(Body b, double lon_deg, double speed_deg_per_day = 0.0) {
  Placement p;
  p.body = b;
  p.longitude = lon_deg * DEG_TO_RAD;
  p.speed = speed_deg_per_day * DEG_TO_RAD;
  return p;
}

NatalChart chart(std::vector<Placement> ps) {
  NatalChart c;
  c.placements = std::move(ps);
  return c;
}

}  // namespace

TEST(OrbTable, DefaultAndTightTables) {
  const OrbTable t;
  EXPECT_EQ(t, OrbTable::modern_western());
  EXPECT_EQ(t.orbs.size(), 12u);
  EXPECT_DOUBLE_EQ(t.orb_for(Body::Sun, Body::Mars, AspectKind::Conjunction), 10.0);
  EXPECT_DOUBLE_EQ(t.orb_for(Body::Mars, Body::Moon, AspectKind::Sextile), 6.25);
  EXPECT_DOUBLE_EQ(t.orb_for(Body::Mars, Body::Venus, AspectKind::Septile), 1.5);

  const OrbTable tight = OrbTable::tight();
  const double halved[] = {4, 4, 3.5, 3.5, 2.5, 1.25, 1, 1, 1, 0.75, 0.75, 0.75};
  // The expected list is indexed by the kind's enum value, so it follows AspectKind's declaration
  // order.
  for (AspectKind k : ALL_ASPECT_KINDS) EXPECT_DOUBLE_EQ(tight.orbs.at(k), halved[static_cast<int>(k)]) << to_string(k);
  EXPECT_EQ(tight.body_multipliers, t.body_multipliers);

  OrbTable custom;
  custom.orbs.erase(AspectKind::Trine);
  custom.set_orb(AspectKind::Square, 3);
  custom.set_body_multiplier(Body::Mars, 2);
  custom.default_multiplier = 0.5;
  // Square is set to 3, and the results are 3 × 2 = 6 for the Mars pair and 3 × 0.5 = 1.5 for
  // Saturn–Venus, which gets the 0.5 default_multiplier.
  EXPECT_DOUBLE_EQ(custom.orb_for(Body::Mars, Body::Venus, AspectKind::Square), 6);
  EXPECT_DOUBLE_EQ(custom.orb_for(Body::Saturn, Body::Venus, AspectKind::Square), 1.5);
  // A kind erased from the map gives orb 0 rather than failing, and snapshot stores 0 for it as
  // well.
  EXPECT_DOUBLE_EQ(custom.orb_for(Body::Mars, Body::Venus, AspectKind::Trine), 0);
  const OrbSnapshot snap = custom.snapshot();
  EXPECT_EQ(snap.orbs[static_cast<int>(AspectKind::Trine)], 0.0);
  EXPECT_EQ(snap.orbs[static_cast<int>(AspectKind::Square)], 3.0);
  EXPECT_EQ(snap.factor(Body::Mars), 2.0);
  EXPECT_EQ(snap.factor(Body::Pluto), 0.5);
}

TEST(AspectKinds, AnglesKeysAndNames) {
  // angle returns degrees; the septile is the only kind here that is not a whole number, about
  // 51.43°.
  EXPECT_EQ(angle(AspectKind::Septile), 360.0 / 7.0);
  EXPECT_EQ(key(AspectKind::SemiSextile), "semi_sextile");
  EXPECT_EQ(key(AspectKind::SemiSquare), "semi_square");
  EXPECT_EQ(to_string(AspectKind::Sesquiquadrate), "Sesquiquadrate");
  EXPECT_TRUE(is_major(AspectKind::Sextile));
  EXPECT_FALSE(is_major(AspectKind::Quincunx));
}

TEST(FindAspects, OrbsAndWrapAround) {
  // Exactly 10° apart with a conjunction orb of 10 is still reported, so a delta equal to the orb
  // counts as in orb.
  auto found = find_aspects(chart({at(Body::Sun, 0), at(Body::Moon, 10)}), OrbTable());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, AspectKind::Conjunction);
  EXPECT_NEAR(found[0].delta, 10.0, 1e-12);
  EXPECT_EQ(found[0].orb, 10.0);
  EXPECT_EQ(found[0].body_a, Body::Moon);  // "Moon" sorts before "Sun"

  EXPECT_TRUE(find_aspects(chart({at(Body::Mars, 0), at(Body::Venus, 8.5)}), OrbTable()).empty());

  // 359° and 1° are 2° apart across 0°, not 358°.
  found = find_aspects(chart({at(Body::Mars, 359), at(Body::Venus, 1)}), OrbTable());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].delta, 2.0, 1e-9);

  // Delta is signed: below exact is negative.
  found = find_aspects(chart({at(Body::Mars, 0), at(Body::Venus, 88)}), OrbTable());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, AspectKind::Square);
  EXPECT_NEAR(found[0].delta, -2.0, 1e-9);
}

// Each case lists bodies in the reverse of the expected output, so a passing case shows the pair
// is sorted by to_string name and not by input order.
TEST(FindAspects, PairOrderByDisplayName) {
  struct Case {
    Body first, second, a, b;
  };
  const Case cases[] = {
      {Body::Moon, Body::Mars, Body::Mars, Body::Moon},
      {Body::MeanNode, Body::MeanLilith, Body::MeanLilith, Body::MeanNode},
      {Body::Sun, Body::Saturn, Body::Saturn, Body::Sun},
      {Body::Sun, Body::Moon, Body::Moon, Body::Sun},
      {Body::Mercury, Body::Mars, Body::Mars, Body::Mercury},
  };
  for (const Case& c : cases) {
    const auto found = find_aspects(chart({at(c.first, 10), at(c.second, 12)}), OrbTable());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].body_a, c.a) << quorin_sky::to_string(c.first);
    EXPECT_EQ(found[0].body_b, c.b);
  }
}

// Separation is Venus minus Mars. A pair is applying when the bodies' relative motion is bringing
// |separation| towards the aspect angle, so a zero relative speed or an exact aspect never
// applies.
TEST(FindAspects, ApplyingAndSeparating) {
  struct Case {
    double lon_b, speed_a, speed_b;
    bool applying;
  };
  // Body a (Mars) at 100°; body b (Venus) moves. Square when b is near 190° or 10°.
  const Case cases[] = {
      {188, 0, 1, true},    // separation 88 growing towards 90
      {188, 0, -1, false},  // shrinking away from 90
      {192, 0, -1, true},   // 92 shrinking towards 90
      {192, 0, 1, false},  {12, 0, -1, true},    // E = −88: b moving back makes |E| grow towards 90
      {12, 0, 1, false},   {188, 1, 1, false},   // equal speeds never apply
      {190, 0, 1, false},   // exact is not applying
  };
  for (const Case& c : cases) {
    const auto found = find_aspects_filtered(
        chart({at(Body::Mars, 100, c.speed_a), at(Body::Venus, c.lon_b, c.speed_b)}), OrbTable(), {AspectKind::Square});
    ASSERT_EQ(found.size(), 1u) << c.lon_b;
    EXPECT_EQ(found[0].applying, c.applying) << c.lon_b << " " << c.speed_b;
  }
}

TEST(FindAspects, FiltersScaledTablesAndOrdering) {
  // A pair in orb for two kinds with a widened table yields both, trine first (smaller |delta|).
  OrbTable wide;
  wide.set_orb(AspectKind::Square, 20);
  wide.set_orb(AspectKind::Trine, 20);
  // 108° is 12° short of a trine (delta −12) and 18° past a square (delta +18), so the trine sorts
  // first.
  auto found = find_aspects_filtered(chart({at(Body::Mars, 0), at(Body::Venus, 108)}), wide,
                                     {AspectKind::Square, AspectKind::Trine});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, AspectKind::Trine);
  EXPECT_EQ(found[1].kind, AspectKind::Square);

  // Zero or negative orbs never report, even for exact aspects.
  OrbTable zero;
  zero.set_orb(AspectKind::Conjunction, 0);
  zero.set_orb(AspectKind::Opposition, -3);
  // Both exact aspects are present, yet neither is reported, so an orb of zero or less disables
  // the kind altogether.
  EXPECT_TRUE(find_aspects_filtered(chart({at(Body::Mars, 0), at(Body::Venus, 0), at(Body::Jupiter, 180)}), zero,
                                    {AspectKind::Conjunction, AspectKind::Opposition})
                  .empty());

  // An empty filter, a single placement and an empty chart all give no pairs to report.
  EXPECT_TRUE(find_aspects_filtered(chart({at(Body::Mars, 0), at(Body::Venus, 0)}), OrbTable(), {}).empty());
  EXPECT_TRUE(find_aspects(chart({at(Body::Mars, 0)}), OrbTable()).empty());
  EXPECT_TRUE(find_aspects(chart({}), OrbTable()).empty());

  // The node and its mirrored south node carry the same body: never paired.
  found = find_aspects(chart({at(Body::MeanNode, 10), at(Body::Sun, 70), at(Body::MeanNode, 190)}), OrbTable());
  for (const Aspect& a : found) EXPECT_NE(a.body_a, a.body_b);
  EXPECT_EQ(found.size(), 2u);  // sextile and trine with the Sun

  // Stable by |delta|: equal deviations keep the pair order.
  found = find_aspects(chart({at(Body::Saturn, 61), at(Body::Mars, 0), at(Body::Venus, 0), at(Body::Jupiter, 0)}),
                       OrbTable());
  const std::pair<Body, Body> order[] = {{Body::Mars, Body::Venus},    {Body::Jupiter, Body::Mars},
                                         {Body::Jupiter, Body::Venus}, {Body::Mars, Body::Saturn},
                                         {Body::Saturn, Body::Venus},  {Body::Jupiter, Body::Saturn}};
  ASSERT_EQ(found.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(found[i].body_a, order[i].first) << i;
    EXPECT_EQ(found[i].body_b, order[i].second) << i;
    EXPECT_EQ(found[i].kind, i < 3 ? AspectKind::Conjunction : AspectKind::Sextile);
  }
}

TEST(FindAspects, NonFiniteLongitudesFormNoAspect) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Infinite or NaN longitudes must drop the pair instead of producing a NaN delta that could pass
  // the orb test.
  for (double bad : {inf, -inf, nan}) {
    Placement p = at(Body::Venus, 0);
    p.longitude = bad;
    EXPECT_TRUE(find_aspects(chart({at(Body::Mars, 0), p}), OrbTable()).empty());
  }
}

}  // namespace quorin_astrology::aspect
