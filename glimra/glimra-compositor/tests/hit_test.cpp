/*
 * Exercises hit testing: point queries by predicate, cursor and focus lookup, scroll-chain
 * collection and consumption, rest clamping and tab order. Laid mounts a tree, lays it out in a
 * 400 × 300 viewport and keeps nodes and layout together for the queries. Expected results are
 * mounted indices in tree order, root at 0. Chain builds a two-level scroll tree whose handlers
 * record what they were offered.
 */
#include "glimra_compositor/hit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glimra_compositor/measure.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;
using glimra_compositor::hit::clamp_rest;
using glimra_compositor::hit::consume_scroll_chain;
using glimra_compositor::hit::focus_order;
using glimra_compositor::hit::hit_test_cursor;
using glimra_compositor::hit::hit_test_focusable;
using glimra_compositor::hit::hit_test_pred;
using glimra_compositor::hit::hit_test_scroll_chain;
using glimra_compositor::hit::next_focus;
using glimra_compositor::hit::Pred;

// A box placed at (x, y) inside its parent.
V at(float x, float y, float w, float h) {
  // Absolute positioning with left and top insets fixes the box at (x, y) in its parent,
  // independent of siblings.
  V v = boxed(w, h);
  v.style().position = glimra_layout::Position::Absolute;
  v.style().inset.left = px(x);
  v.style().inset.top = px(y);
  return v;
}

V clickable(V v, std::string m) { return std::move(v).on_click(std::move(m)); }

struct Laid {
  LayoutTree tree;
  Mounted mounted;
  glimra_layout::ComputedLayout layout;
  explicit Laid(V root) {
    mounted = mount(tree, std::move(root).into_node());
    layout = *tree.compute_with_measure_reciclando(mounted.root, 400, 300, medidor_de(mounted, nullptr));
  }
  std::optional<std::size_t> click(float x, float y) const {
    // Only nodes matching Pred::Click count; the answer is a mounted index or nothing.
    return hit_test_pred(mounted.nodes, layout, x, y, Pred::Click);
  }
};

TEST(HitTest, LaterSiblingAndChildWinEdgesAreHalfOpen) {
  // Index 1 and 2 overlap on [50, 60); 3 is a child of 2.
  V root = at(0, 0, 400, 300);
  root.child(clickable(at(0, 0, 60, 60), "a"));
  V b = clickable(at(50, 0, 60, 60), "b");
  b.child(clickable(at(10, 10, 10, 10), "c"));
  root.child(std::move(b));
  Laid l(std::move(root));
  struct Case {
    float x, y;
    std::optional<std::size_t> want;
  };
  // (55, 30) lies in both a [0, 60) and b [50, 110), and the later b wins; (65, 15) falls in c, at
  // b's origin plus (10, 10), i.e. [60, 70) × [10, 20).
  for (const Case& c : {Case{55, 30, 2}, Case{10, 30, 1}, Case{65, 15, 3},  // child inside parent
                        Case{0, 0, 1}, Case{59.99f, 59.99f, 2},             // left/top edges inside
                        Case{110, 30, std::nullopt}, Case{40, 60, std::nullopt}, Case{-0.01f, 0, std::nullopt}}) {
    EXPECT_EQ(l.click(c.x, c.y), c.want) << c.x << "," << c.y;
  }
}

TEST(HitTest, OverLayerMatchBeatsALaterNodeOutside) {
  V root = at(0, 0, 400, 300);
  V over = clickable(at(0, 0, 100, 100), "over");
  over.over_layer() = true;
  over.child(at(0, 0, 10, 10));  // inside the region, without a handler
  root.child(std::move(over));
  root.child(clickable(at(0, 0, 100, 100), "later"));
  Laid l(std::move(root));
  // Indices: over 1, its child 2, later 3; the over layer wins although node 3 covers the point
  // and comes after it.
  EXPECT_EQ(l.click(50, 50), 1u);
  // The child at index 2 has no click handler, so the hit goes to the enclosing over layer.
  EXPECT_EQ(l.click(5, 5), 1u);
}

TEST(HitTest, OnlyAClippingParentHidesOverflow) {
  for (bool clip : {false, true}) {
    V root = at(0, 0, 400, 300);
    V parent = at(0, 0, 50, 50);
    parent.clip() = clip;
    parent.child(clickable(at(40, 40, 40, 40), "child"));  // overflows to (80, 80)
    root.child(std::move(parent));
    root.child(clickable(at(200, 200, 10, 10), "after"));  // visited after the clipped subtree
    Laid l(std::move(root));
    // The child spans (40, 40)–(80, 80); (70, 70) is outside the 50 × 50 parent, so it hits only
    // without clipping.
    EXPECT_EQ(l.click(70, 70), clip ? std::nullopt : std::optional<std::size_t>(2)) << clip;
    EXPECT_EQ(l.click(45, 45), 2u);
    // The clipped subtree is skipped, and the node after it is still reached.
    EXPECT_EQ(l.click(205, 205), 3u);
  }
}

TEST(HitTest, TransformsMapThePointAndDegenerateOnesHideTheSubtree) {
  // Rotated by 90° about its centre (50, 50): the 100 × 20 bar at y 40..60 stands upright.
  V root = at(0, 0, 400, 300);
  V bar = clickable(at(0, 40, 100, 20), "bar");
  bar.rare().transform = scene2d::Affine::rotate(M_PI / 2);
  root.child(std::move(bar));
  V flat = clickable(at(200, 0, 100, 100), "flat");
  flat.rare().transform = scene2d::Affine::scale_non_uniform(1, 1e-12);
  flat.child(clickable(at(0, 0, 100, 100), "inside flat"));
  root.child(std::move(flat));
  Laid l(std::move(root));
  // After the quarter turn the bar covers x 40..60, y 0..100, so (50, 10) hits it.
  EXPECT_EQ(l.click(50, 10), 1u);             // painted there after the rotation
  EXPECT_EQ(l.click(10, 50), std::nullopt);   // laid out there, painted elsewhere
  // A y scale of 1e-12 is degenerate, so the whole subtree at indices 2 and 3 is hidden.
  EXPECT_EQ(l.click(250, 50), std::nullopt);  // neither the flattened node nor its child
}

TEST(HitTest, NodesWithoutTheAttributeAreNotMatchedCursorAndFocusTakeTheWinner) {
  V root = at(0, 0, 400, 300);
  V outer = at(0, 0, 100, 100).cursor(CursorShape::Pointer);
  outer.rare().focus_id = 7;
  outer.child(at(0, 0, 50, 50).cursor(CursorShape::Text));
  root.child(std::move(outer));
  Laid l(std::move(root));
  const auto& t = l.mounted.nodes;
  // Both nodes have a cursor; the inner one wins where they overlap, the outer one elsewhere.
  EXPECT_EQ(hit_test_cursor(t, l.layout, 10, 10), CursorShape::Text);
  EXPECT_EQ(hit_test_cursor(t, l.layout, 80, 80), CursorShape::Pointer);
  EXPECT_EQ(hit_test_cursor(t, l.layout, 300, 80), std::nullopt);
  // The inner box has no focus id, so the query reaches the outer node's 7.
  EXPECT_EQ(hit_test_focusable(t, l.layout, 10, 10), 7u);
  // No node has a click handler, so nothing matches.
  EXPECT_EQ(l.click(10, 10), std::nullopt);
}

// A chain of an inner take handler and an outer plain handler, recording what each was offered.
struct Chain {
  std::vector<std::pair<float, float>> inner_got, outer_got;
  // What the inner take handler hands back as unconsumed, set per case before build.
  std::array<float, 2> rest{0, 0};
  bool outer_answers = true;
  Laid build() {
    V outer = at(0, 0, 200, 200);
    outer.rare().on_scroll = make_shared_fn<MsgBox(float, float)>([this](float dx, float dy) {
      outer_got.emplace_back(dx, dy);
      return outer_answers ? MsgBox::of<Msg>("outer") : MsgBox{};
    });
    V inner = at(0, 0, 100, 100);
    inner.rare().on_scroll_take =
        make_shared_fn<std::pair<MsgBox, std::array<float, 2>>(float, float)>([this](float dx, float dy) {
          inner_got.emplace_back(dx, dy);
          return std::pair{MsgBox::of<Msg>("inner"), rest};
        });
    outer.child(std::move(inner));
    V root = at(0, 0, 400, 300);
    root.child(std::move(outer));
    return Laid(std::move(root));
  }
};

TEST(ScrollChain, InnermostFirstAndRestsAreClampedToTheOffer) {
  struct Case {
    std::array<float, 2> rest;
    std::optional<std::pair<float, float>> outer;  // none: the outer handler is not called
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c :
       {Case{{0, 0}, std::nullopt}, Case{{9, -9}, std::pair{3.0f, -4.0f}}, Case{{1, -1}, std::pair{1.0f, -1.0f}},
        Case{{-2, 0.5f}, std::pair{0.0f, 0.0f}}, Case{{nan, -2}, std::pair{0.0f, -2.0f}}}) {
    Chain ch;
    ch.rest = c.rest;
    Laid l = ch.build();
    auto chain = hit_test_scroll_chain(l.mounted.nodes, l.layout, 50, 50);
    // Innermost first: inner 2, then outer 1.
    ASSERT_EQ(chain, (std::vector<std::size_t>{2, 1}));
    auto msgs = consume_scroll_chain(l.mounted.nodes, chain, 3, -4);
    ASSERT_EQ(ch.inner_got.size(), 1u);
    EXPECT_EQ(ch.inner_got[0], (std::pair{3.0f, -4.0f}));
    // A clamped rest of (0, 0) leaves nothing to pass on, so the outer handler is never called.
    if (c.outer && (c.outer->first != 0 || c.outer->second != 0)) {
      ASSERT_EQ(ch.outer_got.size(), 1u) << c.rest[0];
      EXPECT_EQ(ch.outer_got[0], *c.outer);
      EXPECT_EQ(msgs.size(), 2u);
    } else {
      EXPECT_TRUE(ch.outer_got.empty()) << c.rest[0];  // (0, 0) left: the chain stops
      EXPECT_EQ(msgs.size(), 1u);
    }
  }
}

TEST(ScrollChain, PlainHandlerMessageStopsTinyAndNonFiniteDeltasGiveNothing) {
  Chain ch;
  ch.rest = {5, 5};
  Laid l = ch.build();
  auto chain = hit_test_scroll_chain(l.mounted.nodes, l.layout, 50, 50);
  // Deltas this small are dropped before any handler runs, and so are infinite and NaN ones.
  EXPECT_TRUE(consume_scroll_chain(l.mounted.nodes, chain, 0.00005f, -0.00005f).empty());
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(consume_scroll_chain(l.mounted.nodes, chain, inf, std::nanf("")).empty());
  EXPECT_TRUE(ch.inner_got.empty());
  // Outer alone (outside the inner box): its message ends the chain; without one, nothing.
  auto outer_only = hit_test_scroll_chain(l.mounted.nodes, l.layout, 150, 150);
  ASSERT_EQ(outer_only, (std::vector<std::size_t>{1}));
  // The outer handler's message is the only result; with outer_answers off it gives none and the
  // result is empty.
  EXPECT_EQ(consume_scroll_chain(l.mounted.nodes, outer_only, 0, 2).size(), 1u);
  ch.outer_answers = false;
  EXPECT_TRUE(consume_scroll_chain(l.mounted.nodes, outer_only, 0, 2).empty());
}

TEST(ScrollChain, ClampRest) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float rest, offer, want;
  };
  for (const Case& c :
       {Case{2, 5, 2}, Case{9, 5, 5}, Case{-1, 5, 0}, Case{-2, -5, -2}, Case{-9, -5, -5}, Case{1, -5, 0},
        Case{nan, 5, 0}, Case{nan, -5, 0}, Case{inf, 5, 5}, Case{3, nan, 0}, Case{0, 0, 0}}) {
    EXPECT_EQ(clamp_rest(c.rest, c.offer), c.want) << c.rest << " " << c.offer;
  }
}

TEST(Focus, OrderIsTreeOrderAndTabWraps) {
  V root = at(0, 0, 400, 300);
  for (std::uint64_t k : {10u, 20u, 30u}) {
    V v = at(0, 0, 10, 10);
    v.rare().focus_id = k;
    root.child(std::move(v));
  }
  Laid l(std::move(root));
  const auto order = focus_order(l.mounted.nodes, l.layout);
  // Focus order is tree order of the nodes with a focus id.
  EXPECT_EQ(order, (std::vector<std::uint64_t>{10, 20, 30}));
  struct Case {
    std::optional<std::uint64_t> current;
    bool back;
    std::optional<std::uint64_t> want;
  };
  for (const Case& c :
       {Case{std::nullopt, false, 10}, Case{std::nullopt, true, 30}, Case{30, false, 10}, Case{10, true, 30},
        Case{20, false, 30}, Case{20, true, 10}, Case{99, false, 10}, Case{99, true, 30}}) {
    EXPECT_EQ(next_focus(order, c.current, c.back), c.want);
  }
  // An empty order has nothing to focus.
  EXPECT_EQ(next_focus({}, 10, false), std::nullopt);
  EXPECT_EQ(next_focus({5, 6, 5}, 5, false), 6u);  // a repeated key moves from its first place
}

}  // namespace
