/*
 * Checks the public entry points. It tests that compute, compose with no requests and
 * compute_at_offset at zero agree, and that a failing full request still leaves the plain compose
 * usable while keeping the first error text. It also checks what the placeholder from compute_mock
 * holds, and how corpus_inputs reads placements and aspects out of a render model.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.hpp"
#include "quorin_engine/entry.hpp"

namespace quorin_engine {

using quorin_render::Geometry;
using quorin_render::LayerKind;

TEST(Entry, ComputeEqualsComposeWithoutRequests) {
  const auto chart = quorin_model::sample_chart();
  auto a = compute(chart);
  auto b = compose(chart, 0, {});
  auto c = compute_at_offset(chart, 0);
  ASSERT_TRUE(a && b && c);
  // compute_ms is a timing value that differs between runs, so it is zeroed before whole models
  // are compared.
  a->compute_ms = b->compute_ms = c->compute_ms = 0;
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, *c);

  // An offset of a day moves the Moon by about 13°.
  auto later = compute_at_offset(chart, 24 * 60);
  ASSERT_TRUE(later);
  // The Moon is read as the second glyph of the third layer, in degrees.
  const auto moon = [](const quorin_render::RenderModel& m) { return m.layers[2].glyphs[1].lon; };
  // Adding 360 before fmod keeps the difference in [0, 360) across the wrap: a Moon at 355° that
  // moves to 8° gives 8 − 355 + 360 = 13.
  EXPECT_NEAR(std::fmod(moon(*later) - moon(*a) + 360.0f, 360.0f), 13.0f, 2.0f);
}

TEST(Entry, FallbackKeepsTheFirstErrorText) {
  // What the application does: the full request fails, the plain model stands in with the text.
  const auto chart = quorin_model::sample_chart();
  ComposeOptions opts;
  opts.minor = true;
  opts.dignities = true;
  // "Sol" is not a body key the engine knows, so the full request fails with that name in its
  // text.
  auto full = compose_with_options(chart, 0, {PipelineRequest::PlanetaryReturn{"Sol", 35.0, 0}}, opts);
  ASSERT_FALSE(full);
  const std::string first = full.error().display();
  auto plain = compose(chart, 0, {});
  ASSERT_TRUE(plain);
  EXPECT_EQ(first, "quorin-engine: body desconocido para planetary return: Sol");
  EXPECT_EQ(plain->layers.size(), 4u);

  auto bad = chart;
  // A latitude outside [-90, 90] is caught by model validation, so the error is the Model
  // alternative rather than Backend.
  bad.birth_data.latitude_deg = 95.0;
  auto e = compute(bad);
  ASSERT_FALSE(e);
  EXPECT_TRUE(e.error().get_if<EngineError::Model>());
}

TEST(Entry, PlaceholderModel) {
  auto chart = quorin_model::sample_chart();
  chart.birth_data.birthplace_label = std::nullopt;
  const auto m = compute_mock(chart);
  // With no birthplace label the title stays empty; setting a label later makes it the title.
  EXPECT_FALSE(m.title);
  ASSERT_EQ(m.layers.size(), 1u);
  EXPECT_EQ(m.layers[0].name, "natal");
  EXPECT_EQ(m.layers[0].kind, LayerKind::Signs);
  EXPECT_EQ(m.layers[0].glyphs.size(), 12u);
  // Sign glyphs sit in the middle of each 30° sign, Aries at 15°, and the angle geometry ends at
  // 330°, where the twelfth sign starts.
  EXPECT_EQ(m.layers[0].glyphs[0].key, "aries");
  EXPECT_EQ(m.layers[0].glyphs[0].lon, 15.0f);
  EXPECT_EQ(m.layers[0].geometry.get_if<Geometry::Angles>()->values.back(), 330.0f);
  EXPECT_EQ(m.label, chart.label);
  EXPECT_EQ(m.chart_kind, chart.kind);
  // The placeholder angles are fixed at 0, 270, 180 and 90, while the latitude is taken from the
  // chart.
  EXPECT_EQ(m.asc, 0.0f);
  EXPECT_EQ(m.mc, 270.0f);
  EXPECT_EQ(m.dsc, 180.0f);
  EXPECT_EQ(m.ic, 90.0f);
  EXPECT_FLOAT_EQ(m.latitude, -12.0464f);
  EXPECT_EQ(m.harmonic, 1u);
  EXPECT_TRUE(m.overlays.empty() && m.aspect_summary.empty());

  chart.birth_data.birthplace_label = "Cusco";
  EXPECT_EQ(compute_mock(chart).title, std::optional<std::string>("Cusco"));

  // Only the sign ring: nothing for the corpus.
  const auto in = corpus_inputs(m);
  EXPECT_TRUE(in.colocaciones.empty());
  EXPECT_TRUE(in.aspectos.empty());
}

TEST(Entry, CorpusInputs) {
  quorin_render::RenderModel m;
  quorin_render::Layer bodies;
  bodies.name = "natal";
  bodies.kind = LayerKind::Bodies;
  // The longitudes fall outside [0, 360) on purpose. −10° becomes 350° (Pisces), while 360°
  // becomes 0° and 725° becomes 5°, both Aries. 29.999° still falls in Aries.
  for (auto [key, lon] : {std::pair{"sun", -10.0f}, {"moon", 360.0f}, {"mars", 29.999f}, {"venus", 725.0f}}) {
    quorin_render::Glyph g;
    g.key = key;
    g.lon = lon;
    if (std::string(key) == "moon") g.house = 4;
    bodies.glyphs.push_back(g);
  }
  quorin_render::Layer lines;
  lines.name = "natal";
  lines.kind = LayerKind::AspectLines;
  lines.geometry = Geometry::Lines{{{"trine", "sun", "moon", 0, 0, 1, 0}, {"square", "", "moon", 0, 0, 1, 0}}};
  // The transit layer comes first and repeats the same bodies, yet only four placements come out,
  // so only the layer named "natal" is read.
  quorin_render::Layer transit = bodies;
  transit.name = "transit";
  m.layers = {transit, bodies, lines};

  const auto in = corpus_inputs(m);
  ASSERT_EQ(in.colocaciones.size(), 4u);
  EXPECT_EQ(in.colocaciones[0], (quorin_corpus::Colocacion{"sun", "pisces", 0}));
  // The Moon keeps its house 4, and glyphs with no house give casa 0.
  EXPECT_EQ(in.colocaciones[1], (quorin_corpus::Colocacion{"moon", "aries", 4}));
  EXPECT_EQ(in.colocaciones[2].signo, "aries");
  EXPECT_EQ(in.colocaciones[3].signo, "aries");
  ASSERT_EQ(in.aspectos.size(), 1u);
  // The square whose first body is empty yields no aspect, which leaves only the trine.
  EXPECT_EQ(in.aspectos[0], (quorin_corpus::AspectoEnCarta{"sun", "trine", "moon"}));

  // A computed chart: one placement per body (the south node included), houses 1..12.
  auto full = compute(quorin_model::sample_chart());
  ASSERT_TRUE(full);
  const auto real = corpus_inputs(*full);
  // The sample chart's twelve placements end with the south node.
  EXPECT_EQ(real.colocaciones.size(), 12u);
  for (const auto& c : real.colocaciones) {
    EXPECT_GE(c.casa, 1);
    EXPECT_LE(c.casa, 12);
  }
  EXPECT_EQ(real.colocaciones.back().planeta, "south_node");
  EXPECT_FALSE(real.aspectos.empty());
}

}  // namespace quorin_engine
