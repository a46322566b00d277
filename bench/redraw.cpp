// The runtime's frame on a headless surface at 1200 × 860 with a screen of about 2,000 nodes:
// the full frame (view, mount, layout, paint, raster, present) after each message, and the fast
// path that re-presents the retained scene. Targets: the full frame within 16.7 ms, the fast
// path within a quarter of that.
#include <benchmark/benchmark.h>

#include <string>

#include "glimra_ui/runtime.hpp"
#include "winlayer/fake.hpp"

namespace {

using glimra_compositor::Color;
using glimra_layout::Dimension;
using V = glimra_ui::View<int>;

// Builds three nodes: the card and its dot and bar. The bar's width is 20 + i % 40 px, so a
// shifted index changes the layout; for example, i = 45 gives 25 px. Clicking the card sends i as
// the message.
V card(int i) {
  V dot;
  dot.style().size = {Dimension::length(12), Dimension::length(12)};
  dot.background(Color{0.8f, 0.2f, 0.3f, 1}).radius(6);
  V bar;
  bar.style().size = {Dimension::length(static_cast<float>(20 + i % 40)), Dimension::length(6)};
  bar.background(Color{0.3f, 0.5f, 0.9f, 1}).radius(3);
  V c;
  c.child(std::move(dot)).child(std::move(bar)).background(Color{1, 1, 1, 1}).radius(8);
  c.border(1, Color{0.85f, 0.86f, 0.9f, 1}).on_click(i);
  c.style().flex_grow = 1;
  c.style().padding = {Dimension::length(6), Dimension::length(6), Dimension::length(6), Dimension::length(6)};
  c.style().gap.width = Dimension::length(6);
  return c;
}

// 66 rows of 10 cards of 3 nodes: 2,047 nodes with the rows and the root.
struct Pantalla {
  static constexpr std::string_view title = "bench";
  struct Model {
    int version = 0;
  };
  using Msg = int;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model& m) {
    V root;
    root.style().flex_direction = glimra_layout::FlexDirection::Column;
    root.style().gap.height = Dimension::length(4);
    root.background(Color{0.95f, 0.95f, 0.97f, 1});
    for (int r = 0; r < 66; ++r) {
      V row;
      row.style().gap.width = Dimension::length(4);
      row.style().size.height = Dimension::length(24);
      row.style().flex_shrink = 0;
      // Adding m.version to each index shifts every card's bar width and click message after each
      // update, so all 660 cards differ from the previous frame.
      for (int c = 0; c < 10; ++c) row.child(card(r * 10 + c + m.version));
      root.child(std::move(row));
    }
    return root;
  }
  static std::optional<V> view_overlay(const Model&) { return std::nullopt; }
  // Every message, whatever its value, only bumps the version, which forces a new view.
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) {
    ++m.version;
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

// Members are initialised in declaration order, and each initialiser uses the ones above it, so
// this order must be kept.
struct Rig {
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<Pantalla> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
  // The constructor draws one frame before any timing, so each benchmark's first timed redraw
  // follows an already drawn frame.
  Rig() {
    rt.resumed(loop);
    loop.window(1)->script()->read_back_presented = false;
    redraw();
  }
  void redraw() { rt.window_event(loop, 1, winlayer::RedrawRequested{}); }
};

void BM_HandleRedrawFull(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    // Message 1 runs update, so the redraw after it rebuilds the whole frame.
    rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(1)});
    rig.redraw();
    // Waiting for the queue puts the GPU's work inside each timed iteration.
    rig.rt.state()->hal.queue->wait_idle();
  }
}
BENCHMARK(BM_HandleRedrawFull)->Unit(benchmark::kMillisecond);

void BM_HandleRedrawFastPath(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    // No message comes between these redraws, so the model and its view stay unchanged.
    rig.redraw();
    rig.rt.state()->hal.queue->wait_idle();
  }
  // This global counter is read once, after the loop, and reported beside the timing.
  state.counters["retained"] = static_cast<double>(glimra_ui::RETENIDOS.load());
}
BENCHMARK(BM_HandleRedrawFastPath)->Unit(benchmark::kMillisecond);

}  // namespace
