// One frame of a screen-like View tree of about 2,000 nodes (a list of rows of cards taller than
// the window, each card with a shadow, a border, a title and two lines of text, an image in a
// clipping frame and a badge) through view → mount → layout → paint → raster at 1200 × 860, per
// stage, for the first frame (mounted from scratch) and for a recycled one, without and with
// text (984 labels, about 300 of them in the window, measured and drawn with the embedded
// fonts). Target: the whole frame within the 16.7 ms budget on a CPU-only machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_compositor/view.hpp"
#include "scene2d/raster.hpp"

namespace {

using namespace glimra_compositor;
using V = View<int>;
using glimra_layout::Dimension;

constexpr float kWidth = 1200, kHeight = 860;

// Without a typesetter text measures empty and is not drawn: the frame's cost without text.
glimra_text::Typesetter* typesetter(bool text) {
  static glimra_text::Typesetter ts(std::make_unique<glimra_text::ScriptedFontSource>());
  return text ? &ts : nullptr;
}

const scene2d::Image& photo() {
  static const scene2d::Image img = [] {
    std::vector<std::uint8_t> px(64 * 48 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      px[i] = static_cast<std::uint8_t>(i % 256), px[i + 1] = 120, px[i + 2] = 200, px[i + 3] = 255;
    }
    return scene2d::Image::from_rgba8(64, 48, std::move(px));
  }();
  return img;
}

V card(int row, int col) {
  const Color ink{0.12f, 0.13f, 0.16f, 1}, soft{0.4f, 0.42f, 0.48f, 1};
  V image = V{};
  image.style().size = {Dimension::length(40), Dimension::length(30)};
  image.rare().image = photo();
  image.rare().image_fit = 1;
  V frame = V{}.child(std::move(image)).radius(6);
  frame.clip() = true;
  V title = V{}.text_aligned("Carta " + std::to_string(row * 10 + col), 14, ink, 0);
  title.text_spec()->weight = 600;
  V body = V{}.text_aligned("Sol en Leo, Luna en Piscis; casa " + std::to_string(col + 1), 12, soft, 0);
  V note = V{}.text_aligned("orbe 2° 14′", 11, soft, 0).ellipsis(1);
  V text = V{}.child(std::move(title)).child(std::move(body)).child(std::move(note));
  text.style().flex_direction = glimra_layout::FlexDirection::Column;
  text.style().flex_grow = 1;
  V badge = V{}.text("3", 10, Color{1, 1, 1, 1}).background(Color{0.8f, 0.2f, 0.3f, 1}).radius(8);
  badge.style().size = {Dimension::length(16), Dimension::length(16)};
  V c = V{}.child(std::move(frame)).child(std::move(text)).child(std::move(badge)).background(Color{1, 1, 1, 1});
  c.radius(10).border(1, Color{0.85f, 0.86f, 0.9f, 1}).on_click(row * 10 + col);
  c.rare().shadow = Shadow{Color{0, 0, 0, 0.15f}, 6, 0, 2, 0};
  c.style().flex_grow = 1;
  c.style().padding = {Dimension::length(8), Dimension::length(8), Dimension::length(8), Dimension::length(8)};
  c.style().gap.width = Dimension::length(8);
  return c;
}

// 41 rows of 6 cards of 8 nodes: 2,010 nodes with the rows and the root.
ViewNode screen() {
  V root;
  root.style().flex_direction = glimra_layout::FlexDirection::Column;
  root.style().gap.height = Dimension::length(6);
  root.background(Color{0.95f, 0.95f, 0.97f, 1});
  for (int r = 0; r < 41; ++r) {
    V row;
    row.style().gap.width = Dimension::length(6);
    row.style().size.height = Dimension::length(60);
    row.style().flex_shrink = 0;
    for (int c = 0; c < 6; ++c) row.child(card(r, c));
    root.child(std::move(row));
  }
  return std::move(root).into_node();
}

// Runtime state kept between frames.
struct Frame {
  explicit Frame(bool text) : ts(typesetter(text)) {}
  glimra_text::Typesetter* ts;
  LayoutTree tree;
  std::optional<RetainedLayout> retained;
  std::optional<Mounted> mounted;
  std::optional<glimra_layout::ComputedLayout> layout;
  scene2d::Scene scene;
  scene2d::RasterTarget target;
  scene2d::RasterCaches caches;

  void mount_view(ViewNode root) {
    IncrementalMount m = mount_incremental_reciclando(tree, std::move(root), std::move(retained), std::move(mounted));
    retained = std::move(m.retained);
    mounted = std::move(m.mounted);
  }
  void lay_out() {
    layout = *tree.compute_with_measure_reciclando(mounted->root, kWidth, kHeight, medidor_de(*mounted, ts),
                                                   std::move(layout));
  }
  void paint() {
    scene.reset();
    paint_range(scene, mounted->nodes, *layout, ts, {}, {}, 0, mounted->nodes.size(), Affine{});
  }
  void raster() {
    if (target.width != kWidth) target.resize(static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight));
    scene2d::rasterize(scene, target, Color{1, 1, 1, 1}, caches);
  }
  void full() {
    mount_view(screen());
    lay_out();
    paint();
    raster();
  }
};

void BM_View(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(screen());
}
BENCHMARK(BM_View)->Unit(benchmark::kMillisecond);

// Mounting from scratch (first frame) and recycled (same shape).
void BM_Mount(benchmark::State& state) {
  Frame f(false);
  f.full();
  const bool recycled = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    ViewNode root = screen();
    if (!recycled) f.retained.reset();
    state.ResumeTiming();
    f.mount_view(std::move(root));
  }
}
BENCHMARK(BM_Mount)->Arg(0)->Arg(1)->ArgNames({"recycled"})->Unit(benchmark::kMillisecond);

void BM_Layout(benchmark::State& state) {
  Frame f(state.range(1) != 0);
  f.full();
  const bool recycled = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!recycled) f.retained.reset();
    f.mount_view(screen());
    state.ResumeTiming();
    f.lay_out();
  }
}
BENCHMARK(BM_Layout)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"recycled", "text"})->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State& state) {
  Frame f(state.range(0) != 0);
  f.full();
  for (auto _ : state) f.paint();
}
BENCHMARK(BM_Paint)->Arg(0)->Arg(1)->ArgNames({"text"})->Unit(benchmark::kMillisecond);

void BM_Raster(benchmark::State& state) {
  Frame f(state.range(0) != 0);
  f.full();
  for (auto _ : state) f.raster();
}
BENCHMARK(BM_Raster)->Arg(0)->Arg(1)->ArgNames({"text"})->Unit(benchmark::kMillisecond);

// The whole frame: the first one (from scratch, cold typesetter cache aside) and recycled ones.
void BM_Frame(benchmark::State& state) {
  Frame f(state.range(1) != 0);
  f.full();
  const bool recycled = state.range(0) != 0;
  for (auto _ : state) {
    if (!recycled) f.retained.reset();
    f.full();
  }
  state.counters["nodes"] = static_cast<double>(f.mounted->nodes.size());
}
BENCHMARK(BM_Frame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"recycled", "text"})->Unit(benchmark::kMillisecond);

}  // namespace
