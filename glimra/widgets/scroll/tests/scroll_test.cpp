/*
 * Tests build scrollers whose message is the pixel delta itself, then read the node tree directly:
 * the content is the first child, the bar's track the second, and the thumb sits inside the track.
 * Handlers stored on nodes are called by hand to check wheel splitting, track paging and thumb
 * drags. The cell types are checked for what they store and what they report.
 */
#include "glimra_widget_scroll/scroll.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_text/font_source.hpp"

namespace {

using namespace glimra_widget_scroll;
using glimra_compositor::MsgBox;
using glimra_compositor::ViewNode;
using V = View<float>;  // the message is the pixel delta itself

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

V content(float h) {
  V v;
  v.style().size.height = glimra_layout::Dimension::length(h);
  return v;
}

// The identity message makes each emitted message equal to the content-pixel delta.
V scrolled(float offset, float content_h, float viewport, ScrollPalette p = ScrollPalette::defaults()) {
  return scroll_y<float>(offset, content_h, viewport, content(content_h), p, [](float d) { return d; });
}

// The bar exists only when the content overflows; with fitting content the node has one child and
// at(1) throws.
const ViewNode& track_of(const V& v) {
  EXPECT_EQ(v.node().children.size(), 2u);
  return v.node().children.at(1);
}

// An empty box means the handler produced no message.
std::optional<float> msg(const MsgBox& b) {
  if (!b) return std::nullopt;
  return b.get<float>();
}

struct Wheel {
  std::optional<float> msg;
  float rest_x, rest_y;
};
// This dereferences rare, so the node must carry a scroll handler; rest holds the unused delta for
// each axis.
Wheel wheel(const ViewNode& n, float dx, float dy) {
  auto [m, rest] = (*n.rare->on_scroll_take)(dx, dy);
  return {msg(m), rest[0], rest[1]};
}

TEST(ScrollGeometry, ThumbAndClamp) {
  struct Case {
    float offset, content, viewport;
    ThumbGeometry want;
  };
  // Here the thumb is 200·200/1000 = 40, the travel 160 and the scale 800/160 = 5, and offsets
  // past either end clamp. With content 100000 the 0.4 px thumb rises to 28, leaving a travel of
  // 172. A viewport of 20 caps the minimum thumb at 20, so travel and scale are both 0.
  for (const Case& c :
       {Case{0, 1000, 200, {40, 0, 5}}, Case{800, 1000, 200, {40, 160, 5}}, Case{2000, 1000, 200, {40, 160, 5}},
        Case{-50, 1000, 200, {40, 0, 5}}, Case{0, 100000, 200, {28, 0, 99800.0f / 172}}, Case{0, 1000, 20, {20, 0, 0}},
        Case{0, 100, 200, {200, 0, 0}}, Case{0, 0, 200, {200, 0, 0}}, Case{0, -5, 200, {200, 0, 0}}}) {
    const ThumbGeometry g = thumb_geometry(c.offset, c.content, c.viewport);
    EXPECT_FLOAT_EQ(g.length, c.want.length) << c.offset << " " << c.content << " " << c.viewport;
    EXPECT_FLOAT_EQ(g.position, c.want.position) << c.offset << " " << c.content << " " << c.viewport;
    EXPECT_FLOAT_EQ(g.scale, c.want.scale) << c.offset << " " << c.content << " " << c.viewport;
  }
  EXPECT_EQ(clamp_offset(-5, 1000, 200), 0);
  EXPECT_EQ(clamp_offset(900, 1000, 200), 800);
  EXPECT_EQ(clamp_offset(50, 100, 200), 0);
  // A NaN offset lands at the top.
  EXPECT_EQ(clamp_offset(kNaN, 1000, 200), 0);
}

TEST(ScrollView, WheelTakesWhatFitsAndPassesTheRestOutward) {
  const V v = scrolled(790, 1000, 200);
  // At 790 of 800 only 10 px of the 48 px line fit, and the horizontal 0.25 is untouched.
  Wheel w = wheel(v.node(), 0.25f, 1);
  EXPECT_EQ(w.msg, 10.0f);
  EXPECT_FLOAT_EQ(w.rest_x, 0.25f);
  EXPECT_NEAR(w.rest_y, 38.0f / 48, 1e-6);

  // Already at the top, scrolling up takes nothing.
  w = wheel(scrolled(0, 1000, 200).node(), 0, -1);
  EXPECT_EQ(w.msg, std::nullopt);
  EXPECT_FLOAT_EQ(w.rest_y, -1);

  // Content that fits: no bar, and the whole delta goes outward.
  const V fits = scrolled(0, 100, 200);
  EXPECT_EQ(fits.node().children.size(), 1u);
  w = wheel(fits.node(), 0, 2);
  EXPECT_EQ(w.msg, std::nullopt);
  EXPECT_FLOAT_EQ(w.rest_y, 2);
}

TEST(ScrollView, WheelWithAnUnusableLineLengthTakesNothing) {
  // Zero, negative and NaN line lengths all fail the line_px > 0 test in wheel_take.
  for (float line : {0.0f, -48.0f, kNaN}) {
    ScrollPalette p = ScrollPalette::defaults();
    p.line_px = line;
    const Wheel w = wheel(scrolled(100, 1000, 200, p).node(), 0, 1.5f);
    EXPECT_EQ(w.msg, std::nullopt) << line;
    EXPECT_FLOAT_EQ(w.rest_y, 1.5f) << line;
  }
}

TEST(ScrollView, BarStructureAndColours) {
  ScrollPalette p = ScrollPalette::defaults();
  p.thumb_opacity = 3;  // clamped to 1
  const V v = scrolled(800, 1000, 200, p);
  EXPECT_TRUE(v.node().clip);
  EXPECT_EQ(v.node().style.size.height, glimra_layout::Dimension::length(200));
  // The content is shifted up by the offset.
  EXPECT_EQ(v.node().children[0].style.inset.top, glimra_layout::Dimension::length(-800));
  const ViewNode& track = track_of(v);
  EXPECT_EQ(*track.semantics->label, "Barra de desplazamiento");
  const ViewNode& thumb = track.children.at(0);
  // Offset 800 is the end of the range, so the thumb sits at the end of its 160 px travel.
  EXPECT_EQ(thumb.style.inset.top, glimra_layout::Dimension::length(160));
  EXPECT_EQ(thumb.style.size.height, glimra_layout::Dimension::length(40));
  EXPECT_EQ(thumb.radius, 5);
  EXPECT_EQ(thumb.background, p.thumb);
  EXPECT_EQ(thumb.hover_fill, p.thumb_hover);

  // At rest the thumb's alpha is scaled by thumb_opacity, which is 0.55 by default. With opacity
  // clamped to 1 above, the background equals p.thumb.
  const Color rest = track_of(scrolled(0, 1000, 200)).children.at(0).background.value();
  EXPECT_FLOAT_EQ(rest.a, 0.55f);
}

TEST(ScrollView, TrackClicksPageAndThumbDragsScale) {
  const V v = scrolled(50, 1000, 200);  // thumb at 10..50
  const ViewNode& track = track_of(v);
  auto click = [&](float y) { return msg((*track.rare->on_click_at)(5, y)); };
  // A click above the thumb pages up by 0.9 × 200 = 180, a click below pages down, and a click on
  // the thumb does nothing.
  EXPECT_EQ(click(5), -180.0f);
  EXPECT_EQ(click(60), 180.0f);
  EXPECT_EQ(click(30), std::nullopt);

  const auto& drag = *track.children.at(0).rare->on_drag;
  // A drag of 4 px along y times scale 5 gives 20; the x movement of 7 is ignored, and the
  // finishing call emits nothing.
  EXPECT_EQ(msg(drag(false, 7, 4)), 20.0f);
  EXPECT_EQ(msg(drag(true, 0, 0)), std::nullopt);

  // A viewport too short for the minimum thumb: the drag moves nothing.
  const V tiny = scrolled(0, 1000, 20);
  // Scale 0 still emits a message, carrying 0.
  EXPECT_EQ(msg((*track_of(tiny).children.at(0).rare->on_drag)(false, 0, 4)), 0.0f);
}

// Sideways: a node 200 wide over content 1000 wide takes the horizontal delta, passes the vertical
// one on, and gets a bar along its bottom whose clicks and drags follow the horizontal axis.
TEST(ScrollSideways, WheelBarClicksAndDragsAlongX) {
  V node;
  node.child(content(10));
  // The node is made a scroller in place, at offset 790 of 800 along x.
  scroll_sideways<float>(node, 790, 1000, 200, ScrollPalette::defaults(), [](float d) { return d; });
  EXPECT_EQ(node.node().style.position, glimra_layout::Position::Relative);
  const Wheel w = wheel(node.node(), 1, 2);  // want 48, room 10
  EXPECT_EQ(w.msg, 10.0f);
  EXPECT_NEAR(w.rest_x, 38.0f / 48.0f, 1e-6f);
  EXPECT_EQ(w.rest_y, 2.0f);
  // A purely vertical delta produces no message.
  EXPECT_EQ(wheel(node.node(), 0, -3).msg, std::nullopt);

  const ViewNode& track = track_of(node);
  // The bar runs along the bottom and is as wide as the viewport.
  EXPECT_EQ(track.style.inset.bottom, glimra_layout::Dimension::length(0));
  EXPECT_EQ(track.style.size.width, glimra_layout::Dimension::length(200));
  EXPECT_EQ(track.style.size.height, glimra_layout::Dimension::length(10));
  const ViewNode& thumb = track.children.at(0);
  EXPECT_EQ(thumb.style.inset.left, glimra_layout::Dimension::length(158));  // 790 / 800 of the travel 160
  EXPECT_EQ(thumb.style.size.width, glimra_layout::Dimension::length(40));
  EXPECT_EQ(msg((*track.rare->on_click_at)(5, 5)), -180.0f);      // left of the thumb
  EXPECT_EQ(msg((*thumb.rare->on_drag)(false, 4, 7)), 20.0f);     // the x movement, scaled
  EXPECT_EQ(msg((*thumb.rare->on_drag)(true, 0, 0)), std::nullopt);

  // Content that fits: no bar, and the whole horizontal delta passes on.
  V fits;
  fits.child(content(10));
  scroll_sideways<float>(fits, 0, 150, 200, ScrollPalette::defaults(), [](float d) { return d; });
  EXPECT_EQ(fits.node().children.size(), 1u);
  const Wheel none = wheel(fits.node(), 1, 0);
  EXPECT_EQ(none.msg, std::nullopt);
  EXPECT_EQ(none.rest_x, 1.0f);
}

// Lays the body out in a 300-high column of a 400-wide window and paints it.
void lay_out_and_paint(V body) {
  // The 300 px column height is the value the test later reads back from the cell.
  V column;
  column.style().size = {glimra_layout::Dimension::length(400), glimra_layout::Dimension::length(300)};
  column.style().flex_direction = glimra_layout::FlexDirection::Column;
  column.child(std::move(body));
  glimra_compositor::LayoutTree tree;
  glimra_compositor::Mounted m = glimra_compositor::mount(tree, std::move(column).into_node());
  // Layout is computed for the full 400 × 300 window, then every node from 0 to the end is
  // painted.
  auto layout = *tree.compute_with_measure_reciclando(m.root, 400, 300, glimra_compositor::medidor_de(m, nullptr));
  scene2d::Scene scene;
  glimra_text::Typesetter ts(std::make_unique<glimra_text::ScriptedFontSource>());
  glimra_compositor::paint_range(scene, m.nodes, layout, &ts, {}, {}, 0, m.nodes.size(), {});
}

TEST(ScrollBody, MeasuresItsHeightAndIgnoresTheOffsetUntilMeasured) {
  // A shared message function, which is the form cuerpo_scrolleable takes.
  auto on = std::make_shared<const std::function<float(float)>>([](float d) { return d; });
  const AltoVisible cell;
  // Before any layout the cell holds 0, so the clip gets height 0 and the offset 300 is not
  // applied.
  V first = cuerpo_scrolleable<float>(content(1000), 1000, {on, 300, 0, cell}, cell, ScrollPalette::defaults());
  const ViewNode& clip = first.node().children.at(0);
  EXPECT_EQ(clip.style.size.height, glimra_layout::Dimension::length(0));
  EXPECT_EQ(clip.children.at(0).style.inset.top, glimra_layout::Dimension::length(0));
  lay_out_and_paint(std::move(first));
  // Laying out and painting records the visible height in the cell.
  EXPECT_FLOAT_EQ(cell.px(), 300);

  // With a measured height, the negative offset clamps to 0 and a one-line wheel takes the full 48
  // px.
  V next = cuerpo_scrolleable<float>(content(1000), 1000, {on, -20, cell.px(), cell}, cell, ScrollPalette::defaults());
  EXPECT_EQ(next.node().children[0].children[0].style.inset.top, glimra_layout::Dimension::length(0));
  EXPECT_EQ(wheel(next.node().children[0], 0, 1).msg, 48.0f);

  // Without a message function nothing is produced and every delta passes on.
  V none = cuerpo_scrolleable<float>(content(1000), 1000, {nullptr, 0, 300, {}}, {}, ScrollPalette::defaults());
  const Wheel w = wheel(none.node().children[0], 0, 1);
  EXPECT_EQ(w.msg, std::nullopt);
  EXPECT_FLOAT_EQ(w.rest_y, 1);
}

TEST(ScrollMotion, PureFunctions) {
  // Decay 0.5 over 1 s halves the velocity, and the distance is 100·(0.5 − 1)/ln 0.5 ≈ 72.13.
  FlingStep f = fling_step(100, 1, 0.5f);
  EXPECT_FLOAT_EQ(f.velocity, 50);
  EXPECT_NEAR(f.distance, 72.13f, 0.01f);
  f = fling_step(100, 1, 1);
  EXPECT_FLOAT_EQ(f.velocity, 100);
  EXPECT_FLOAT_EQ(f.distance, 100);
  // A negative dt counts as 0, giving no decay and no distance.
  f = fling_step(100, -1, 0.5f);
  EXPECT_FLOAT_EQ(f.velocity, 100);
  EXPECT_FLOAT_EQ(f.distance, 0);

  // With k = 0.96 the value moves to 9.6, within half a pixel, so it snaps to 10; k outside 0..1
  // is clamped.
  EXPECT_EQ(approach(0, 10, 0.96f), 10);
  EXPECT_EQ(approach(0, 10, 0.5f), 5);
  EXPECT_EQ(approach(0, 10, 7), 10);
  EXPECT_EQ(approach(0, 10, -1), 0);
  EXPECT_EQ(pull_progress(5, 0), 0);
  EXPECT_EQ(pull_progress(5, 10), 0.5f);
  // Alpha stays full for 1.2 s of idle time, then fades linearly over 0.4 s: 1.4 is halfway and 2
  // is past the end.
  EXPECT_FLOAT_EQ(thumb_autohide_alpha(1.4f), 0.5f);
  EXPECT_EQ(thumb_autohide_alpha(2), 0);
  EXPECT_EQ(thumb_autohide_alpha(0), 1);
  // Equal bounds leave no range, which reads as fully collapsed.
  EXPECT_EQ(collapse_fraction(50, 100, 100), 1);
  EXPECT_EQ(collapse_fraction(25, 100, 50), 0.5f);

  // The header height stays defined for inverted or missing bounds.
  EXPECT_EQ(collapsed_height(30, 100, 40), 70);
  EXPECT_EQ(collapsed_height(90, 100, 40), 40);
  // With inverted bounds the result is capped at expanded.
  EXPECT_EQ(collapsed_height(0, 40, 100), 40);
  // std::max(90, NaN) returns its first argument, so a NaN floor is ignored.
  EXPECT_EQ(collapsed_height(10, 100, kNaN), 90);
}

TEST(ScrollCells, WriteStoresOnlyPositiveSizes) {
  const AltoVisible a;
  // Copies share storage, so writes through a show up through shared.
  const AltoVisible shared = a;
  for (auto [in, want] : {std::pair{12.5f, 12.5f}, {-3.0f, 0.0f}, {kNaN, 0.0f}}) {
    a.escribir(in);
    EXPECT_EQ(shared.px(), want);
  }
  const TamanoVisible t;
  // Each component is kept only when it is positive.
  t.escribir(10, -1);
  EXPECT_EQ(t.px(), (std::pair{10.0f, 0.0f}));
}

// A write that changes the size is reported once to whoever settles the frame; the same size again
// reports nothing.
TEST(ScrollCells, AChangedSizeIsReportedOnce) {
  const AltoVisible a;
  // Writing 0 into a fresh cell is no change.
  a.escribir(0);
  EXPECT_FALSE(a.take_moved());
  a.escribir(40);
  // The flag is shared between copies, so taking it through a copy also clears it for a.
  EXPECT_TRUE(AltoVisible(a).take_moved());
  EXPECT_FALSE(a.take_moved());
  a.escribir(40);
  EXPECT_FALSE(a.take_moved());
  const TamanoVisible t;
  t.escribir(10, 0);
  EXPECT_TRUE(t.take_moved());
  // A change in either component counts.
  t.escribir(10, 5);
  EXPECT_TRUE(t.take_moved());
  EXPECT_FALSE(t.take_moved());
}

}  // namespace
