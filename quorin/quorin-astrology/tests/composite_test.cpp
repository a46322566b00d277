// Cross aspects between two charts and the composite chart.
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_astrology/composite.hpp"
#include "quorin_astrology/synastry.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrology {

using aspect::AspectKind;
using chart::Body;
using chart::NatalChart;

namespace {

using quorin_core::DEG_TO_RAD;

// Builds a NatalChart from (body, longitude in degrees) pairs. Each longitude goes through
// chart::Angle so that the longitude, sign and degree in sign stay consistent with each other. The
// midheaven is set 270° past the ascendant.
NatalChart chart_with(std::initializer_list<std::pair<Body, double>> bodies, double asc_deg = 0.0) {
  NatalChart c;
  for (auto [b, lon] : bodies) {
    chart::Placement p;
    const chart::Angle a = chart::Angle::from_radians(lon * DEG_TO_RAD);
    p.body = b;
    p.longitude = a.longitude;
    p.sign = a.sign;
    p.degree_in_sign = a.degree_in_sign;
    c.placements.push_back(p);
  }
  c.ascendant = chart::Angle::from_radians(asc_deg * DEG_TO_RAD);
  c.midheaven = chart::Angle::from_radians((asc_deg + 270.0) * DEG_TO_RAD);
  return c;
}

// The cases trace the shorter arc. 350 and 10 meet at 0 across Aries, not at 180. For 10 and 200
// the short way runs 170° from 200 through 0, so the midpoint is 200 + 85 = 285.
TEST(Composite, AngularMidpointTakesTheShorterArc) {
  struct Case {
    double a, b, mid;
  };
  for (const Case& c :
       {Case{350, 10, 0}, Case{100, 200, 150}, Case{10, 200, 285}, Case{0, 0, 0}, Case{359, 359, 359}}) {
    EXPECT_NEAR(composite::angular_midpoint_rad(c.a * DEG_TO_RAD, c.b * DEG_TO_RAD) / DEG_TO_RAD, c.mid, 1e-9)
        << c.a << " " << c.b;
  }
  // An exact opposition has two equal arcs, so the test asks only for a finite, non-negative
  // result and picks no side.
  const double opposite = composite::angular_midpoint_rad(0.0, 180.0 * DEG_TO_RAD);
  EXPECT_TRUE(std::isfinite(opposite));
  EXPECT_GE(opposite, 0.0);
}

TEST(Composite, MidpointsOfLikeBodiesWithWholeSignHouses) {
  const NatalChart a = chart_with({{Body::Sun, 350}, {Body::Moon, 100}, {Body::Mars, 45}}, 100.0);
  const NatalChart b = chart_with({{Body::Sun, 10}, {Body::Moon, 200}, {Body::Mars, 45}}, 140.0);
  auto c = composite::composite(a, b);
  ASSERT_TRUE(c) << c.error().display();
  // The ascendants 100 and 140 meet at 120, which is sign index 4. The descendant lies opposite at
  // 300.
  EXPECT_NEAR(c->ascendant.longitude / DEG_TO_RAD, 120.0, 1e-9);
  EXPECT_NEAR(c->descendant.longitude / DEG_TO_RAD, 300.0, 1e-9);
  ASSERT_EQ(c->placements.size(), 3u);
  EXPECT_NEAR(c->placements[0].position.longitude, 0.0, 1e-12);
  EXPECT_EQ(c->placements[0].house, 9);  // Aries from a Leo ascendant
  // The Moon's midpoint of 100 and 200 is 150, sign 5. Counting whole-sign houses from sign 4
  // gives (5 + 12 − 4) % 12 + 1 = 2.
  EXPECT_NEAR(c->placements[1].position.longitude / DEG_TO_RAD, 150.0, 1e-9);
  EXPECT_EQ(c->placements[1].sign, 5);
  EXPECT_EQ(c->placements[1].house, 2);
  EXPECT_EQ(c->placement(Body::Mars)->position.sign, 1);
  EXPECT_FALSE(c->placement(Body::Venus));

  // Compositing a chart with itself must give back every longitude. Each body's whole-sign house
  // is counted from the ascendant's sign.
  auto self = composite::composite(a, a);
  ASSERT_TRUE(self);
  for (std::size_t i = 0; i < a.placements.size(); ++i) {
    EXPECT_NEAR(self->placements[i].position.longitude, a.placements[i].longitude, 1e-12);
    EXPECT_EQ(self->placements[i].house, (a.placements[i].sign + 12 - a.ascendant.sign) % 12 + 1);
  }
}

TEST(Composite, BodySetsMustMatch) {
  // Placement count is checked first; default placements are enough to trip it. Then body order is
  // checked index by index, and the error names the two bodies at the index that differs.
  NatalChart twelve = chart_with({}), thirteen = chart_with({});
  twelve.placements.resize(12);
  thirteen.placements.resize(13);
  auto count = composite::composite(twelve, thirteen);
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().debug(),
            "BodyUnavailable(\"composite requires matching BodySet — chart A has 12 placements, B has 13\")");
  auto order = composite::composite(chart_with({{Body::Sun, 1}, {Body::Moon, 2}}),
                                    chart_with({{Body::Sun, 1}, {Body::Mars, 2}}));
  ASSERT_FALSE(order);
  EXPECT_EQ(order.error(),
            error::AstrologyError::body_unavailable(
                "composite requires identically-ordered BodySet — chart A has Moon at index, B has Mars"));
}

TEST(Synastry, CrossAspectsWithinTheOrbSortedByDeviation) {
  const NatalChart a = chart_with({{Body::Sun, 0}, {Body::Mars, 100}});
  const NatalChart b = chart_with({{Body::Mars, 108}, {Body::Moon, 359}, {Body::Venus, 189.5}});
  const auto found = synastry::find_synastry_aspects(
      a, b, aspect::OrbTable::modern_western(),
      {AspectKind::Conjunction, AspectKind::Opposition, AspectKind::Trine, AspectKind::Square, AspectKind::Sextile});
  // Mars–Venus square 0.5 under, Sun–Moon conjunction 1, Mars–Mars conjunction 8 (exactly the
  // orb, which counts), Sun–Venus opposition 9.5 under (the Sun widens the orb to 10).
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].aspect, AspectKind::Square);
  EXPECT_NEAR(found[0].delta, -0.5, 1e-9);
  // index_a and index_b are positions in each chart's placements: Mars is index 1 in a, Venus
  // index 2 in b.
  EXPECT_EQ(found[0].index_a, 1u);
  EXPECT_EQ(found[0].index_b, 2u);
  EXPECT_EQ(found[1].body_a, Body::Sun);
  EXPECT_EQ(found[1].body_b, Body::Moon);
  EXPECT_NEAR(found[1].delta, 1.0, 1e-9);
  EXPECT_EQ(found[1].orb, 10.0);
  EXPECT_EQ(found[2].body_a, Body::Mars);
  EXPECT_EQ(found[2].body_b, Body::Mars);
  EXPECT_NEAR(found[2].delta, 8.0, 1e-9);
  EXPECT_EQ(found[2].orb, 8.0);
  EXPECT_EQ(found[3].aspect, AspectKind::Opposition);
  EXPECT_NEAR(found[3].delta, -9.5, 1e-9);
  // With no aspect kinds requested, no pair can match and the result is empty.
  EXPECT_TRUE(synastry::find_synastry_aspects(a, b, aspect::OrbTable::modern_western(), {}).empty());
}

}  // namespace

}  // namespace quorin_astrology
