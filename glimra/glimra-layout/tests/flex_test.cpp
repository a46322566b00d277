/*
 * Checks flexbox layout through the public LayoutTree. Each case in a static table builds a tree,
 * computes it in a 1000 by 1000 space, and compares every listed node's absolute rectangle with a
 * hand-worked one. Two further tests drive leaves through a measure callback that imitates
 * wrapping text. They then change the root's style and recompute on the same tree, checking that
 * items shrink to their min-content width and no further.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using namespace layout_test;

std::string str(const LayoutRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

struct Case {
  const char* name;
  // Builds the tree and returns the nodes to check, root first.
  std::function<std::vector<NodeId>(LayoutTree&)> build;
  std::vector<LayoutRect> expected;
};

Style column(float w, float h) {
  Style s = sized(w, h);
  s.flex_direction = FlexDirection::Column;
  return s;
}

// The leaves are made first because node needs their ids. The root is then put in front, so ids[0]
// is the root as Case expects.
std::vector<NodeId> with_leaves(LayoutTree& t, const Style& root, std::vector<Style> kids) {
  std::vector<NodeId> ids;
  for (const Style& k : kids) ids.push_back(*t.leaf(k));
  ids.insert(ids.begin(), *t.node(root, ids));
  return ids;
}

// NOLINTNEXTLINE(readability-function-size): one table of cases, read as a whole
const std::vector<Case>& cases() {
  // The table is built once on the first call. Every rectangle is absolute, measured from the
  // root's origin.
  static const std::vector<Case> all_cases = {
      {"calendar column with padding, border-box",
       [](LayoutTree& t) {
         // The 240 by 296 border box less 8 of padding on each side leaves 224 of content starting
         // at (8, 8). 100% width resolves to 224, and the leaves stack at y 8, 72 and 96.
         Style root = column(240, 296);
         root.padding = all(8);
         Style a;
         a.size = {pct(100), px(64)};
         return with_leaves(t, root, {a, sized(224, 24), sized(224, 192)});
       },
       {{0, 0, 240, 296}, {8, 8, 224, 64}, {8, 72, 224, 24}, {8, 96, 224, 192}}},
      {"grow between two unshrinkable items",
       [](LayoutTree& t) {
         Style a;
         a.size.width = px(50);
         a.flex_shrink = 0;
         Style b;
         b.flex_grow = 1;
         Style c;
         c.size.width = px(70);
         c.flex_shrink = 0;
         // 300 less the fixed 50 and 70 leaves 180 for the growing item, which starts at 50.
         return with_leaves(t, sized(300, 40), {a, b, c});
       },
       {{0, 0, 300, 40}, {0, 0, 50, 40}, {50, 0, 180, 40}, {230, 0, 70, 40}}},
      {"centred and spaced between",
       [](LayoutTree& t) {
         Style root = sized(300, 50);
         root.align_items = AlignItems::Center;
         root.justify_content = AlignContent::SpaceBetween;
         // Free space of 300 - 120 = 180 splits into two gaps of 90, giving x 0, 130 and 260.
         // Centring gives y (50 - 20) / 2 = 15.
         return with_leaves(t, root, {sized(40, 20), sized(40, 20), sized(40, 20)});
       },
       {{0, 0, 300, 50}, {0, 15, 40, 20}, {130, 15, 40, 20}, {260, 15, 40, 20}}},
      {"column with padding and row gap stretches widths",
       [](LayoutTree& t) {
         Style root = column(100, 200);
         root.padding = all(4);
         root.gap.height = px(8);
         Style k;
         k.size.height = px(20);
         // Widths stretch to 100 - 8 = 92. Each next item starts 20 + 8 lower: at 4, 32 and 60.
         return with_leaves(t, root, {k, k, k});
       },
       {{0, 0, 100, 200}, {4, 4, 92, 20}, {4, 32, 92, 20}, {4, 60, 92, 20}}},
      {"two bases of 80 shrink evenly",
       [](LayoutTree& t) {
         Style k;
         k.flex_basis = px(80);
         // Two bases of 80 overflow 100 by 60, and equal shrink factors take 30 from each.
         return with_leaves(t, sized(100, 20), {k, k});
       },
       {{0, 0, 100, 20}, {0, 0, 50, 20}, {50, 0, 50, 20}}},
      {"an unshrinkable basis leaves the rest to its sibling",
       [](LayoutTree& t) {
         Style a;
         a.flex_basis = px(80);
         a.flex_shrink = 0;
         Style b;
         b.flex_basis = px(80);
         // The unshrinkable item keeps 80, so all 60 of the overflow comes off its sibling.
         return with_leaves(t, sized(100, 20), {a, b});
       },
       {{0, 0, 100, 20}, {0, 0, 80, 20}, {80, 0, 20, 20}}},
      {"percentage widths",
       [](LayoutTree& t) {
         Style a, b;
         a.size.width = pct(25);
         b.size.width = pct(75);
         return with_leaves(t, sized(400, 20), {a, b});
       },
       {{0, 0, 400, 20}, {0, 0, 100, 20}, {100, 0, 300, 20}}},
      {"min width beats the container",
       [](LayoutTree& t) {
         Style a;
         a.flex_grow = 1;
         a.min_size.width = px(150);
         return with_leaves(t, sized(100, 20), {a});
       },
       {{0, 0, 100, 20}, {0, 0, 150, 20}}},
      {"absolute child fills the padding box",
       [](LayoutTree& t) {
         Style root = sized(300, 200);
         root.padding = all(10);
         Style a;
         a.position = Position::Absolute;
         // Inset 0 and 100% resolve against the padding box, 300 by 200, not the 280 by 180
         // content box, so the child covers the whole root.
         a.inset = all(0);
         a.size = {pct(100), pct(100)};
         return with_leaves(t, root, {a});
       },
       {{0, 0, 300, 200}, {0, 0, 300, 200}}},
      {"absolute column above the top, as a scrolled view",
       [](LayoutTree& t) {
         Style k;
         k.size.height = px(100);
         std::vector<NodeId> kids{*t.leaf(k), *t.leaf(k), *t.leaf(k)};
         Style content;
         content.flex_direction = FlexDirection::Column;
         content.position = Position::Absolute;
         content.inset.left = px(0);
         content.inset.right = px(0);
         // The content column is 300 high from its three children. A top of -150 lifts it, and the
         // children follow at -150, -50 and 50.
         content.inset.top = px(-150);
         const NodeId c = *t.node(content, kids);
         const NodeId root = *t.node(sized(200, 100), std::vector<NodeId>{c});
         return std::vector<NodeId>{root, c, kids[0], kids[1], kids[2]};
       },
       {{0, 0, 200, 100}, {0, -150, 200, 300}, {0, -150, 200, 100}, {0, -50, 200, 100}, {0, 50, 200, 100}}},
      {"margins with align-items start",
       [](LayoutTree& t) {
         Style root = sized(300, 40);
         root.align_items = AlignItems::Start;
         Style a = sized(50, 20);
         a.margin = all(10);
         return with_leaves(t, root, {a});
       },
       {{0, 0, 300, 40}, {10, 10, 50, 20}}},
      {"basis 0 grows into what a fixed item leaves",
       [](LayoutTree& t) {
         Style a;
         a.size.height = px(64);
         a.flex_shrink = 0;
         Style b;
         b.flex_basis = px(0);
         b.flex_grow = 1;
         b.flex_shrink = 1;
         b.min_size.height = px(0);
         // 300 less the fixed 64 leaves 236 for the zero-basis item.
         return with_leaves(t, column(100, 300), {a, b});
       },
       {{0, 0, 100, 300}, {0, 0, 100, 64}, {0, 64, 100, 236}}},
      // Beyond what the views use today: reversed and wrapped flows, auto margins.
      {"row-reverse starts at the right",
       [](LayoutTree& t) {
         Style root = sized(100, 10);
         root.flex_direction = FlexDirection::RowReverse;
         // The first item sits at the right edge, at 100 - 10 = 90, and the second sits to its
         // left at 70.
         return with_leaves(t, root, {sized(10, 10), sized(20, 10)});
       },
       {{0, 0, 100, 10}, {90, 0, 10, 10}, {70, 0, 20, 10}}},
      {"wrap breaks lines and stacks them",
       [](LayoutTree& t) {
         Style root = sized(100, 100);
         root.flex_wrap = FlexWrap::Wrap;
         root.align_content = AlignContent::Start;
         // A column gap of 10 fits 40 + 10 + 40 = 90 on the first line, so the third item breaks
         // to a new line. The first line is 20 high, so the second starts at 20 + 5 = 25.
         root.gap = {px(10), px(5)};
         return with_leaves(t, root, {sized(40, 10), sized(40, 20), sized(40, 10)});
       },
       {{0, 0, 100, 100}, {0, 0, 40, 10}, {50, 0, 40, 20}, {0, 25, 40, 10}}},
      {"auto margins centre an item",
       [](LayoutTree& t) {
         Style a = sized(20, 20);
         a.margin = {Dimension::auto_(), Dimension::auto_(), Dimension::auto_(), Dimension::auto_()};
         // Auto margins split the free space: (100 - 20) / 2 = 40 across and (60 - 20) / 2 = 20
         // down.
         return with_leaves(t, sized(100, 60), {a});
       },
       {{0, 0, 100, 60}, {40, 20, 20, 20}}},
      {"an auto-sized container wraps its content",
       [](LayoutTree& t) {
         Style inner;
         inner.padding = all(5);
         std::vector<NodeId> kids{*t.leaf(sized(30, 10)), *t.leaf(sized(20, 15))};
         const NodeId box = *t.node(inner, kids);
         Style root = sized(500, 500);
         root.align_items = AlignItems::Start;
         // The box is 30 + 20 plus 10 of padding wide and the taller 15 plus 10 high, giving 60 by
         // 25. Align start keeps the root from stretching it.
         const NodeId r = *t.node(root, std::vector<NodeId>{box});
         return std::vector<NodeId>{r, box, kids[0], kids[1]};
       },
       {{0, 0, 500, 500}, {0, 0, 60, 25}, {5, 5, 30, 10}, {35, 5, 20, 15}}},
      {"content-box adds padding to the size",
       [](LayoutTree& t) {
         Style root = sized(300, 100);
         root.align_items = AlignItems::Start;
         Style a = sized(50, 20);
         a.box_sizing = BoxSizing::ContentBox;
         a.padding = all(5);
         // Content-box adds 5 + 5 of padding to each axis, giving 60 by 30.
         return with_leaves(t, root, {a});
       },
       {{0, 0, 300, 100}, {0, 0, 60, 30}}},
      {"aspect ratio gives the missing height",
       [](LayoutTree& t) {
         Style root = sized(300, 100);
         root.align_items = AlignItems::Start;
         Style a;
         a.size.width = px(80);
         a.aspect_ratio = 2.0f;
         // The missing height is width / ratio, 80 / 2 = 40.
         return with_leaves(t, root, {a});
       },
       {{0, 0, 300, 100}, {0, 0, 80, 40}}},
      {"relative offsets move an item and nothing else",
       [](LayoutTree& t) {
         Style a = sized(10, 10);
         a.inset.left = px(5);
         a.inset.top = px(2);
         // The offset moves the first item to (5, 2), while its sibling keeps x 10 as if the first
         // had not moved.
         return with_leaves(t, sized(300, 10), {a, sized(10, 10)});
       },
       {{0, 0, 300, 10}, {5, 2, 10, 10}, {10, 0, 10, 10}}},
      {"a maximum stops growth and the sibling takes the rest",
       [](LayoutTree& t) {
         Style a;
         a.flex_grow = 1;
         a.max_size.width = px(100);
         Style b;
         b.flex_grow = 1;
         // An even split would give 150 each. The maximum holds the first item at 100, and its
         // sibling takes the other 200.
         return with_leaves(t, sized(300, 10), {a, b});
       },
       {{0, 0, 300, 10}, {0, 0, 100, 10}, {100, 0, 200, 10}}},
      {"wrap-reverse puts the first line nearest the bottom",
       [](LayoutTree& t) {
         Style root = sized(100, 100);
         root.flex_wrap = FlexWrap::WrapReverse;
         root.align_content = AlignContent::Start;
         // Two 60-wide items cannot share a 100-wide line. The lines stack in reverse: the 20-high
         // second line at 0 and the first line below it at 20.
         return with_leaves(t, root, {sized(60, 10), sized(60, 20)});
       },
       {{0, 0, 100, 100}, {0, 20, 60, 10}, {0, 0, 60, 20}}},
  };
  return all_cases;
}

TEST(Flex, CaseTable) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    LayoutTree tree;
    const std::vector<NodeId> ids = c.build(tree);
    const auto out = tree.compute(ids[0], 1000, 1000);
    ASSERT_TRUE(out.has_value());
    // The lengths are checked before indexing. An ASSERT inside this loop also stops the remaining
    // cases once one fails.
    ASSERT_EQ(ids.size(), c.expected.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const auto r = out->get(ids[i]);
      ASSERT_TRUE(r.has_value()) << i;
      EXPECT_EQ(*r, c.expected[i]) << "node " << i << " is " << str(*r) << ", expected " << str(c.expected[i]);
    }
  }
}

// Text-like leaves: content that wraps, measured through the callback.
TEST(Flex, MeasuredLeavesShrinkToTheirMinContentAndNoFurther) {
  LayoutTree tree;
  const NodeId a = *tree.leaf(Style{});
  const NodeId b = *tree.leaf(Style{});
  const NodeId root = *tree.node(sized(100, 50), std::vector<NodeId>{a, b});
  // Each leaf: max-content 80 wide, min-content 30, 10 high per started 80-wide row.
  auto measure = [](Size<std::optional<float>> known, Size<AvailableSpace> avail, NodeId) {
    float w = 80;
    if (known.width)
      w = *known.width;
    else if (avail.width.kind == AvailableSpace::Kind::MinContent)
      w = 30;
    else if (avail.width.is_definite())
      w = std::min(80.0f, std::max(30.0f, avail.width.px));
    // Any width below 80 wraps into 3 rows, so a leaf is either 10 or 30 high.
    const float rows = w >= 80 ? 1 : 3;
    return Size<float>{w, 10 * rows};
  };
  const auto out = tree.compute_with_measure_reciclando(root, 100, 50, measure);
  ASSERT_TRUE(out);
  // The max-content total of 160 overflows 100 by 60, and each leaf shrinks by 30 to 50. The row's
  // height of 50 stretches them.
  EXPECT_EQ(*out->get(a), (LayoutRect{0, 0, 50, 50}));
  EXPECT_EQ(*out->get(b), (LayoutRect{50, 0, 50, 50}));

  Style narrow = sized(40, 50);
  // set_style marks the root dirty, so the second compute on the same tree lays it out again.
  tree.set_style(root, narrow);
  const auto out2 = tree.compute_with_measure_reciclando(root, 100, 50, measure);
  // Min-content (30) is the floor: 60 in 40 overflows instead of crushing the text.
  EXPECT_EQ(out2->get(a)->width, 30);
  EXPECT_EQ(out2->get(b)->x, 30);
}

// An item's automatic minimum is its content's size, not its own preferred size: three
// full-width items in one row share it instead of pushing each other out.
TEST(Flex, FullWidthItemsShrinkToShareTheRow) {
  LayoutTree tree;
  Style full;
  full.size.width = Dimension::percent(100);
  std::vector<NodeId> items;
  for (int i = 0; i < 3; ++i) items.push_back(*tree.leaf(full));
  const NodeId root = *tree.node(sized(300, 20), items);
  // Leaves 30 wide at min-content, 60 otherwise.
  auto measure = [](Size<std::optional<float>> known, Size<AvailableSpace> avail, NodeId) {
    float w = avail.width.kind == AvailableSpace::Kind::MinContent ? 30.0f : 60.0f;
    if (known.width) w = *known.width;
    return Size<float>{w, 10};
  };
  const auto out = tree.compute_with_measure_reciclando(root, 300, 20, measure);
  ASSERT_TRUE(out);
  // Three 300-wide items overflow by 600 and shrink evenly to 100 each.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*out->get(items[i]), (LayoutRect{100.0f * i, 0, 100, 20})) << i;
  // Where even the content does not fit, the content is the floor.
  tree.set_style(root, sized(60, 20));
  const auto out2 = tree.compute_with_measure_reciclando(root, 60, 20, measure);
  // Each item floors at its 30 min-content width, so the three take 90 in a 60-wide row and the
  // last begins at 60.
  EXPECT_EQ(out2->get(items[0])->width, 30);
  EXPECT_EQ(out2->get(items[2])->x, 60);
}

}  // namespace
