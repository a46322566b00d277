// Hit testing on a 10,000-node tree: what a press costs (up to nine passes over the tree) and a
// wheel turn offered along the scroll chain. Target: a press within 2 ms, an eighth of a
// 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <string>

#include "glimra_compositor/hit.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/view.hpp"

namespace {

using namespace glimra_compositor;
using V = View<std::string>;
namespace hit = glimra_compositor::hit;

using glimra_layout::px;

// 100 scrolling rows of 99 cells each: clicks, hover fills, focus keys and cursors on the cells,
// a scroll handler on every row and on the root. No row clips, so every pass tests every node.
struct Tree {
  LayoutTree tree;
  Mounted mounted;
  glimra_layout::ComputedLayout layout;
  Tree() {
    V root;
    root.style().size = {px(1200), px(860)};
    root.style().flex_wrap = glimra_layout::FlexWrap::Wrap;
    root.rare().on_scroll = make_shared_fn<MsgBox(float, float)>([](float, float) { return MsgBox{}; });
    for (int r = 0; r < 100; ++r) {
      V row;
      row.style().size = {px(1200), px(8)};
      row.rare().on_scroll_take = make_shared_fn<std::pair<MsgBox, std::array<float, 2>>(float, float)>(
          [](float dx, float dy) { return std::pair{MsgBox{}, std::array<float, 2>{dx, dy}}; });
      for (int c = 0; c < 99; ++c) {
        V cell;
        cell.style().size = {px(12), px(8)};
        cell.on_click(std::to_string(c)).cursor(CursorShape::Pointer);
        cell.hover_fill() = Color{1, 1, 1, 1};
        cell.rare().focus_id = static_cast<std::uint64_t>(r * 100 + c);
        row.child(std::move(cell));
      }
      root.child(std::move(row));
    }
    mounted = mount(tree, std::move(root).into_node());
    layout = *tree.compute_with_measure_reciclando(mounted.root, 1200, 860, medidor_de(mounted, nullptr));
  }
};

const Tree& tree() {
  static const Tree t;
  return t;
}

void BM_Press(benchmark::State& state) {
  const Tree& t = tree();
  state.counters["nodes"] = static_cast<double>(t.mounted.nodes.size());
  float y = 0;
  for (auto _ : state) {
    const float x = 600, py = y;
    y = y > 800 ? 0 : y + 7;
    // The passes of one press: click, focus, selection, double tap, long press, ripple, the click
    // lookup, and hover and cursor for the move that precedes it.
    for (hit::Pred p : {hit::Pred::Click, hit::Pred::Selectable, hit::Pred::DoubleTap, hit::Pred::LongPress,
                        hit::Pred::Ripple, hit::Pred::Click, hit::Pred::Hover})
      benchmark::DoNotOptimize(hit::hit_test_pred(t.mounted.nodes, t.layout, x, py, p));
    benchmark::DoNotOptimize(hit::hit_test_focusable(t.mounted.nodes, t.layout, x, py));
    benchmark::DoNotOptimize(hit::hit_test_cursor(t.mounted.nodes, t.layout, x, py));
  }
}
BENCHMARK(BM_Press)->Unit(benchmark::kMicrosecond);

void BM_ScrollChain(benchmark::State& state) {
  const Tree& t = tree();
  for (auto _ : state) {
    auto chain = hit::hit_test_scroll_chain(t.mounted.nodes, t.layout, 600, 400);
    benchmark::DoNotOptimize(hit::consume_scroll_chain(t.mounted.nodes, chain, 0, 3));
  }
}
BENCHMARK(BM_ScrollChain)->Unit(benchmark::kMicrosecond);

}  // namespace
