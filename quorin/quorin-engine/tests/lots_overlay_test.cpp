/*
 * Checks build_lots_overlay on a computed natal chart. On success it appends one lots ring of
 * seven glyphs and returns the count that overlay_title uses. Each glyph's longitude and house are
 * those of quorin_astrology::lots::all_lots, with the longitude converted to degrees. On failure
 * it returns the error and leaves the render model exactly as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bridge.hpp"
#include "engine_fixture.hpp"
#include "lots_overlay.hpp"
#include "quorin_astrology/lots.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine {

using quorin_core::RAD_TO_DEG;

using quorin_render::LayerKind;
using quorin_render::RenderModel;
using quorin_sky::Body;

TEST(LotsOverlay, SevenGlyphsOnTheLotsRing) {
  const auto natal = bridge::compute::compute_natal_chart(quorin_model::sample_chart(), 0);
  ASSERT_TRUE(natal.has_value()) << natal.error().display();
  RenderModel model;
  // Two placeholder layers show that the lots layer is appended after the existing ones rather
  // than replacing them.
  model.layers.resize(2);
  const auto n = bridge::overlays::build_lots_overlay(*natal->second, model);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 7u);
  ASSERT_EQ(model.layers.size(), 3u);
  const auto& layer = model.layers.back();
  EXPECT_EQ(layer.name, "lots");
  EXPECT_EQ(layer.radius, 0.54f);
  EXPECT_EQ(layer.order, 13u);
  EXPECT_EQ(layer.kind, LayerKind::Lots);
  EXPECT_NE(layer.geometry.get_if<quorin_render::Geometry::Ring>(), nullptr);

  const char* keys[] = {"lot:Fo", "lot:Sp", "lot:Er", "lot:Ne", "lot:Co", "lot:Vi", "lot:Ne"};
  const char* labels[] = {"Fortune", "Spirit", "Eros", "Necessity", "Courage", "Victory", "Nemesis"};
  const auto lots = quorin_astrology::lots::all_lots(*natal->second);
  ASSERT_TRUE(lots.has_value());
  ASSERT_EQ(layer.glyphs.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const auto& g = layer.glyphs[i];
    EXPECT_EQ(g.key, keys[i]);
    EXPECT_EQ(g.label, labels[i]);
    EXPECT_FALSE(g.dignity.has_value());
    EXPECT_FALSE(g.retrograde);
    // The glyph longitude is the lot's radian longitude converted to degrees and narrowed to
    // float, the same way, so exact equality holds.
    EXPECT_EQ(g.lon, static_cast<float>((*lots)[i].longitude * RAD_TO_DEG));
    EXPECT_EQ(g.house, (*lots)[i].house);
  }
  EXPECT_EQ(bridge::overlays::overlay_title(quorin_engine::PipelineRequest::Lots{}, *n), "Lots · 7");
}

TEST(LotsOverlay, MissingSaturnFailsAndLeavesTheModelAlone) {
  const auto natal = bridge::compute::compute_natal_chart(quorin_model::sample_chart(), 0);
  ASSERT_TRUE(natal.has_value());
  auto chart = *natal->second;
  // Removing Saturn makes all_lots fail, because a lot needs it.
  std::erase_if(chart.placements, [](const auto& p) { return p.body == Body::Saturn; });
  RenderModel model;
  model.label = "x";
  // A copy taken before the call proves that the failed build wrote nothing, not even a partial
  // layer.
  const RenderModel before = model;
  const auto n = bridge::overlays::build_lots_overlay(chart, model);
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().display(),
            "quorin-engine: all_lots: BodyUnavailable(\"Saturn required by Lot is not in chart\")");
  EXPECT_EQ(model, before);
}

}  // namespace quorin_engine
