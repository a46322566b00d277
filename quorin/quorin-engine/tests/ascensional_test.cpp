/*
 * Tests the ascensional radix and its combination keys on the sample chart. Checked here are the
 * label and title, three layers all named "ascensional" and no aspect rows. Cusps follow from the
 * RAMC every 30°, and every body glyph lies in [0, 360). At the equator each glyph equals the
 * body's right ascension, and at 78° N under Porphyry some bodies drop out. Keys come as a sign
 * pair and a house pair per glyph, and an out-of-range month fails with a readable message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.hpp"
#include "natal_inputs.hpp"
#include "quorin_astrology/ascensional_radix.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_engine/ascensional.hpp"

namespace quorin_engine {

using quorin_core::RAD_TO_DEG;

using quorin_render::Geometry;
using quorin_render::LayerKind;

TEST(Ascensional, RenderModelOfTheSampleChart) {
  const auto chart = quorin_model::sample_chart();
  auto m = render_ascensional(chart);
  ASSERT_TRUE(m) << m.error().display();
  // The chart's label followed by " · rádix ascensional"; an empty label leaves only the suffix,
  // as checked further down.
  EXPECT_EQ(m->label, "Carta de muestra (Lima) · rádix ascensional");
  EXPECT_EQ(m->title, std::optional<std::string>("Lima, Perú"));
  ASSERT_EQ(m->layers.size(), 3u);
  for (const auto& l : m->layers) EXPECT_EQ(l.name, "ascensional");
  EXPECT_TRUE(m->aspect_summary.empty());

  // Cusp 1 is RAMC + 90°, the mc the RAMC itself, and the rest follow every 30°.
  auto natal = bridge::compute::compute_natal_chart(chart, 0);
  ASSERT_TRUE(natal);
  // The natal RAMC is in radians, while the model's angles are in degrees.
  const double ramc = natal->second->ramc * RAD_TO_DEG;
  const auto& cusps = m->layers[1].geometry.get_if<Geometry::Angles>()->values;
  EXPECT_NEAR(m->mc, std::fmod(ramc, 360.0), 1e-3);
  EXPECT_NEAR(cusps[0], std::fmod(ramc + 90.0, 360.0), 1e-3);
  EXPECT_EQ(m->asc, cusps[0]);
  // Adding 360 before fmod keeps the 30° step correct when cusp 2 wraps past 0°.
  EXPECT_NEAR(std::fmod(cusps[1] - cusps[0] + 360.0f, 360.0f), 30.0f, 1e-3);
  EXPECT_NEAR(std::fmod(m->dsc - m->asc + 360.0f, 360.0f), 180.0f, 1e-3);
  EXPECT_NEAR(std::fmod(m->ic - m->mc + 360.0f, 360.0f), 180.0f, 1e-3);
  // Exact equality: the cusp label glyph is the cusp plus 4°.
  EXPECT_EQ(m->layers[1].glyphs[0].lon, cusps[0] + 4.0f);

  const auto& bodies = m->layers[2];
  EXPECT_EQ(bodies.kind, LayerKind::Bodies);
  ASSERT_EQ(bodies.glyphs.size(), 12u);  // nothing is circumpolar at Lima
  EXPECT_EQ(bodies.glyphs.back().key, "south_node");
  for (const auto& g : bodies.glyphs) {
    // No glyph in this ring is marked retrograde.
    EXPECT_FALSE(g.retrograde);
    EXPECT_GE(g.lon, 0.0f);
    EXPECT_LT(g.lon, 360.0f);
  }
}

TEST(Ascensional, EquatorGivesRightAscensionAndHighLatitudesDropBodies) {
  auto equator = quorin_model::sample_chart();
  // At latitude 0 the ascensional position reduces to right ascension, and no body is dropped.
  equator.birth_data.latitude_deg = 0.0;
  equator.label = "";
  auto m = render_ascensional(equator);
  auto natal = bridge::compute::compute_natal_chart(equator, 0);
  ASSERT_TRUE(m && natal);
  EXPECT_EQ(m->label, " · rádix ascensional");
  const auto& g = m->layers[2].glyphs;
  ASSERT_EQ(g.size(), natal->second->placements.size());
  for (std::size_t i = 0; i < g.size(); ++i)
    EXPECT_NEAR(g[i].lon, natal->second->placements[i].right_ascension * RAD_TO_DEG, 1e-3) << g[i].key;

  // Far north with a house system that exists there: some bodies never rise or set.
  auto north = quorin_model::sample_chart();
  north.birth_data.latitude_deg = 78.0;
  // Porphyry is chosen so that the houses exist at 78°.
  north.config.house_system = quorin_model::HouseSystem::Porphyry;
  auto n = render_ascensional(north);
  auto keys = combinaciones_ascensionales(north);
  // Shows the error of whichever call failed.
  ASSERT_TRUE(n && keys) << (n ? keys.error().display() : n.error().display());
  EXPECT_LT(n->layers[2].glyphs.size(), 12u);
  // Two keys for each body still in the ring, so dropped bodies get no keys.
  EXPECT_EQ(keys->size(), 2 * n->layers[2].glyphs.size());
}

TEST(Ascensional, CombinationKeys) {
  const auto chart = quorin_model::sample_chart();
  auto keys = combinaciones_ascensionales(chart);
  auto m = render_ascensional(chart);
  ASSERT_TRUE(keys && m);
  const auto& glyphs = m->layers[2].glyphs;
  ASSERT_EQ(keys->size(), 2 * glyphs.size());
  static const char* kSigns[] = {"aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
                                 "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
  for (std::size_t j = 0; j < glyphs.size(); ++j) {
    // The sign index comes from the glyph's longitude: 95° gives 3, which is cancer.
    const auto sign = static_cast<std::size_t>(glyphs[j].lon / 30.0f) % 12;
    // Even entries pair the body with its sign, and odd entries pair it with its house.
    EXPECT_EQ((*keys)[2 * j], quorin_corpus::CombinacionId::planeta_signo(glyphs[j].key, kSigns[sign]));
    EXPECT_EQ((*keys)[2 * j + 1],
              quorin_corpus::CombinacionId(quorin_corpus::CombinacionId::PlanetaCasa{glyphs[j].key, *glyphs[j].house}));
  }
  // The first key belongs to the sun, so the sun's glyph comes first.
  EXPECT_EQ((*keys)[0].display().find("sun·"), 0u);

  auto bad = chart;
  // 300 does not fit in an unsigned byte, and the error text carries the value.
  bad.birth_data.month = 300;
  auto e = combinaciones_ascensionales(bad);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().display(), "quorin-engine: mes fuera de u8: 300");
}

}  // namespace quorin_engine
