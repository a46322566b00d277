/*
 * Checks grid layout through LayoutTree. Each table case builds a container with leaf items, lays
 * it out with a measure callback in a 1000 by 1000 space, and compares every item's absolute
 * rectangle. Helpers build sized grid containers, line and span placements and fixed-height
 * styles. Content gives a leaf fixed min-content and max-content widths, which the callback
 * answers with. Two further tests place an auto-sized grid in a flex row and feed in extreme line
 * numbers and spans.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using namespace layout_test;

Style grid(float w, float h, std::vector<TrackEntry> cols, std::vector<TrackEntry> rows = {}) {
  Style s = sized(w, h);
  s.display = Display::Grid;
  s.grid_template_columns = std::move(cols);
  s.grid_template_rows = std::move(rows);
  return s;
}

Style at(GridPlacement c0, GridPlacement c1, GridPlacement r0 = {}, GridPlacement r1 = {}) {
  Style s;
  s.grid_column = {c0, c1};
  s.grid_row = {r0, r1};
  return s;
}
GridPlacement line(int n) { return GridPlacement::line(static_cast<std::int16_t>(n)); }
GridPlacement span(int n) { return GridPlacement::span(static_cast<std::int16_t>(n)); }

// Leaves with fixed min-content / max-content widths (height 10 whatever the width).
struct Content {
  float min_w, max_w;
};

struct GridCase {
  const char* name;
  Style container;
  std::vector<Style> items;
  std::vector<Content> content;  // per item; empty: items measure as empty
  std::vector<LayoutRect> expected;  // items only; a negative width or height is not checked
};

Style h(float v) {
  Style s;
  s.size.height = px(v);
  return s;
}
TrackSize P(float v) { return TrackSize::px(v); }

std::vector<GridCase> grid_cases() {
  std::vector<GridCase> out;
  // After the fixed 100, 300 remains and splits 1 : 2 into 100 and 200.
  out.push_back({"px and fr columns",
                 grid(400, 50, {P(100), TrackSize::fr(1), TrackSize::fr(2)}, {P(50)}),
                 {Style{}, Style{}, Style{}},
                 {},
                 {{0, 0, 100, 50}, {100, 0, 100, 50}, {200, 0, 200, 50}}});
  {
    // 320 less two gaps of 10 leaves 300 for three 100-wide columns at 0, 110 and 220. The fourth
    // item starts an implicit 40-high row at 40 + 10 = 50.
    Style g = grid(320, 300, {TrackEntry::repeat_count(3, {TrackSize::fr(1)})});
    g.gap = {px(10), px(10)};
    g.grid_auto_rows = {P(40)};
    out.push_back({"repeat, gaps and implicit rows",
                   g,
                   {Style{}, Style{}, Style{}, Style{}},
                   {},
                   {{0, 0, 100, 40}, {110, 0, 100, 40}, {220, 0, 100, 40}, {0, 50, 100, 40}}});
  }
  {
    Style g = grid(100, 300, {P(100)});
    // Two auto rows share 300 at 150 each. A 40-high item sits at its row's top, so the second
    // item is at y 150.
    out.push_back({"auto rows stretch", g, {h(40), h(40)}, {}, {{0, 0, 100, 40}, {0, 150, 100, 40}}});
  }
  {
    Style g = grid(200, 150, {TrackEntry::repeat_count(4, {P(50)})}, {TrackEntry::repeat_count(3, {P(50)})});
    // Of four 50-wide columns, lines -2 to -1 bound the last one, at x 150. The three auto items
    // then take the free cells in order: (0, 0), (150, 0) and (0, 50).
    out.push_back({"lines, spans, negative lines and sparse flow",
                   g,
                   {at(line(2), span(2), line(1)), at(line(-2), line(-1), line(2), line(4)), Style{}, Style{}, Style{}},
                   {},
                   {{50, 0, 100, 50}, {150, 50, 50, 100}, {0, 0, 50, 50}, {150, 0, 50, 50}, {0, 50, 50, 50}}});
  }
  // Two span-2 items fill columns 1 and 2 of rows 1 and 2. Under sparse flow the third item goes
  // after the second, but dense flow returns to the free cell at (100, 0).
  for (bool dense : {false, true}) {
    Style g = grid(150, 100, {TrackEntry::repeat_count(3, {P(50)})});
    g.grid_auto_rows = {P(50)};
    if (dense) g.grid_auto_flow = GridAutoFlow::RowDense;
    out.push_back(
        {dense ? "dense flow fills the hole" : "sparse flow leaves the hole",
         g,
         {at(span(2), {}), at(span(2), {}), Style{}},
         {},
         {{0, 0, 100, 50}, {0, 50, 100, 50}, dense ? LayoutRect{100, 0, 50, 50} : LayoutRect{100, 50, 50, 50}}});
  }
  for (float w : {250.0f, 500.0f}) {
    Style g = grid(w, 30, {TrackSize::minmax(px_bound(100), fr_bound(1)), P(200)}, {P(30)});
    // At 250 only 50 is left beside the 200 column, which is below the 100 minimum, so the first
    // track stays at 100. At 500 it takes all 300 that are left.
    const float first = w == 250 ? 100 : 300;
    out.push_back(
        {"minmax with a flexible maximum", g, {Style{}, Style{}}, {}, {{0, 0, first, 30}, {first, 0, 200, 30}}});
  }
  // The minimums of 40 + 60 grow to the maximums of 120 + 100 = 220, and the remaining 80 is split
  // evenly, giving 160 and 140.
  out.push_back({"auto columns share by content",
                 grid(300, 20, {TrackSize::auto_(), TrackSize::auto_()}, {P(20)}),
                 {Style{}, Style{}},
                 {{40, 120}, {60, 100}},
                 {{0, 0, 160, 20}, {160, 0, 140, 20}}});
  // Even shares would be 50 each, but the first item's content is 80 wide, so it gets 80 and the
  // second gets the 20 that is left.
  out.push_back({"fr columns never go below content",
                 grid(100, 20, {TrackSize::fr(1), TrackSize::fr(1)}, {P(20)}),
                 {Style{}, Style{}},
                 {{80, 80}, {10, 10}},
                 {{0, 0, 80, 20}, {80, 0, 20, 20}}});
  {
    Style g = grid(400, 40, {TrackSize::percent(25), TrackSize::percent(50)}, {P(40)});
    g.justify_content = AlignContent::Center;
    // 25% and 50% of 400 are 100 and 200. The leftover 100 is split on either side, so the tracks
    // start at 50.
    out.push_back({"percent tracks centred", g, {Style{}, Style{}}, {}, {{50, 0, 100, 40}, {150, 0, 200, 40}}});
  }
  {
    Style g = grid(250, 30, {TrackEntry::repeat_count(3, {P(50)})});
    g.gap.width = px(10);
    // 250 less 150 of tracks and 20 of gaps leaves 80, which adds 40 to each gap: x 0, 100 and
    // 200.
    g.justify_content = AlignContent::SpaceBetween;
    out.push_back({"space-between tracks",
                   g,
                   {Style{}, Style{}, Style{}},
                   {},
                   {{0, 0, 50, 30}, {100, 0, 50, 30}, {200, 0, 50, 30}}});
  }
  {
    Style item = sized(40, 20);
    item.justify_self = AlignItems::End;
    item.align_self = AlignItems::Center;
    out.push_back({"self alignment", grid(100, 100, {P(100)}, {P(100)}), {item}, {}, {{60, 40, 40, 20}}});
  }
  {
    Style g = grid(200, 20, {P(50)}, {P(20)});
    g.grid_auto_columns = {P(30)};
    out.push_back({"implicit columns from a line past the grid", g, {at(line(3), {})}, {}, {{80, 0, 30, 20}}});
  }
  {
    Style item = at(line(2), line(3), line(2), line(3));
    item.position = Position::Absolute;
    item.inset.left = px(10);
    item.inset.top = px(5);
    item.size = {px(20), px(20)};
    out.push_back({"absolute child placed by lines",
                   grid(200, 100, {P(100), P(100)}, {P(50), P(50)}),
                   {item},
                   {},
                   {{110, 55, 20, 20}}});
  }
  // Beyond the hand-computed table: auto-fill and auto-fit repetitions.
  {
    // Four 50-wide tracks with gaps need 230, which is more than 220. So three fit, and the five
    // items wrap into two rows.
    Style g = grid(220, 20, {TrackEntry::auto_fill({P(50)})});
    g.grid_auto_rows = {P(20)};
    g.gap.width = px(10);
    out.push_back({"auto-fill makes as many tracks as fit",
                   g,
                   {Style{}, Style{}, Style{}, Style{}, Style{}},
                   {},
                   {{0, 0, 50, 20}, {60, 0, 50, 20}, {120, 0, 50, 20}, {0, 20, 50, 20}, {60, 20, 50, 20}}});
  }
  {
    // Six 50-wide minimums fit in 300, but only two are filled. The empty ones collapse, and the
    // two filled tracks share 300 as 150 each.
    Style g = grid(300, 20, {TrackEntry::auto_fit({TrackSize::minmax(px_bound(50), fr_bound(1))})}, {P(20)});
    out.push_back(
        {"auto-fit collapses empty repetitions", g, {Style{}, Style{}}, {}, {{0, 0, 150, 20}, {150, 0, 150, 20}}});
  }
  {
    Style g = grid(100, 100, {P(20), P(20)}, {P(20)});
    g.grid_auto_flow = GridAutoFlow::Column;
    out.push_back({"column flow fills columns first", g, {Style{}, Style{}}, {}, {{0, 0, 20, 20}, {20, 0, 20, 20}}});
  }
  return out;
}

TEST(Grid, CaseTable) {
  for (const GridCase& c : grid_cases()) {
    SCOPED_TRACE(c.name);
    LayoutTree tree;
    std::vector<NodeId> ids;
    for (const Style& s : c.items) ids.push_back(*tree.leaf(s));
    const NodeId root = *tree.node(c.container, ids);
    // Finds the item by NodeId and answers from its Content. A known width wins, a min-content
    // query gives min_w, and a definite offer is clamped into the item's range. Items without a
    // Content entry measure 0 by 0.
    auto measure = [&](Size<std::optional<float>> known, Size<AvailableSpace> avail, NodeId n) {
      for (std::size_t i = 0; i < ids.size() && i < c.content.size(); ++i) {
        if (ids[i] != n) continue;
        const Content& k = c.content[i];
        float w = k.max_w;
        if (known.width)
          w = *known.width;
        else if (avail.width.kind == AvailableSpace::Kind::MinContent)
          w = k.min_w;
        else if (avail.width.is_definite())
          w = std::clamp(avail.width.px, k.min_w, k.max_w);
        return Size<float>{w, 10};
      }
      return Size<float>{0, 0};
    };
    const auto out = tree.compute_with_measure_reciclando(root, 1000, 1000, measure);
    ASSERT_TRUE(out);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const LayoutRect r = *out->get(ids[i]);
      const LayoutRect& e = c.expected[i];
      EXPECT_EQ(r.x, e.x) << "item " << i;
      EXPECT_EQ(r.y, e.y) << "item " << i;
      EXPECT_EQ(r.width, e.width) << "item " << i;
      EXPECT_EQ(r.height, e.height) << "item " << i;
    }
  }
}

TEST(Grid, AnAutoSizedGridInAFlexRowTakesItsTracksWidth) {
  LayoutTree tree;
  Style g;
  g.display = Display::Grid;
  g.grid_template_columns = {TrackSize::px(30), TrackSize::max_content()};
  g.gap.width = px(5);
  std::vector<NodeId> kids{*tree.leaf(sized(10, 10)), *tree.leaf(sized(70, 12))};
  const NodeId grid_node = *tree.node(g, kids);
  Style row = sized(500, 100);
  row.align_items = AlignItems::Start;
  const NodeId root = *tree.node(row, std::vector<NodeId>{grid_node});
  // The grid is auto-sized: 30 + 5 + 70 = 105 wide and as high as its tallest item, 12.
  const auto out = tree.compute(root, 500, 100);
  EXPECT_EQ(*out->get(grid_node), (LayoutRect{0, 0, 105, 12}));
  EXPECT_EQ(*out->get(kids[1]), (LayoutRect{35, 0, 70, 12}));
}

// Lines and spans at the int16 maximum must still lay out. Only success and the count of four
// rectangles, for the root and three items, are checked.
TEST(Grid, ExtremeLinesAndSpansStayBounded) {
  LayoutTree tree;
  Style g = grid(100, 100, {P(10)});
  std::vector<NodeId> kids{*tree.leaf(at(line(32767), span(32767), line(-32767), {})),
                           *tree.leaf(at(span(32767), {}, span(32767), {})), *tree.leaf(Style{})};
  const NodeId root = *tree.node(g, kids);
  const auto out = tree.compute(root, 100, 100);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->len(), 4u);
}

}  // namespace
