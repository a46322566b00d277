// 5,000 star squares flushed through the GPU shape batch onto a 1200 × 860 target on llvmpipe,
// waited for: the sky view's star pass. Target: within one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "glimra_raster/gpu.hpp"
#include "vitrel_render/gpu_canvas.hpp"

namespace {

// The target's size; every star's position is drawn uniformly inside it, so no square falls wholly
// off the target.
constexpr std::uint32_t kW = 1200, kH = 860;

void BM_FlushStarSquares(benchmark::State& state) {
  auto hal = glimra_hal::Hal::new_inner();
  // Without a GPU device the benchmark is skipped with the device error instead of timed.
  if (!hal) {
    state.SkipWithError(hal.error().display().c_str());
    return;
  }
  auto& dev = *hal->device;
  auto target = glimra_hal::create_intermediate(dev, kW, kH).texture;
  const auto view = target.create_view();
  auto pipes = glimra_raster::gpu::GpuPipelines::shared(dev);
  std::mt19937 rng(1);
  // Each star is x in [0, kW), y in [0, kH), a side of 1 to 4 pixels and a brightness of 0.4 to 1.
  std::uniform_real_distribution<float> ux(0, kW), uy(0, kH), us(1, 4), ub(0.4f, 1);
  std::vector<std::array<float, 4>> stars(static_cast<std::size_t>(state.range(0)));
  // The fixed seed gives the same star field on every run, so runs can be compared.
  for (auto& s : stars) s = {ux(rng), uy(rng), us(rng), ub(rng)};
  for (auto _ : state) {
    // Batch and canvas are built anew each iteration, so recording the squares counts toward each
    // frame.
    glimra_raster::gpu::GpuBatch batch(pipes);
    vitrel_render::GpuSceneCanvas canvas(batch);
    // Each star becomes a square of side s[2] at (s[0], s[1]), its red and green set to its
    // brightness.
    for (const auto& s : stars) canvas.fill_rect({s[0], s[1], s[2], s[2]}, {s[3], s[3], 1, 1});
    auto enc = dev.create_command_encoder("stars");
    std::move(batch).flush(dev, *hal->queue, enc, view, kW, kH, glimra_raster::gpu::TargetLoad::keep());
    hal->queue->submit(enc.finish());
    // Waiting for the queue puts the GPU's work inside the real-time measurement.
    hal->queue->wait_idle();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlushStarSquares)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
