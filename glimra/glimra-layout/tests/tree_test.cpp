/*
 * Tests of the layout tree through its public calls. Nodes are built bottom-up with leaf and node,
 * then computed into a ComputedLayout keyed by NodeId. The tests check absolute placement, pixel
 * rounding, storage reuse across frames, measure caching, hostile numbers, hidden nodes, error
 * text and stale ids. Several use the Fixture helper, whose ids list starts with the root. The
 * frame helper rebuilds a whole tree after clear and passes the previous layout back in, so its
 * storage can be reused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "support.hpp"

namespace {

using namespace layout_test;

// A lone leaf is both the root and the only entry. Its rect sits at the origin with its own 10 ×
// 10 size, not the 100 × 100 available space.
TEST(LayoutTree, RootWithoutChildrenGivesOneEntry) {
  LayoutTree tree;
  const NodeId root = *tree.leaf(sized(10, 10));
  const auto out = tree.compute(root, 100, 100);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->len(), 1u);
  EXPECT_EQ(*out->get(root), (LayoutRect{0, 0, 10, 10}));
}

TEST(LayoutTree, RectanglesAreAbsolute) {
  LayoutTree tree;
  Style child = sized(5, 5);
  child.position = Position::Absolute;
  child.inset.left = px(10);
  child.inset.top = px(20);
  const NodeId c = *tree.leaf(child);
  Style mid = sized(50, 50);
  mid.position = Position::Absolute;
  mid.inset.left = px(100);
  mid.inset.top = px(50);
  const NodeId m = *tree.node(mid, std::vector<NodeId>{c});
  const NodeId root = *tree.node(sized(300, 300), std::vector<NodeId>{m});
  const auto out = tree.compute(root, 300, 300);
  // Output rects are absolute, not relative to the parent: the child's 110, 70 is mid's 100, 50
  // plus the child's own insets 10, 20.
  EXPECT_EQ(*out->get(m), (LayoutRect{100, 50, 50, 50}));
  EXPECT_EQ(*out->get(c), (LayoutRect{110, 70, 5, 5}));
}

// Three equal growers in 100 px would have edges at 0, 33.33, 66.67 and 100. Rounding each edge
// rather than each width gives 0, 33, 67, 100, so the widths 33, 34, 33 fill the parent with no
// gap.
TEST(LayoutTree, EdgesAreRoundedWhereTheyMeet) {
  Fixture f;
  Style k;
  k.flex_grow = 1;
  Style root = sized(100, 10);
  root.padding.left = px(0.4f);  // shifts every edge off the pixel grid
  root.size.width = px(100.4f);
  f.build(root, {k, k, k});
  const auto out = f.run();
  float sum = 0, right = 0;
  // Each child's x is checked against the previous child's right edge. This catches a gap or
  // overlap that rounding each width on its own would leave.
  for (int i = 1; i <= 3; ++i) {
    const LayoutRect r = *out.get(f.ids[i]);
    EXPECT_EQ(r.width, std::round(r.width));
    EXPECT_EQ(r.x, std::round(r.x));
    if (i > 1) {
      EXPECT_EQ(r.x, right) << "gap or overlap before child " << i;
    }
    right = r.x + r.width;
    sum += r.width;
  }
  EXPECT_EQ(sum, 100);

  Fixture g;
  g.build(sized(100, 10), {k, k, k});
  const auto out2 = g.run();
  EXPECT_EQ(out2.get(g.ids[1])->width, 33);
  EXPECT_EQ(out2.get(g.ids[2])->width, 34);
  EXPECT_EQ(out2.get(g.ids[3])->width, 33);
}

// Frames of n nodes: a root with n - 1 leaves.
void frame(LayoutTree& tree, ComputedLayout& layout, int n) {
  // clear ends every earlier id, so each frame builds fresh nodes. The measure function below
  // returns 0 × 0 for every leaf.
  tree.clear();
  std::vector<NodeId> kids;
  for (int i = 1; i < n; ++i) kids.push_back(*tree.leaf(sized(1, 1)));
  Style root;
  root.flex_wrap = FlexWrap::Wrap;
  const NodeId r = *tree.node(root, kids);
  auto none = [](Size<std::optional<float>>, Size<AvailableSpace>, NodeId) { return Size<float>{0, 0}; };
  // The previous layout is moved in so its storage can be reused; its capacity is what the storage
  // test reads.
  layout = *tree.compute_with_measure_reciclando(r, 200, 200, none, std::move(layout));
  ASSERT_EQ(layout.len(), static_cast<std::size_t>(n));
}

// The test pins a one-frame delay. The 100-node frame right after the 10,000-node one keeps the
// large capacity. The next one shrinks it below a tenth but to at least 200, and later 100-node
// frames leave it unchanged.
TEST(ComputedLayout, OneHugeFrameGivesItsStorageBackAFrameLater) {
  LayoutTree tree;
  ComputedLayout layout;
  frame(tree, layout, 10000);
  const std::size_t big = layout.capacity();
  frame(tree, layout, 100);
  EXPECT_EQ(layout.capacity(), big) << "emptied while holding 10,000: storage kept";
  frame(tree, layout, 100);
  const std::size_t small = layout.capacity();
  EXPECT_LT(small, big / 10);
  EXPECT_GE(small, 200u);
  for (int i = 0; i < 5; ++i) {
    frame(tree, layout, 100);
    EXPECT_EQ(layout.capacity(), small);
  }
}

// Records the raw id of each node it is asked to measure; the multiset keeps repeated calls to the
// same node.
struct Counting {
  std::multiset<std::uint64_t> calls;
  Size<float> operator()(Size<std::optional<float>>, Size<AvailableSpace>, NodeId id) {
    calls.insert(id.v);
    return {10, 10};
  }
};

// Three 10 × 10 leaves sit in a row inside a column. After the first full pass, later passes
// should measure only nodes whose style changed or that were marked dirty.
TEST(LayoutTree, CachesSpareTheMeasureFunction) {
  LayoutTree tree;
  std::vector<NodeId> leaves;
  for (int i = 0; i < 3; ++i) leaves.push_back(*tree.leaf(Style{}));
  Style row;
  const NodeId inner = *tree.node(row, leaves);
  Style col;
  col.flex_direction = FlexDirection::Column;
  const NodeId other = *tree.leaf(Style{});
  const NodeId root = *tree.node(col, std::vector<NodeId>{inner, other});
  Counting m;
  ComputedLayout layout = *tree.compute_with_measure_reciclando(root, 400, 300, m);
  EXPECT_FALSE(m.calls.empty());

  m.calls.clear();
  // With nothing changed, passing the old layout back must serve every size from cache.
  layout = *tree.compute_with_measure_reciclando(root, 400, 300, m, std::move(layout));
  EXPECT_TRUE(m.calls.empty()) << "nothing dirty, nothing measured";

  Style padded;  // wider only: the siblings' constraints stay as they were
  padded.padding.left = px(2);
  padded.padding.right = px(2);
  EXPECT_TRUE(tree.set_style(leaves[1], padded));
  EXPECT_FALSE(tree.set_style(leaves[1], padded)) << "an equal style changes nothing";
  layout = *tree.compute_with_measure_reciclando(root, 400, 300, m, std::move(layout));
  ASSERT_FALSE(m.calls.empty());
  for (std::uint64_t id : m.calls) EXPECT_EQ(id, leaves[1].v);
  // The padded leaf is its measured 10 plus 2 + 2 padding = 14 wide, so the third leaf starts at
  // 10 + 14 = 24.
  EXPECT_EQ(layout.get(leaves[1])->width, 14);
  EXPECT_EQ(layout.get(leaves[2])->x, 24);

  m.calls.clear();
  // mark_dirty forces a remeasure of other even though its style is unchanged, and of nothing
  // else.
  tree.mark_dirty(other);
  layout = *tree.compute_with_measure_reciclando(root, 400, 300, m, std::move(layout));
  ASSERT_FALSE(m.calls.empty());
  for (std::uint64_t id : m.calls) EXPECT_EQ(id, other.v);
}

// NaN compares unequal to itself, so a style holding it never equals the stored one and set_style
// reports a change every time.
TEST(LayoutTree, AStyleHoldingNaNIsAlwaysChanged) {
  LayoutTree tree;
  Style s;
  s.flex_grow = std::numeric_limits<float>::quiet_NaN();
  const NodeId n = *tree.leaf(s);
  EXPECT_TRUE(tree.set_style(n, s));
  EXPECT_TRUE(tree.set_style(n, s));
}

// Each bad value goes into every length, factor, ratio and grid track, into the available space
// and into the measure result. The tree is a wrapping flex root that holds a grid. Every output
// rect must still have a finite position and a finite, non-negative size.
TEST(LayoutTree, NonFiniteAndNegativeLengthsNeitherCrashNorHang) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf, -50.0f}) {
    SCOPED_TRACE(bad);
    LayoutTree tree;
    Style k;
    k.size = {px(bad), pct(bad)};
    k.min_size = {px(bad), px(bad)};
    k.max_size = {px(bad), px(bad)};
    k.margin = all(bad);
    k.padding = all(bad);
    k.border = all(bad);
    k.flex_grow = bad;
    k.flex_shrink = bad;
    k.flex_basis = px(bad);
    k.aspect_ratio = bad;
    k.gap = {px(bad), px(bad)};
    Style root = k;
    root.flex_wrap = FlexWrap::Wrap;
    Style grid = k;
    grid.display = Display::Grid;
    grid.grid_template_columns = {TrackSize::px(bad), TrackSize::fr(bad), TrackEntry::auto_fill({TrackSize::px(bad)})};
    const NodeId g = *tree.node(grid, std::vector<NodeId>{*tree.leaf(k), *tree.leaf(k)});
    const NodeId r = *tree.node(root, std::vector<NodeId>{*tree.leaf(k), g});
    auto wild = [&](Size<std::optional<float>>, Size<AvailableSpace>, NodeId) { return Size<float>{bad, bad}; };
    const auto out = tree.compute_with_measure_reciclando(r, bad, bad, wild);
    ASSERT_TRUE(out);
    out->for_each([](NodeId, const LayoutRect& rect) {
      EXPECT_TRUE(std::isfinite(rect.x) && std::isfinite(rect.y));
      EXPECT_TRUE(std::isfinite(rect.width) && rect.width >= 0);
      EXPECT_TRUE(std::isfinite(rect.height) && rect.height >= 0);
    });
  }
}

// A display-none child still gets an entry, all zero, and takes no room: the visible sibling
// starts at x 0.
TEST(LayoutTree, HiddenNodesAreLaidOutEmpty) {
  Fixture f;
  Style hidden = sized(50, 50);
  hidden.display = Display::None;
  f.build(sized(100, 100), {hidden, sized(10, 10)});
  const auto out = f.run();
  EXPECT_EQ(out.len(), 3u);
  EXPECT_EQ(*out.get(f.ids[1]), (LayoutRect{0, 0, 0, 0}));
  EXPECT_EQ(*out.get(f.ids[2]), (LayoutRect{0, 0, 10, 10}));
}

// Giving node a a second parent fails. The error's display text starts with the engine prefix and
// its debug text with Engine(.
TEST(LayoutTree, ErrorsNameTheEngine) {
  LayoutTree tree;
  const NodeId a = *tree.leaf(Style{});
  ASSERT_TRUE(tree.node(Style{}, std::vector<NodeId>{a}));
  const auto again = tree.node(Style{}, std::vector<NodeId>{a});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display().rfind("glimra-layout: ", 0), 0u) << again.error().display();
  EXPECT_EQ(again.error().debug().rfind("Engine(", 0), 0u);
}

// After clear, b reuses a's slot with a new version, so the two ids share an index but differ.
// Using the old id aborts with a message containing stale.
TEST(LayoutTreeDeathTest, IdsDieAtClear) {
  LayoutTree tree;
  const NodeId a = *tree.leaf(Style{});
  tree.clear();
  EXPECT_FALSE(tree.contains(a));
  const NodeId b = *tree.leaf(Style{});
  EXPECT_NE(a, b) << "a reused slot carries a new version";
  EXPECT_EQ(a.index(), b.index());
  EXPECT_DEATH((void)tree.compute(a, 10, 10), "stale");
  EXPECT_DEATH(tree.set_style(a, Style{}), "stale");
}

}  // namespace
