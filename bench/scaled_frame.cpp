// The main window's full frame through the runtime on a headless surface after a message that
// changes the chart's zoom (so the scene changes and is rasterised anew): the start-up window
// (the sample chart between both docks) laid out at 1200 × 860 logical pixels and drawn at the
// desktop's scale 1 (1200 × 860 physical pixels) and 2 (2400 × 1720): view, mount, layout,
// paint, scaling, raster, upload and present. Target: the 16.7 ms frame at scale 1; at scale 2
// four times the pixels are rasterised and uploaded.
#include <benchmark/benchmark.h>

#include <string>

#include "glimra_ui/runtime.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "winlayer/fake.hpp"

namespace {

using namespace quorin_app_glimra;

// quorin's view over a model built in place: no files, no threads, no library.
struct MainWindow {
  using Model = model::Model;
  using Msg = model::Msg;
  static constexpr std::string_view title = "bench";
  static Model init(glimra_ui::Handle<Msg>&) {
    Model m;
    m.chart = engine::sample_chart();
    m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
    m.tabs.push_back({m.chart, m.render, std::nullopt});
    return m;
  }
  static glimra_compositor::View<Msg> view(const Model& m) { return Quorin::view(m); }
  static std::optional<glimra_compositor::View<Msg>> view_overlay(const Model& m) { return Quorin::view_overlay(m); }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) {
    m.zoom = m.zoom == 1.0f ? 1.01f : 1.0f;
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

using Msg = model::Msg;

struct Rig {
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<MainWindow> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
  explicit Rig(double scale) {
    loop.scale = scale;
    rt.resumed(loop);
    loop.window(1)->script()->read_back_presented = false;
    full_frame();
  }
  void full_frame() {
    rt.handle_user_event(loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg(model::msg::Zoom{1.0f}))});
    rt.window_event(loop, 1, winlayer::RedrawRequested{});
    rt.state()->hal.queue->wait_idle();
  }
};

void BM_MainWindowFullFrame(benchmark::State& state) {
  Rig rig(static_cast<double>(state.range(0)));
  for (auto _ : state) rig.full_frame();
  const gpu::Size2u size = rig.loop.window(1)->inner_size();
  state.counters["physical_w"] = size.width;
  state.counters["physical_h"] = size.height;
}
BENCHMARK(BM_MainWindowFullFrame)->Arg(1)->Arg(2)->ArgNames({"scale"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
