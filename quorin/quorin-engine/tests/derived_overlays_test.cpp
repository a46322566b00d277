/*
 * Checks the derived overlays that add layers to a render model: the topocentric ring with its
 * Polich-Page cusps and aspect rows, the Uranian groups on a 90° dial, and the primary-direction
 * layers with their trigger list. Hand-made charts from flat_chart isolate single rules, while
 * lima() computes the sample natal chart once and shares it across tests. Each overlay function
 * takes a RenderModel by reference and adds layers, summary rows, groups or triggers. Several
 * tests seed the model with old entries to see what is kept, merged or replaced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "base/float_text.hpp"
#include "bridge.hpp"
#include "direction_overlay.hpp"
#include "engine_fixture.hpp"
#include "pipeline.hpp"
#include "quorin_astrology/house_system.hpp"
#include "quorin_core/constants.hpp"
#include "topocentric_overlay.hpp"
#include "uranian_overlay.hpp"

namespace quorin_engine::bridge::overlays {

using quorin_astrology::chart::NatalChart;
using quorin_astrology::chart::Placement;
using quorin_astrology::primary_direction::DirectionKey;
using quorin_render::LayerKind;
using quorin_render::RenderModel;
using quorin_sky::Body;

namespace {

using quorin_core::DEG_TO_RAD;

// Bodies without a distance: the parallax leaves them where they are.
NatalChart flat_chart(const std::vector<std::pair<Body, double>>& bodies, double lat_deg = 40.0) {
  // Only longitudes are set, and distance and latitude keep their defaults. The fixed ramc of 1.0
  // and 23.44° obliquity give the house calculation the same inputs every time.
  NatalChart c;
  c.birth.location = *quorin_core::Location::create(lat_deg * DEG_TO_RAD, 0.0, 0.0);
  c.obliquity = 23.44 * DEG_TO_RAD;
  c.ramc = 1.0;
  c.config.bodies.include_south_node = false;
  for (const auto& [b, lon] : bodies) {
    Placement p;
    p.body = b;
    p.longitude = lon * DEG_TO_RAD;
    c.placements.push_back(p);
  }
  return c;
}

// Computed once on first use and then shared. The EXPECT records a failure in whichever test calls
// it first.
const NatalChart& lima() {
  static const NatalChart chart = [] {
    auto n = bridge::compute::compute_natal_chart(quorin_model::sample_chart(), 0);
    EXPECT_TRUE(n.has_value());
    return *n->second;
  }();
  return chart;
}

// Smallest angle between two longitudes in degrees. For example, 350 and 10 give fmod 340, then
// min(340, 20) = 20.
double sep(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::fmin(d, 360.0 - d);
}

}  // namespace

TEST(TopocentricOverlay, ParallaxRingAndPolichPageCusps) {
  const NatalChart& natal = lima();
  RenderModel model;
  // With minor aspects off (false), the overlay appends a body ring and a cusp layer.
  build_topocentric_overlay(natal, false, model);
  ASSERT_EQ(model.layers.size(), 2u);
  const auto& ring = model.layers[0];
  EXPECT_EQ(ring.name, "topocentric");
  EXPECT_EQ(ring.radius, 0.5f);
  EXPECT_EQ(ring.order, 8u);
  EXPECT_EQ(ring.kind, LayerKind::Bodies);
  ASSERT_EQ(ring.glyphs.size(), natal.placements.size());
  for (std::size_t i = 0; i < ring.glyphs.size(); ++i) {
    const auto& g = ring.glyphs[i];
    const auto& p = natal.placements[i];
    const double d = sep(g.lon, p.longitude / DEG_TO_RAD);
    // Parallax moves the Moon between 0.05° and 1.1°, points with zero distance not at all, and
    // other bodies by less than 0.01°.
    if (p.body == Body::Moon) {
      EXPECT_GT(d, 0.05);
      EXPECT_LT(d, 1.1);
    } else if (p.distance == 0.0) {
      EXPECT_LT(d, 1e-4);  // lunar points and the mirrored node
    } else {
      EXPECT_LT(d, 0.01) << g.key;
    }
    // Glyph keys follow placement_key at the same index. Labels give the longitude with two
    // decimals plus " topo", no house is assigned, and retrograde follows a negative speed.
    EXPECT_EQ(g.key, std::string(bridge::placement_key(natal, i)));
    EXPECT_EQ(*g.label, base::fixed_f64(g.lon, 2) + "° topo");
    EXPECT_FALSE(g.house.has_value());
    EXPECT_EQ(g.retrograde, p.speed < 0.0);
  }
  const auto& cusps = model.layers[1];
  EXPECT_EQ(cusps.order, 9u);
  EXPECT_EQ(cusps.radius, 0.78f);
  EXPECT_EQ(cusps.kind, LayerKind::Cusps);
  // The expected cusps are computed directly with Polich-Page from the chart's ramc, latitude and
  // obliquity.
  const auto houses =
      quorin_astrology::house_system::Houses::compute(quorin_astrology::house_system::HouseSystem::PolichPage,
                                                      natal.ramc, natal.birth.location.latitude(), natal.obliquity);
  ASSERT_TRUE(houses.has_value());
  const auto* angles = cusps.geometry.get_if<quorin_render::Geometry::Angles>();
  ASSERT_NE(angles, nullptr);
  ASSERT_EQ(angles->values.size(), 12u);
  for (std::size_t k = 0; k < 12; ++k) {
    EXPECT_EQ(angles->values[k], static_cast<float>(houses->cusps[k] / DEG_TO_RAD));
    EXPECT_EQ(cusps.glyphs[k].key, "h" + std::to_string(k + 1));
    // Cusp glyphs sit 4° past their cusp line, as in the natal cusp layer.
    EXPECT_EQ(cusps.glyphs[k].lon, static_cast<float>(houses->cusps[k] / DEG_TO_RAD + 4.0));
    EXPECT_EQ(cusps.glyphs[k].house, k + 1);
  }
  for (std::size_t i = 1; i < model.aspect_summary.size(); ++i)
    EXPECT_LE(model.aspect_summary[i - 1].orb, model.aspect_summary[i].orb);
}

TEST(TopocentricOverlay, SiderealChartIsCorrectedOnTropicalCoordinates) {
  // The same moment in a sidereal chart: every topocentric position moves by the ayanamsha only.
  auto stored = quorin_model::sample_chart();
  stored.config.zodiac = quorin_model::Zodiac::Sidereal;
  const auto sid = bridge::compute::compute_natal_chart(stored, 0);
  ASSERT_TRUE(sid.has_value());
  RenderModel a, b;
  build_topocentric_overlay(lima(), false, a);
  build_topocentric_overlay(*sid->second, false, b);
  // Tropical minus ayanamsha must equal the sidereal position within 1e-3°. The aspect rows match
  // in number because separations are the same.
  const double aya = sid->second->ayanamsha / DEG_TO_RAD;
  ASSERT_GT(aya, 20.0);
  ASSERT_EQ(a.layers[0].glyphs.size(), b.layers[0].glyphs.size());
  for (std::size_t i = 0; i < a.layers[0].glyphs.size(); ++i)
    EXPECT_LT(sep(a.layers[0].glyphs[i].lon - aya, b.layers[0].glyphs[i].lon), 1e-3);
  EXPECT_EQ(a.aspect_summary.size(), b.aspect_summary.size());
}

TEST(TopocentricOverlay, AspectTable) {
  struct Case {
    double separation;
    bool minor;
    const char* aspect;  // nullptr: no row
    double orb;
  };
  // 62° is 2° past a sextile. 53° gives no row, with or without minor aspects. 3° is a conjunction
  // 3° off. 31.5° is a semi-sextile only with minor aspects on. 148° is a quincunx 2° short of
  // 150. 186° is an opposition 6° past.
  const Case cases[] = {{62, false, "sextile", 2},   {53, false, nullptr, 0},      {53, true, nullptr, 0},
                        {3, true, "conjunction", 3}, {31.5, false, nullptr, 0},    {31.5, true, "semi_sextile", 1.5},
                        {148, true, "quincunx", 2},  {186, false, "opposition", 6}};
  for (const Case& c : cases) {
    RenderModel model;
    // The seeded natal row at orb 2.5 shows that new rows merge by orb: a row with orb below 2.5
    // comes first, any other after it.
    model.aspect_summary.push_back({"natal", "sun", "moon", "trine", 2.5, true});
    build_topocentric_overlay(flat_chart({{Body::Mars, 100}, {Body::Venus, 100 + c.separation}}), c.minor, model);
    if (c.aspect == nullptr) {
      EXPECT_EQ(model.aspect_summary.size(), 1u) << c.separation;
      continue;
    }
    ASSERT_EQ(model.aspect_summary.size(), 2u) << c.separation;
    const auto& row = c.orb < 2.5 ? model.aspect_summary[0] : model.aspect_summary[1];
    EXPECT_EQ(row.layer, "topocentric");
    EXPECT_EQ(row.body_a, "mars");
    EXPECT_EQ(row.body_b, "venus");
    EXPECT_EQ(row.aspect, c.aspect);
    EXPECT_NEAR(row.orb, c.orb, 1e-4);
    // Topocentric rows leave applying empty.
    EXPECT_FALSE(row.applying.has_value());
  }
}

TEST(TopocentricOverlay, PolarLatitudeKeepsTheRingOnly) {
  RenderModel model;
  testing::internal::CaptureStderr();
  // At 80° latitude Polich-Page cusps are undefined, so the overlay writes one line to stderr and
  // keeps only the ring.
  build_topocentric_overlay(flat_chart({{Body::Sun, 10}, {Body::Moon, 200}}, 80.0), false, model);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(model.layers.size(), 1u);
  EXPECT_EQ(model.layers[0].name, "topocentric");
  EXPECT_EQ(err,
            "[bridge] PolichPage no disponible en lat polar: HouseSystemUnavailable(\"Polich-Page undefined inside "
            "the polar circle\")\n");
}

TEST(UranianGroups, AnchoredGroupsAroundTheDial) {
  const auto groups_of = [](const std::vector<std::pair<Body, double>>& bodies) {
    RenderModel model;
    // A stale group is seeded to show that the function replaces the list rather than appending to
    // it.
    model.uranian_groups.push_back({{"old", "stale"}, 1.0});
    build_uranian_groups(flat_chart(bodies), model);
    return model.uranian_groups;
  };
  // 13 lies 3° from the anchor at 10 and opens a group of its own.
  auto g = groups_of({{Body::Sun, 100}, {Body::Moon, 191.5}, {Body::Mars, 283}});
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].members, (std::vector<std::string>{"sun", "moon"}));
  EXPECT_NEAR(g[0].mean, 10.75, 1e-9);

  // Across 0°/90°: one group, its mean on the dial next to both members.
  g = groups_of({{Body::Sun, 0.5}, {Body::Venus, 179}});
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].members, (std::vector<std::string>{"sun", "venus"}));
  EXPECT_NEAR(g[0].mean, 89.75, 1e-9);

  // The last group joins the first when their means lie within 2°; the first keeps its mean.
  g = groups_of({{Body::Sun, 0.0}, {Body::Moon, 91.6}, {Body::Mars, 45}, {Body::Jupiter, 89.1}, {Body::Saturn, 269.9}});
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].members, (std::vector<std::string>{"sun", "moon", "jupiter", "saturn"}));
  EXPECT_NEAR(g[0].mean, 0.8, 1e-9);

  // Nobody within 2°: no groups (the old list is gone) and the title says so.
  EXPECT_TRUE(groups_of({{Body::Sun, 0}, {Body::Moon, 10}, {Body::Mars, 20}}).empty());
  EXPECT_EQ(overlay_title(PipelineRequest::Uranian{}, 0), "Uraniano · sin ejes");
  EXPECT_TRUE(groups_of({}).empty());
}

TEST(PrimaryDirectionsOverlay, AgeZeroTriggersEveryBodyOnItself) {
  const auto model0 = bridge::compute::compose(quorin_model::sample_chart(), 0, {}, ComposeOptions::defaults());
  ASSERT_TRUE(model0.has_value()) << model0.error().display();
  RenderModel model = *model0;
  model.rq_triggers.push_back({"x", "y", 0, 0, 0, quorin_render::RqDirection::Direct, false});
  const std::size_t layers = model.layers.size();
  // At age 0 with the Ptolemy key, the overlay appends a direct and a converse body layer after
  // the existing ones and replaces the seeded trigger.
  build_primary_directions_overlay(lima(), 0.0, DirectionKey::Ptolemy, model);
  ASSERT_EQ(model.layers.size(), layers + 2);
  const auto& direct = model.layers[layers];
  const auto& converse = model.layers[layers + 1];
  EXPECT_EQ(direct.name, "pd_direct");
  EXPECT_EQ(converse.name, "pd_converse");
  EXPECT_EQ(direct.order, 10u);
  EXPECT_EQ(converse.order, 11u);
  EXPECT_EQ(direct.radius, 0.0f);
  EXPECT_EQ(converse.kind, LayerKind::Bodies);
  const auto& natal = lima();
  ASSERT_EQ(direct.glyphs.size(), natal.placements.size());
  for (std::size_t i = 0; i < natal.placements.size(); ++i) {
    if (natal.placements[i].latitude != 0.0) continue;  // only ecliptic points map back exactly
    EXPECT_LT(sep(direct.glyphs[i].lon, natal.placements[i].longitude / DEG_TO_RAD), 1e-3);
    EXPECT_EQ(*direct.glyphs[i].label, base::fixed_f64(direct.glyphs[i].lon, 2) + "°");
  }
  ASSERT_FALSE(model.rq_triggers.empty());
  // The trigger list holds at most 60 entries here.
  EXPECT_LE(model.rq_triggers.size(), 60u);
  std::set<std::pair<std::string, int>> self;
  for (const auto& t : model.rq_triggers) {
    EXPECT_NE(t.directed, "x");
    // A body directed onto its own place at age 0 has near-zero separation and counts as
    // converging. self records each such body with its direction value.
    if (t.directed == t.target && t.separation < 1e-3f) {
      EXPECT_TRUE(t.converging) << t.directed;
      self.insert({t.directed, static_cast<int>(t.direction)});
    }
  }
  // The Sun (on the ecliptic) triggers itself in both directions.
  EXPECT_TRUE(self.contains({"sun", 0}));
  EXPECT_TRUE(self.contains({"sun", 1}));
}

TEST(PrimaryDirectionsOverlay, SiderealTriggersEqualTropicalOnes) {
  auto stored = quorin_model::sample_chart();
  stored.config.zodiac = quorin_model::Zodiac::Sidereal;
  const auto trop_model = bridge::compute::compose(quorin_model::sample_chart(), 0, {}, ComposeOptions::defaults());
  const auto sid_model = bridge::compute::compose(stored, 0, {}, ComposeOptions::defaults());
  const auto sid = bridge::compute::compute_natal_chart(stored, 0);
  ASSERT_TRUE(trop_model && sid_model && sid);
  // At three ages with the Naibod key, the sidereal chart must give the same triggers in the same
  // order, with separations within 2e-3, so the trigger list does not depend on the zodiac.
  for (const double age : {0.0, 17.5, 42.0}) {
    RenderModel a = *trop_model, b = *sid_model;
    build_primary_directions_overlay(lima(), age, DirectionKey::Naibod, a);
    build_primary_directions_overlay(*sid->second, age, DirectionKey::Naibod, b);
    ASSERT_EQ(a.rq_triggers.size(), b.rq_triggers.size()) << age;
    for (std::size_t i = 0; i < a.rq_triggers.size(); ++i) {
      const auto& x = a.rq_triggers[i];
      const auto& y = b.rq_triggers[i];
      EXPECT_EQ(x.directed, y.directed);
      EXPECT_EQ(x.target, y.target);
      EXPECT_EQ(x.direction, y.direction);
      EXPECT_EQ(x.converging, y.converging);
      EXPECT_NEAR(x.separation, y.separation, 2e-3);
    }
  }
}

}  // namespace quorin_engine::bridge::overlays
