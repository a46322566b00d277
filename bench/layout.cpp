// The layout engine on a screen-like tree of about 2,000 nodes: a column of panels, each a
// wrapping row of cards (a grid of icon cells in every fifth one), each card a column of text
// leaves measured by a cheap text stand-in. Target: a full layout in 2 ms, and a relayout
// after one leaf's restyle in a quarter of that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "glimra_layout/layout.hpp"

namespace {

using namespace glimra_layout;

struct Screen {
  LayoutTree tree;
  NodeId root;
  NodeId some_leaf;
  std::size_t nodes = 0;
};

// Text of n characters, 7 px each, wrapping at the width it is given, 16 px a line.
Size<float> measure_text(Size<std::optional<float>> known, Size<AvailableSpace> avail, NodeId id) {
  const float n = static_cast<float>(8 + id.index() % 40);
  const float full = 7.0f * n;
  float w = full;
  if (known.width)
    w = *known.width;
  else if (avail.width.kind == AvailableSpace::Kind::MinContent)
    w = 7.0f * 8;
  else if (avail.width.is_definite() && avail.width.px < full)
    w = std::max(avail.width.px, 56.0f);
  const float lines = std::ceil(full / std::max(w, 1.0f));
  return {w, 16.0f * lines};
}

void build(Screen& s) {
  s.tree.clear();
  std::vector<NodeId> panels;
  for (int p = 0; p < 20; ++p) {
    std::vector<NodeId> cards;
    for (int c = 0; c < 10; ++c) {
      std::vector<NodeId> leaves;
      for (int l = 0; l < 9; ++l) {
        Style leaf;
        if (l == 0)
          leaf.size = {px(24), px(24)};
        else
          leaf.flex_shrink = l % 2 ? 0.0f : 1.0f;
        leaves.push_back(*s.tree.leaf(leaf));
      }
      if (p == 7 && c == 3) s.some_leaf = leaves[4];
      Style card;
      if (c % 5 == 4) {
        card.display = Display::Grid;
        card.grid_template_columns = {TrackEntry::repeat_count(3, {TrackSize::fr(1)})};
        card.gap = {px(4), px(4)};
      } else {
        card.flex_direction = FlexDirection::Column;
        card.gap.height = px(4);
      }
      card.padding = {px(8), px(8), px(8), px(8)};
      card.size.width = px(220);
      cards.push_back(*s.tree.node(card, leaves));
    }
    Style row;
    row.flex_wrap = FlexWrap::Wrap;
    row.gap = {px(12), px(12)};
    row.padding = {px(16), px(16), px(16), px(16)};
    panels.push_back(*s.tree.node(row, cards));
  }
  Style root;
  root.flex_direction = FlexDirection::Column;
  root.size = {Dimension::percent(100), Dimension::percent(100)};
  s.root = *s.tree.node(root, panels);
  s.nodes = s.tree.len();
}

void BM_LayoutFull(benchmark::State& state) {
  Screen s;
  std::optional<ComputedLayout> recycled;
  for (auto _ : state) {
    state.PauseTiming();
    build(s);  // fresh nodes: every cache empty
    state.ResumeTiming();
    recycled = *s.tree.compute_with_measure_reciclando(s.root, 1200, 860, measure_text, std::move(recycled));
  }
  state.counters["nodes"] = static_cast<double>(s.nodes);
}
BENCHMARK(BM_LayoutFull)->Unit(benchmark::kMicrosecond);

void BM_RelayoutAfterOneLeafRestyle(benchmark::State& state) {
  Screen s;
  build(s);
  std::optional<ComputedLayout> recycled = *s.tree.compute_with_measure_reciclando(s.root, 1200, 860, measure_text);
  bool wide = false;
  for (auto _ : state) {
    Style leaf;
    leaf.min_size.height = px(wide ? 30.0f : 20.0f);
    wide = !wide;
    s.tree.set_style(s.some_leaf, leaf);
    recycled = *s.tree.compute_with_measure_reciclando(s.root, 1200, 860, measure_text, std::move(recycled));
  }
  state.counters["nodes"] = static_cast<double>(s.nodes);
}
BENCHMARK(BM_RelayoutAfterOneLeafRestyle)->Unit(benchmark::kMicrosecond);

}  // namespace
