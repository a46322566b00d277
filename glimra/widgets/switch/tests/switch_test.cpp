/*
 * Checks switch_view: the position sets the knob's left inset, the mixed track colour and the
 * pressed state. It also checks the track's gloss and the knob's highlight, and that empty
 * rectangles paint nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "glimra_compositor/paint_probe.hpp"
#include "glimra_widget_switch/switch.hpp"
#include "scene2d/scene.hpp"

namespace {

using namespace glimra_widget_switch;
using glimra_compositor::PaintProbe;
using glimra_compositor::ViewNode;

// Off is opaque black and on is (1, 0.5, 0, 0.5), so the mixed track gives r = t, g = 0.5t and a =
// 1 − 0.5t.
const SwitchPalette kPal{{0, 0, 0, 1}, {1, 0.5f, 0, 0.5f}, {1, 1, 1, 1}};

TEST(Switch, PositionDrivesKnobColourAndPressedState) {
  struct Case {
    float pos;
    float left;
    float t;
    bool pressed;
  };
  // left = 2 + 18t, so 0.25 gives 6.5 and 0.49 gives 10.82; -3 and 7 clamp to 2 and 20, NaN counts
  // as off, and pressed starts at exactly 0.5.
  for (const Case& c : {Case{0.25f, 6.5f, 0.25f, false}, Case{0.5f, 11, 0.5f, true}, Case{0.49f, 10.82f, 0.49f, false},
                        Case{-3, 2, 0, false}, Case{7, 20, 1, true}, Case{std::nanf(""), 2, 0, false}}) {
    auto v = switch_view<std::string>(c.pos, "toggle", kPal);
    const ViewNode& track = v.node();
    EXPECT_EQ(track.style.size.width.value, 40);
    EXPECT_EQ(track.style.size.height.value, 22);
    EXPECT_EQ(track.radius, 11);
    ASSERT_TRUE(track.background);
    EXPECT_FLOAT_EQ(track.background->r, c.t) << c.pos;
    EXPECT_FLOAT_EQ(track.background->g, 0.5f * c.t);
    EXPECT_FLOAT_EQ(track.background->a, 1 - 0.5f * c.t);
    EXPECT_EQ(track.on_click.get<std::string>(), "toggle");
    EXPECT_EQ(track.semantics->role, glimra_compositor::semantics::Role::Button);
    EXPECT_EQ(track.semantics->pressed, c.pressed) << c.pos;
    ASSERT_EQ(track.children.size(), 1u);
    const ViewNode& knob = track.children[0];
    EXPECT_EQ(knob.style.position, glimra_layout::Position::Absolute);
    EXPECT_NEAR(knob.style.inset.left.value, c.left, 1e-4) << c.pos;
    EXPECT_EQ(knob.style.inset.top.value, 2);
    EXPECT_EQ(knob.style.inset.right.kind, glimra_layout::Dimension::Kind::Auto);
    EXPECT_EQ(knob.radius, 9);
  }
}

TEST(Switch, GlossAndHighlight) {
  auto v = switch_view<std::string>(1, "t", kPal);
  // The probe runs the paint closure on the rectangle {10, 20, 40, 22}, so the gloss runs from y
  // 20 to 20 + 22 / 2 = 31.
  const PaintProbe gloss(v.node().paint, {10, 20, 40, 22});
  ASSERT_EQ(gloss.items.size(), 1u);
  EXPECT_EQ(gloss.items[0].brush.kind, scene2d::BrushKind::Linear);
  EXPECT_DOUBLE_EQ(gloss.items[0].brush.p0.y, 20);
  EXPECT_DOUBLE_EQ(gloss.items[0].brush.p1.y, 31);
  ASSERT_EQ(gloss.items[0].brush.stops.size(), 2u);
  EXPECT_FLOAT_EQ(gloss.items[0].brush.stops[0].color.a, 28.0f / 255);
  EXPECT_FLOAT_EQ(gloss.items[0].brush.stops[1].color.a, 0);

  // The knob's highlight is a solid brush at alpha 70/255.
  const PaintProbe hl(v.node().children[0].paint, {0, 0, 18, 18});
  ASSERT_EQ(hl.items.size(), 1u);
  EXPECT_EQ(hl.items[0].brush.kind, scene2d::BrushKind::Solid);
  EXPECT_FLOAT_EQ(hl.items[0].brush.color.a, 70.0f / 255);

  // Empty rectangles draw nothing.
  EXPECT_TRUE(PaintProbe(v.node().paint, {0, 0, 0, 22}).items.empty());
  // A negative height counts as empty too.
  EXPECT_TRUE(PaintProbe(v.node().children[0].paint, {0, 0, 18, -1}).items.empty());
}

}  // namespace
