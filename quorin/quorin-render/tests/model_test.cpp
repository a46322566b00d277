/*
 * Checks the starting values of a default RenderModel, the fixed numeric tags of its variants and
 * enums, and that clone produces a deep copy.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"

namespace quorin_render {

TEST(RenderModel, FreshModelAndTags) {
  const RenderModel m;
  EXPECT_EQ(m.harmonic, 1u);
  EXPECT_TRUE(m.overlays.empty() && m.aspect_summary.empty() && m.uranian_groups.empty() && m.rq_triggers.empty() &&
              m.harmonic_spectrum.empty());
  // The tag is the alternative's index; a default Geometry holds index 0.
  EXPECT_EQ(Geometry{}.tag(), 0);
  EXPECT_EQ(Geometry{Geometry::Points{}}.tag(), 3);
  EXPECT_EQ(static_cast<int>(LayerKind::OuterBodies), 7);
  EXPECT_EQ(static_cast<int>(RqDirection::Converse), 1);
  EXPECT_EQ(draw::DrawCommand{draw::DrawCommand::RadialGradient{}}.tag(), 5);
  EXPECT_EQ(draw::svg_word(draw::TextAnchor::Middle), "middle");
}

TEST(RenderModel, CloneSharesNothing) {
  const RenderModel source = fixture::full_chart();
  RenderModel copy = source.clone();
  EXPECT_EQ(copy, source);
  // The edits reach nested vectors, a variant payload and a string, so any sharing would show up
  // as a change in source.
  copy.layers[2].glyphs[0].lon = 1.0f;
  copy.layers[2].geometry.get_if<Geometry::Points>()->points[0].display_name = "changed";
  copy.layers.pop_back();
  copy.label += "!";
  // A fresh fixture is the reference for the source's unchanged state.
  EXPECT_EQ(source, fixture::full_chart());
  EXPECT_NE(copy, source);
}

}  // namespace quorin_render
