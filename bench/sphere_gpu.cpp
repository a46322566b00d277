// The 3D chart view of the sample chart. Targets: building the scene and the labels within an
// eighth of a 60 Hz frame (2.1 ms); one 720 × 720 frame (scene at 2×, bloom) within two frames
// (33.3 ms) on llvmpipe, waited for.
#include <benchmark/benchmark.h>

#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "quorin_app_glimra/chrome/sphere_gpu.hpp"
#include "quorin_app_glimra/services/engine.hpp"

namespace {

using namespace quorin_app_glimra;

quorin_render::RenderModel sample() { return engine::compute(engine::sample_chart(), {}, 1, false, 0, false).model; }

void BM_SphereGeometryAndLabels(benchmark::State& state) {
  const auto render = sample();
  const auto palette = quorin_render::palette::Palette::dark();
  for (auto _ : state) {
    auto geom = sphere_gpu::sphere_geometry(render, palette);
    auto labels = sphere_gpu::sphere_labels(render, palette);
    benchmark::DoNotOptimize(geom);
    benchmark::DoNotOptimize(labels);
  }
}
BENCHMARK(BM_SphereGeometryAndLabels)->Unit(benchmark::kMicrosecond);

void BM_SphereFrame720(benchmark::State& state) {
  auto hal = glimra_hal::Hal::new_inner();
  if (!hal) {
    state.SkipWithError(hal.error().display().c_str());
    return;
  }
  constexpr std::uint32_t kS = 720;
  const auto render = sample();
  const auto geom = sphere_gpu::sphere_geometry(render, quorin_render::palette::Palette::dark());
  const auto q = sphere_gpu::north_orient(render);
  auto target = glimra_hal::create_intermediate(*hal->device, kS, kS);
  auto slot = sphere_gpu::slot();
  const auto frame = [&] {
    auto enc = hal->device->create_command_encoder("sphere-bench");
    sphere_gpu::paint(*slot, *hal->device, *hal->queue, enc, target.view, kS, kS, {0, 0, kS, kS}, geom, q, 3.0f);
    hal->queue->submit(enc.finish());
    hal->queue->wait_idle();
  };
  frame();  // creation and the first upload stay out of the timing
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereFrame720)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
