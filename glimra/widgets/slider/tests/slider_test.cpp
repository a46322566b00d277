/*
 * Checks the slider through a 0..360 "Rotation" view: drag messages, the node structure with its
 * value text and fill width, format_value, the value helpers and fill painting. The helpers reach
 * into the built node tree. painted runs paint_fill on a fresh scene and decodes the items it
 * recorded, so each test can inspect brushes.
 */
#include "glimra_widget_slider/slider.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace glimra_widget_slider;
using glimra_compositor::MsgBox;
using glimra_compositor::ViewNode;
using glimra_layout::Dimension;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Its message maps the drag's value change to itself, so the payload is the change.
View<float> rotation(float value, SliderPalette p = SliderPalette::defaults()) {
  return slider_view<float>("Rotation", value, 0, 360, p, [](float d) { return d; });
}
// The track is the first child of the root's second child.
const ViewNode& track_of(const View<float>& v) { return v.node().children.at(1).children.at(0); }

// An empty box becomes nullopt, so a step that sends nothing compares equal to nullopt.
std::optional<float> msg(const MsgBox& b) {
  if (!b) return std::nullopt;
  return b.get<float>();
}

TEST(Slider, DragPayloadIsTheChangeSinceTheDragBegan) {
  const View<float> v = rotation(100);
  // The callback keeps its running sum between calls, so the order of the calls below matters.
  const auto& drag = *track_of(v).rare->on_drag;
  // 10 px × 360 / 120 px = 30.
  EXPECT_EQ(msg(drag(false, 10, 3)), 30.0f);
  EXPECT_EQ(msg(drag(true, 0, 0)), std::nullopt);
  // The next drag starts again from 0.
  EXPECT_EQ(msg(drag(false, 4, 0)), 12.0f);
  // 4 px then 6 px makes 10 px since the reset, which is 30.
  EXPECT_EQ(msg(drag(false, 6, 0)), 30.0f);
  // After 10 px, -20 px leaves -10 px, which gives -30.
  EXPECT_EQ(msg(drag(false, -20, 0)), -30.0f);  // not clamped to the range
}

TEST(Slider, StructureShowsTheUnclampedValueAndAClampedFill) {
  // The fill width is clamped to 0..100 percent, while both texts show the raw value, so -40 and
  // 500 print as given.
  for (auto [value, pct] :
       {std::pair{0.0f, 0.0f}, {360.0f, 100.0f}, {90.0f, 25.0f}, {-40.0f, 0.0f}, {500.0f, 100.0f}}) {
    const View<float> v = rotation(value);
    const ViewNode& fill = track_of(v).children.at(0);
    EXPECT_EQ(fill.style.size.width, Dimension::percent(pct)) << value;
    EXPECT_EQ(*v.node().semantics->value, format_value(value));
    EXPECT_EQ(v.node().children.at(2).children.at(0).text->text, format_value(value));
  }
  const View<float> v = rotation(90);
  EXPECT_EQ(*v.node().semantics->label, "Rotation");
  EXPECT_EQ(track_of(v).style.size.width, Dimension::length(120));
  EXPECT_EQ(track_of(v).children[0].background, SliderPalette::defaults().fill);

  SliderPalette g = SliderPalette::defaults();
  g.fill_gradient = std::array<Color, 4>{};
  // With a gradient the fill has no background colour; paint_fill draws it instead.
  EXPECT_FALSE(track_of(rotation(90, g)).children[0].background.has_value());
}

TEST(Slider, FormatValue) {
  struct Case {
    float v;
    const char* want;
  };
  for (const Case& c :
       {Case{9.999f, "+10.00"}, Case{10.0f, "10.0"}, Case{-1000.0f, "-1000"}, Case{1234.6f, "1235"},
        Case{42.56f, "42.6"}, Case{0.5f, "+0.50"}, Case{-3.25f, "-3.25"}, Case{0.0f, "+0.00"}, Case{kNaN, "NaN"}}) {
    EXPECT_EQ(format_value(c.v), c.want) << c.v;
  }
}

TEST(Slider, ValueHelpers) {
  // The bounds are reversed: 5 + 2 × 3 = 11, clamped to 10.
  EXPECT_EQ(step_value(5, 10, 0, 2, 3), 10);
  EXPECT_EQ(step_value(5, 0, 10, 2, -4), 0);
  EXPECT_EQ(step_value(5, 0, 10, 2, 1), 7);
  EXPECT_EQ(step_value(5, kNaN, 10, 2, 1), 5);
  EXPECT_EQ(step_value(5, kNaN, kNaN, 2, 1), 5);
  EXPECT_EQ(value_at_x(60, 120, 0, 360), 180);
  // Zero width: 0.5 / kEps clamps to 1, which is 360.
  EXPECT_EQ(value_at_x(0.5f, 0, 0, 360), 360);
  EXPECT_EQ(value_at_x(-5, 120, 0, 360), 0);
  EXPECT_EQ(valor_de_gesto(30, 30, 120, 0, 360), 180);
}

// Decoded items point into their scene, which therefore lives beside them.
struct Painted {
  scene2d::Scene scene;
  std::vector<scene2d::DrawItem> items;
  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  const scene2d::DrawItem& operator[](std::size_t i) const { return items.at(i); }
};
// Returned on the heap so the items keep pointing into a scene that does not move.
std::unique_ptr<Painted> painted(glimra_layout::LayoutRect r, double radius, float t,
                                 std::optional<std::array<Color, 4>> g) {
  auto p = std::make_unique<Painted>();
  detail::paint_fill(p->scene, r, radius, t, g);
  scene2d::Decoder d(p->scene.encoding());
  while (auto it = d.next()) p->items.push_back(*it);
  return p;
}

TEST(Slider, FillPainting) {
  // Zero width draws nothing.
  EXPECT_TRUE(painted({10, 0, 0, 12}, 5, 0, {})->empty());
  const auto solid_p = painted({10, 0, 60, 12}, 5, 0.5f, {});
  const Painted& solid = *solid_p;
  ASSERT_EQ(solid.size(), 1u);  // the gloss over the background
  EXPECT_EQ(solid[0].brush.kind, scene2d::BrushKind::Linear);
  EXPECT_FLOAT_EQ(solid[0].brush.stops[0].color.a, 40.0f / 255);
  // The gloss ends at half of the 12 px height.
  EXPECT_DOUBLE_EQ(solid[0].brush.p1.y, 6);

  const auto grad_p = painted({10, 0, 60, 12}, 5, 0.5f, std::array<Color, 4>{});
  const Painted& grad = *grad_p;
  ASSERT_EQ(grad.size(), 2u);
  EXPECT_DOUBLE_EQ(grad[0].brush.p1.x, 130);  // the whole track: 10 + 60 / 0.5
  EXPECT_EQ(grad[0].brush.stops.size(), 4u);
  // The gloss over a gradient is fainter than the one drawn without it (40).
  EXPECT_FLOAT_EQ(grad[1].brush.stops[0].color.a, 34.0f / 255);
}

}  // namespace
