// Painting a 2,000-node frame through the repaint cache: every row a repaint boundary that hits
// (its fragment appended, its subtree only hashed) against the same tree without boundaries,
// painted in full. Target: the hitting frame within a quarter of the time of the full paint.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "glimra_compositor/cache.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_compositor/view.hpp"

namespace {

using namespace glimra_compositor;
using V = View<int>;
using glimra_layout::Dimension;

glimra_text::Typesetter& typesetter() {
  static glimra_text::Typesetter ts(std::make_unique<glimra_text::ScriptedFontSource>());
  return ts;
}

// A list row: an avatar, a name and a detail line, a tag, in a bordered shadowed box (8 nodes).
V list_row(int i) {
  const Color ink{0.1f, 0.1f, 0.14f, 1}, soft{0.45f, 0.45f, 0.5f, 1};
  V avatar = V{}.background(Color{0.3f, 0.5f, 0.9f, 1}).radius(12);
  avatar.style().size = {Dimension::length(24), Dimension::length(24)};
  V lines = V{}.child(V{}.text_aligned("Contacto " + std::to_string(i), 13, ink, 0))
                .child(V{}.text_aligned("natal · " + std::to_string(1900 + i % 120), 11, soft, 0));
  lines.style().flex_direction = glimra_layout::FlexDirection::Column;
  lines.style().flex_grow = 1;
  V tag = V{}.text("ok", 10, Color{1, 1, 1, 1}).background(Color{0.2f, 0.6f, 0.3f, 1}).radius(6);
  V r = V{}.child(std::move(avatar)).child(std::move(lines)).child(std::move(tag)).child(V{}.background(soft));
  r.background(Color{1, 1, 1, 1}).radius(8).border(1, Color{0.85f, 0.85f, 0.9f, 1});
  r.rare().shadow = Shadow{Color{0, 0, 0, 0.12f}, 4, 0, 1, 0};
  r.style().flex_grow = 1;
  r.style().gap.width = Dimension::length(6);
  return r;
}

// 56 bands of 5 rows of 7 nodes: 2,017 nodes with the bands and the root.
ViewNode screen(bool boundaries) {
  V root;
  root.style().flex_direction = glimra_layout::FlexDirection::Column;
  for (int b = 0; b < 56; ++b) {
    V band;
    band.style().size.height = Dimension::length(40);
    for (int c = 0; c < 5; ++c) band.child(list_row(b * 5 + c));
    if (boundaries) band.repaint_boundary(static_cast<std::uint64_t>(b) + 1);
    root.child(std::move(band));
  }
  return std::move(root).into_node();
}

struct Laid {
  glimra_layout::LayoutTree tree;
  Mounted mounted;
  glimra_layout::ComputedLayout layout;
  explicit Laid(bool boundaries) {
    mounted = mount(tree, screen(boundaries));
    layout = *tree.compute_with_measure_reciclando(mounted.root, 1200, 2300, medidor_de(mounted, &typesetter()));
  }
};

void BM_PaintWithoutBoundaries(benchmark::State& state) {
  Laid l(false);
  RepaintCache cache;
  scene2d::Scene scene;
  for (auto _ : state) {
    scene.reset();
    paint_cached(scene, l.mounted.nodes, l.layout, &typesetter(), {}, {}, cache);
    benchmark::DoNotOptimize(scene.encoding().draw_tags.size());
  }
  state.counters["nodes"] = double(l.mounted.nodes.size());
}
BENCHMARK(BM_PaintWithoutBoundaries)->Unit(benchmark::kMicrosecond);

void BM_PaintEveryBoundaryHits(benchmark::State& state) {
  Laid l(true);
  RepaintCache cache;
  scene2d::Scene scene;
  paint_cached(scene, l.mounted.nodes, l.layout, &typesetter(), {}, {}, cache);  // fills the fragments
  for (auto _ : state) {
    scene.reset();
    paint_cached(scene, l.mounted.nodes, l.layout, &typesetter(), {}, {}, cache);
    benchmark::DoNotOptimize(scene.encoding().draw_tags.size());
  }
  state.counters["hits"] = double(cache.hits());
  state.counters["misses"] = double(cache.misses());
}
BENCHMARK(BM_PaintEveryBoundaryHits)->Unit(benchmark::kMicrosecond);

}  // namespace
