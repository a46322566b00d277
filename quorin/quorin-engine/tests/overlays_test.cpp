// Time-based overlays, synastry, composite, midpoints and fixed stars on the render model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine_fixture.hpp"
#include "natal_inputs.hpp"
#include "overlays_charts.hpp"
#include "overlays_time.hpp"
#include "quorin_astrology/synastry.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine::bridge {

using quorin_core::RAD_TO_DEG;

using overlays::Place;
using quorin_astrology::chart::NatalChart;
using quorin_render::AspectSummary;
using quorin_render::LayerKind;
using quorin_render::RenderModel;
using quorin_sky::Body;
using quorin_sky::Instant;

namespace {

using quorin_core::DEG_TO_RAD;

// Computes the chart's natal chart at offset zero. It uses EXPECT_TRUE because the helper returns
// a value, and on failure it returns an empty NatalChart so the caller's checks fail instead of
// dereferencing an error.
NatalChart natal_of(const quorin_model::Chart& c) {
  auto computed = compute::compute_natal_chart(c, 0);
  EXPECT_TRUE(computed) << computed.error().display();
  return computed ? *computed->second : NatalChart{};
}

// Builds a natal Sun–Moon trine row with the given orb, used to see where overlay rows land among
// existing ones.
AspectSummary natal_row(double orb) {
  AspectSummary r;
  r.layer = "natal";
  r.body_a = "sun";
  r.body_b = "moon";
  r.aspect = "trine";
  r.orb = orb;
  r.applying = true;
  return r;
}

using engine_test::backend_text;

TEST(TimeOverlays, ProgressionOfZeroYearsConjoinsEveryBodyWithItself) {
  const NatalChart natal = natal_of(quorin_model::sample_chart());
  RenderModel model;
  // An existing natal row of orb 0 shows that new rows of equal orb are placed after it.
  model.aspect_summary = {natal_row(0.0)};
  ASSERT_TRUE(overlays::build_progression_overlay(natal, 0.0, model));
  ASSERT_EQ(model.layers.size(), 2u);
  // The progressed ring comes before its aspect-line layer.
  const auto& ring = model.layers[0];
  EXPECT_EQ(ring.name, "progression");
  EXPECT_EQ(ring.radius, 0.48f);
  EXPECT_EQ(ring.order, 6u);
  EXPECT_EQ(ring.kind, LayerKind::Bodies);
  ASSERT_EQ(ring.glyphs.size(), natal.placements.size());
  for (std::size_t i = 0; i < natal.placements.size(); ++i) {
    EXPECT_EQ(ring.glyphs[i].house, natal.placements[i].house);
    // Zero years of progression leave every body at its natal longitude and in its natal house.
    EXPECT_EQ(ring.glyphs[i].lon, static_cast<float>(natal.placements[i].longitude * RAD_TO_DEG));
  }
  EXPECT_EQ(ring.glyphs.back().key, "south_node");
  const auto& lines = model.layers[1];
  EXPECT_EQ(lines.order, 7u);
  EXPECT_EQ(lines.kind, LayerKind::AspectLines);
  EXPECT_EQ(lines.radius, 0.0f);
  ASSERT_NE(lines.geometry.get_if<quorin_render::Geometry::Lines>(), nullptr);
  std::size_t exact = 0;
  for (const auto& l : lines.geometry.get_if<quorin_render::Geometry::Lines>()->lines) {
    // Exact self-conjunctions carry the full weight 0.7, and no line weighs less than a quarter of
    // that, 0.175.
    if (l.orb == 0.0f && l.body_a == l.body_b && l.aspect == "conjunction") {
      ++exact;
      EXPECT_EQ(l.weight, 0.7f);
      EXPECT_EQ(l.lon_a, l.lon_b);
    }
    EXPECT_GE(l.weight, 0.25f * 0.7f);
  }
  EXPECT_EQ(exact, natal.placements.size());

  // The natal row of orb 0 first, then the exact cross rows.
  EXPECT_EQ(model.aspect_summary[0].layer, "natal");
  // After the natal row come the exact cross rows, one per body, and the whole summary stays
  // sorted by orb.
  for (std::size_t i = 1; i <= exact; ++i) EXPECT_EQ(model.aspect_summary[i].orb, 0.0);
  for (std::size_t i = 1; i < model.aspect_summary.size(); ++i) {
    const auto& r = model.aspect_summary[i];
    EXPECT_LE(model.aspect_summary[i - 1].orb, r.orb);
    EXPECT_EQ(r.layer, "progression");
    // Cross rows leave applying unset, unlike the natal row.
    EXPECT_FALSE(r.applying.has_value());
    EXPECT_TRUE(r.aspect == "conjunction" || r.aspect == "opposition" || r.aspect == "trine" || r.aspect == "square" ||
                r.aspect == "sextile")
        << r.aspect;
  }
}

TEST(TimeOverlays, DraconicChartsCompareLikeWithLike) {
  quorin_model::Chart c = quorin_model::sample_chart();
  c.config.zodiac = quorin_model::Zodiac::Draconic;
  const NatalChart natal = natal_of(c);
  // A draconic chart carries a nonzero ayanamsha, the shift its bodies were given.
  ASSERT_NE(natal.ayanamsha, 0.0);
  using Builder = std::function<std::expected<void, quorin_engine::EngineError>(RenderModel&)>;
  const Instant birth = natal.birth.instant;
  // Progression and solar arc of zero years, and a transit at the birth instant, must all
  // reproduce the natal draconic longitudes. That holds only if each overlay applies the same
  // draconic shift as the chart.
  for (const Builder& build : {
           Builder([&](RenderModel& m) { return overlays::build_progression_overlay(natal, 0.0, m); }),
           Builder([&](RenderModel& m) { return overlays::build_solar_arc_overlay(natal, 0.0, m); }),
           Builder([&](RenderModel& m) {
             return overlays::build_transit_overlay(natal, natal.config, Place::of(natal.birth), birth, m);
           }),
       }) {
    RenderModel model;
    ASSERT_TRUE(build(model));
    ASSERT_EQ(model.layers.size(), 2u);
    for (std::size_t i = 0; i < natal.placements.size(); ++i)
      EXPECT_NEAR(model.layers[0].glyphs[i].lon, natal.placements[i].longitude / DEG_TO_RAD, 1e-4)
          << model.layers[0].name;
  }
}

TEST(TimeOverlays, CrossRowsJoinTheWholeSummaryInOrbOrder) {
  NatalChart a, b;
  // One placement each, Mars in a and Venus in b, so the aspect's bodies resolve to names.
  a.placements.resize(1);
  b.placements.resize(1);
  a.placements[0].body = Body::Mars;
  b.placements[0].body = Body::Venus;
  RenderModel model;
  model.aspect_summary = {natal_row(0.5), natal_row(2.0)};
  // The existing rows are put in orb order, the order the summary is kept in.
  std::sort(model.aspect_summary.begin(), model.aspect_summary.end(),
            [](const AspectSummary& x, const AspectSummary& y) { return x.orb < y.orb; });
  quorin_astrology::synastry::SynastryAspect s;
  // The row's orb comes from the magnitude of delta, not from the orb field, so delta −1 gives orb
  // 1, which lands between 0.5 and 2.0.
  s.delta = -1.0;
  s.orb = 7.0;
  s.body_a = Body::Mars;
  s.body_b = Body::Venus;
  s.aspect = quorin_astrology::aspect::AspectKind::Square;
  overlays::populate_cross_aspect_summary({s}, a, b, "transit", model);
  ASSERT_EQ(model.aspect_summary.size(), 3u);
  EXPECT_EQ(model.aspect_summary[0].orb, 0.5);
  EXPECT_EQ(model.aspect_summary[1].layer, "transit");
  EXPECT_EQ(model.aspect_summary[1].orb, 1.0);
  EXPECT_EQ(model.aspect_summary[1].body_a, "mars");
  EXPECT_EQ(model.aspect_summary[1].body_b, "venus");
  EXPECT_EQ(model.aspect_summary[1].aspect, "square");
  EXPECT_EQ(model.aspect_summary[2].orb, 2.0);
}

TEST(TimeOverlays, TransitRingCarriesNoHouses) {
  const NatalChart natal = natal_of(quorin_model::sample_chart());
  RenderModel model;
  // 4000 days after birth, added to jd2.
  const Instant later(natal.birth.instant.jd1(), natal.birth.instant.jd2() + 4000.0);
  ASSERT_TRUE(overlays::build_transit_overlay(natal, natal.config, Place::of(natal.birth), later, model));
  ASSERT_EQ(model.layers.size(), 2u);
  EXPECT_EQ(model.layers[0].name, "transit");
  EXPECT_EQ(model.layers[0].radius, 0.82f);
  EXPECT_EQ(model.layers[0].order, 4u);
  EXPECT_EQ(model.layers[0].kind, LayerKind::OuterBodies);
  EXPECT_EQ(model.layers[1].order, 5u);
  // Transiting bodies get no houses, and their lines weigh at most 0.75.
  for (const auto& g : model.layers[0].glyphs) EXPECT_FALSE(g.house.has_value());
  for (const auto& l : model.layers[1].geometry.get_if<quorin_render::Geometry::Lines>()->lines)
    EXPECT_LE(l.weight, 0.75f);
}

TEST(TimeOverlays, ReturnSearchStartAndReturns) {
  const Instant birth(2448064.0, 0.2);
  // With zero years and zero offset the search starts 30 days before birth.
  EXPECT_NEAR(overlays::return_search_start(birth, 0.0, 0).jd2() - 0.2, -30.0, 1e-9);
  // Minus five years gives a start 730.48438 days before birth, twice 365.24219, with no 30-day
  // lead.
  EXPECT_NEAR(overlays::return_search_start(birth, -5.0, 0).jd2() - 0.2, -730.48438, 1e-9);
  // Two years with a third argument of 3 give 2 × 365.24219 − 27 days, and jd1 is left as it was.
  EXPECT_NEAR(overlays::return_search_start(birth, 2.0, 3).jd2() - 0.2, 2 * 365.24219 - 27.0, 1e-9);
  EXPECT_EQ(overlays::return_search_start(birth, 2.0, 3).jd1(), birth.jd1());

  quorin_model::Chart sidereal = quorin_model::sample_chart();
  sidereal.config.zodiac = quorin_model::Zodiac::Sidereal;
  // Runs once for a tropical and once for a sidereal sample chart.
  for (const auto& stored : {quorin_model::sample_chart(), sidereal}) {
    const NatalChart natal = natal_of(stored);
    RenderModel model;
    ASSERT_TRUE(overlays::build_planetary_return_overlay(natal, natal.config, Place::of(natal.birth), Body::Sun, 1.0, 0,
                                                         model));
    ASSERT_EQ(model.layers.size(), 2u);
    EXPECT_EQ(model.layers[0].name, "planetary_return");
    EXPECT_EQ(model.layers[0].order, 12u);
    EXPECT_EQ(model.layers[1].order, 13u);
    // The search targets the natal Sun plus the birth's ayanamsha: the return Sun stands on the
    // natal Sun, less, in a sidereal chart, the ayanamsha's growth over the year (50.29″).
    const double drift = natal.ayanamsha == 0.0 ? 0.0 : 50.29 / 3600.0;
    // 50.29″ is 50.29 / 3600 ≈ 0.01397°, the expected shortfall of the return Sun and the orb of
    // the first summary row.
    EXPECT_NEAR(model.layers[0].glyphs[0].lon, natal.placements[0].longitude / DEG_TO_RAD - drift, 1e-4);
    EXPECT_TRUE(model.layers[0].glyphs[0].house.has_value());
    ASSERT_FALSE(model.aspect_summary.empty());
    EXPECT_NEAR(model.aspect_summary[0].orb, drift, 1e-4);
    EXPECT_EQ(model.aspect_summary[0].body_a, "sun");
    EXPECT_EQ(model.aspect_summary[0].body_b, "sun");
  }

  const NatalChart natal = natal_of(quorin_model::sample_chart());
  RenderModel model;
  model.aspect_summary = {natal_row(3.0)};
  const RenderModel before = model;
  // Ceres is not in the sample's body set, so no return can be searched, and the model, with its
  // existing row, stays as it was.
  auto ceres =
      overlays::build_planetary_return_overlay(natal, natal.config, Place::of(natal.birth), Body::Ceres, 1.0, 0, model);
  ASSERT_FALSE(ceres);
  EXPECT_EQ(backend_text(ceres.error()), "natal chart sin Ceres — return imposible");
  EXPECT_EQ(model, before);
}

TEST(TimeOverlays, SolarArcWithoutTheSunLeavesTheModelAlone) {
  quorin_model::Chart c = quorin_model::sample_chart();
  // Without the Sun in the chart the solar arc cannot be measured.
  c.config.bodies = {"moon", "mars"};
  const NatalChart natal = natal_of(c);
  RenderModel model;
  model.aspect_summary = {natal_row(1.0)};
  const RenderModel before = model;
  auto r = overlays::build_solar_arc_overlay(natal, 10.0, model);
  ASSERT_FALSE(r);
  EXPECT_EQ(backend_text(r.error()), "solar_arc_true: BodyUnavailable(\"natal chart missing Sun\")");
  EXPECT_EQ(model, before);

  RenderModel ok;
  const NatalChart full = natal_of(quorin_model::sample_chart());
  ASSERT_TRUE(overlays::build_solar_arc_overlay(full, 10.0, ok));
  EXPECT_EQ(ok.layers[0].name, "solar_arc");
  EXPECT_EQ(ok.layers[0].radius, 0.43f);
  EXPECT_EQ(ok.layers[0].order, 8u);
  // Directed bodies keep their natal houses.
  for (std::size_t i = 0; i < full.placements.size(); ++i)
    EXPECT_EQ(ok.layers[0].glyphs[i].house, full.placements[i].house);
}

TEST(ChartOverlays, MidpointsOfTheLuminaries) {
  const NatalChart natal = natal_of(quorin_model::sample_chart());
  // The sample chart has 12 placements.
  ASSERT_EQ(natal.placements.size(), 12u);
  RenderModel model;
  overlays::build_midpoints_overlay(natal, model);
  ASSERT_EQ(model.layers.size(), 1u);
  const auto& layer = model.layers[0];
  EXPECT_EQ(layer.name, "midpoints");
  EXPECT_EQ(layer.radius, 0.62f);
  EXPECT_EQ(layer.order, 14u);
  EXPECT_EQ(layer.kind, LayerKind::Midpoints);
  // 21 glyphs: the Sun paired with each of the other 11 bodies, then the Moon with the remaining
  // 10, so glyph 11 is the Moon's first pair.
  ASSERT_EQ(layer.glyphs.size(), 21u);
  EXPECT_EQ(layer.glyphs[0].key, "sun/moon");
  EXPECT_EQ(layer.glyphs[0].label, "Sun/Moon");
  EXPECT_EQ(layer.glyphs[11].key, "moon/mercury");
  EXPECT_FALSE(layer.glyphs[0].house.has_value());

  NatalChart two;
  two.placements.resize(2);
  two.placements[0].body = Body::Sun;
  two.placements[1].body = Body::Mars;
  struct Case {
    double a, b, mid;
  };
  // Midpoints take the shorter arc. 10° and 200° are 190° apart, so the midpoint is 105° + 180° =
  // 285°. 350° and 10° meet at 0° across the wrap, and 100° and 200° give 150°.
  for (const Case& c : {Case{10, 200, 285}, Case{350, 10, 0}, Case{100, 200, 150}}) {
    two.placements[0].longitude = c.a * DEG_TO_RAD;
    two.placements[1].longitude = c.b * DEG_TO_RAD;
    RenderModel m;
    overlays::build_midpoints_overlay(two, m);
    ASSERT_EQ(m.layers[0].glyphs.size(), 1u);
    EXPECT_NEAR(m.layers[0].glyphs[0].lon, c.mid, 1e-4) << c.a << " " << c.b;
  }
  NatalChart none;
  RenderModel empty;
  // A chart with no placements still gets one midpoints layer, empty.
  overlays::build_midpoints_overlay(none, empty);
  ASSERT_EQ(empty.layers.size(), 1u);
  EXPECT_TRUE(empty.layers[0].glyphs.empty());
}

TEST(ChartOverlays, FixedStarsPrecessedByTheBirthYear) {
  quorin_model::Chart c = quorin_model::sample_chart();
  NatalChart tropical;
  struct Case {
    std::int32_t year;
    double aldebaran;
  };
  // Star longitudes move 0.013969444° a year from their 2000 values, which is 50.29″: for 1900,
  // 69.79 − 100 × 0.013969444 = 68.3930556.
  for (const Case& k : {Case{2000, 69.79}, Case{1900, 68.3930556}}) {
    c.birth_data.year = k.year;
    RenderModel model;
    // The builder returns the number of stars it placed, nine.
    EXPECT_EQ(overlays::build_fixed_stars_overlay(c, tropical, model), 9u);
    const auto& layer = model.layers.at(0);
    EXPECT_EQ(layer.name, "fixed_stars");
    EXPECT_EQ(layer.radius, 1.04f);
    EXPECT_EQ(layer.order, 16u);
    EXPECT_EQ(layer.kind, LayerKind::FixedStars);
    EXPECT_EQ(layer.glyphs[0].key, "\u2726Ald");
    EXPECT_EQ(layer.glyphs[0].label, "Aldebaran");
    EXPECT_NEAR(layer.glyphs[0].lon, k.aldebaran, 1e-4);
    EXPECT_NEAR(layer.glyphs[8].lon, 113.27 + (k.year - 2000) * 0.013969444444444444, 1e-4);
  }
  // A sidereal chart sees the stars reduced by its ayanamsha, like its bodies.
  NatalChart sidereal;
  // With 24° of ayanamsha the first star becomes 69.79 − 24 = 45.79.
  sidereal.ayanamsha = 24.0 * DEG_TO_RAD;
  c.birth_data.year = 2000;
  RenderModel model;
  overlays::build_fixed_stars_overlay(c, sidereal, model);
  EXPECT_NEAR(model.layers[0].glyphs[0].lon, 45.79, 1e-4);
  EXPECT_NEAR(model.layers[0].glyphs[3].lon, 309.87, 1e-4);
}

TEST(ChartOverlays, CompositeAndSynastryWithAnotherChart) {
  const quorin_model::Chart lima = quorin_model::sample_chart();
  const NatalChart natal = natal_of(lima);
  quorin_model::Chart other = engine_test::chart_on_day(3);

  RenderModel comp;
  // The composite with another chart is one ring at radius 0.36 and order 15, with no retrograde
  // flags and no summary rows.
  ASSERT_TRUE(overlays::build_composite_overlay(natal, other, comp));
  ASSERT_EQ(comp.layers.size(), 1u);
  EXPECT_EQ(comp.layers[0].name, "composite");
  EXPECT_EQ(comp.layers[0].radius, 0.36f);
  EXPECT_EQ(comp.layers[0].order, 15u);
  EXPECT_EQ(comp.layers[0].glyphs[0].label, "composite Sun");
  EXPECT_FALSE(comp.layers[0].glyphs[0].retrograde);
  EXPECT_TRUE(comp.aspect_summary.empty());

  RenderModel self;
  // A composite of a chart with itself reproduces that chart's longitudes.
  ASSERT_TRUE(overlays::build_composite_overlay(natal, lima, self));
  for (std::size_t i = 0; i < natal.placements.size(); ++i)
    EXPECT_NEAR(self.layers[0].glyphs[i].lon, natal.placements[i].longitude / DEG_TO_RAD, 1e-3);

  quorin_model::Chart lilith = other;
  // Lilith gives the other chart a thirteenth placement, and the composite refuses unequal body
  // sets without touching the model.
  lilith.config.include_lilith = true;
  RenderModel untouched;
  untouched.aspect_summary = {natal_row(1.0)};
  const RenderModel before = untouched;
  auto mismatch = overlays::build_composite_overlay(natal, lilith, untouched);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(
      backend_text(mismatch.error()),
      "composite: BodyUnavailable(\"composite requires matching BodySet — chart A has 12 placements, B has 13\")");
  EXPECT_EQ(untouched, before);

  quorin_model::Chart whole_sign = other;
  whole_sign.config.house_system = quorin_model::HouseSystem::WholeSign;
  // The other chart uses whole-sign houses, which shows that the synastry glyphs carry the houses
  // from that chart's own computation.
  const NatalChart other_natal = natal_of(whole_sign);
  RenderModel syn;
  ASSERT_TRUE(overlays::build_synastry_overlay(natal, whole_sign, syn));
  ASSERT_EQ(syn.layers.size(), 2u);
  EXPECT_EQ(syn.layers[0].name, "synastry");
  EXPECT_EQ(syn.layers[0].order, 10u);
  EXPECT_EQ(syn.layers[0].kind, LayerKind::OuterBodies);
  EXPECT_EQ(syn.layers[1].order, 11u);
  for (std::size_t i = 0; i < other_natal.placements.size(); ++i)
    EXPECT_EQ(syn.layers[0].glyphs[i].house, other_natal.placements[i].house);
  for (const auto& l : syn.layers[1].geometry.get_if<quorin_render::Geometry::Lines>()->lines)
    EXPECT_LE(l.weight, 0.85f);
  for (const auto& r : syn.aspect_summary) EXPECT_EQ(r.layer, "synastry");

  quorin_model::Chart bad = other;
  // An invalid other chart fails validation as a Model error, before any layer is added.
  bad.birth_data.latitude_deg = 91.0;
  RenderModel m;
  auto invalid = overlays::build_synastry_overlay(natal, bad, m);
  ASSERT_FALSE(invalid);
  EXPECT_NE(invalid.error().get_if<quorin_engine::EngineError::Model>(), nullptr);
  EXPECT_TRUE(m.layers.empty());
}

}  // namespace

}  // namespace quorin_engine::bridge
