// One presented frame on llvmpipe at 1200 × 860: the raster's upload into the intermediate
// texture, the blit onto the swapchain texture and the present, waited for. Target: 4 ms, a
// quarter of a 60 Hz frame, so the CPU raster keeps most of the frame. The surface is headless
// (EGL surfaceless) without read-back, so presenting costs no more than a window's swap.
#include <benchmark/benchmark.h>

#include <vector>

#include "glimra_hal/surface.hpp"
#include "winlayer/fake.hpp"

namespace {

constexpr std::uint32_t kW = 1200, kH = 860;

// The three steps, or one of them: bit 0 upload, bit 1 blit and present.
void run(benchmark::State& state, int steps) {
  winlayer::FakeEventLoop loop;
  auto window = *loop.create_window({"bench", kW, kH});
  loop.window(window->id())->script()->read_back_presented = false;
  auto hal = glimra_hal::Hal::new_inner();
  if (!hal) {
    state.SkipWithError(hal.error().display().c_str());
    return;
  }
  auto surface = glimra_hal::WindowSurface::create(*hal, window);
  if (!surface) {
    state.SkipWithError(surface.error().display().c_str());
    return;
  }
  // A cairo-like BGRA raster with some variation, as the renderer uploads it.
  std::vector<std::uint32_t> raster(std::size_t{kW} * kH);
  for (std::size_t i = 0; i < raster.size(); ++i)
    raster[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  for (auto _ : state) {
    auto frame = surface->acquire();
    if (!frame) {
      state.SkipWithError(frame.error().display().c_str());
      return;
    }
    if (steps & 1)
      hal->queue->write_texture({frame->intermediate_view.texture()}, std::as_bytes(std::span(raster)),
                                {0, kW * 4, kH, gpu::TextureFormat::Bgra8Unorm}, {kW, kH, 1});
    if (steps & 2) surface->present(std::move(*frame), *hal);
    hal->queue->wait_idle();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_UploadBlitPresent(benchmark::State& state) { run(state, 3); }
void BM_Upload(benchmark::State& state) { run(state, 1); }
void BM_BlitPresent(benchmark::State& state) { run(state, 2); }
BENCHMARK(BM_UploadBlitPresent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlitPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
