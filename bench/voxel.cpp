// The voxel world's upload work on the 64 × 48 × 64 demo grid: building a renderer (every occupied
// brick placed, extracted and uploaded) against a sync after one voxel edit, first the CPU
// bookkeeping alone, then on the GPU. Target: the sync costs at most 1/50 of the full build.
#include <benchmark/benchmark.h>

#include "glimra_3d/voxel.hpp"
#include "glimra_3d/voxel_bricks.hpp"
#include "glimra_3d/voxel_renderer.hpp"
#include "glimra_hal/hal.hpp"

namespace {

using glimra_3d::voxel::VoxelGrid;
using glimra_3d::voxel_renderer::BRICK;
using glimra_3d::voxel_renderer::BrickMap;
using glimra_3d::voxel_renderer::BrickUpdate;

std::size_t extract_all(const VoxelGrid& grid, const BrickUpdate& up) {
  std::size_t bytes = 0;
  for (const auto& b : up.bricks) {
    bytes += grid.extract_brick(BRICK, b.brick.x, b.brick.y, b.brick.z).size();
    bytes += grid.extract_brick_detail(BRICK, b.brick.x, b.brick.y, b.brick.z).size();
  }
  return bytes;
}

void BM_BuildDemoWorld(benchmark::State& state) {
  const VoxelGrid grid = VoxelGrid::demo_scene({64, 48, 64});
  for (auto _ : state) {
    auto [map, up] = BrickMap::create(grid);
    benchmark::DoNotOptimize(extract_all(grid, up));
  }
}
BENCHMARK(BM_BuildDemoWorld);

void BM_SyncAfterOneEdit(benchmark::State& state) {
  VoxelGrid grid = VoxelGrid::demo_scene({64, 48, 64});
  auto [map, initial] = BrickMap::create(grid);
  std::uint8_t shade = 0;
  for (auto _ : state) {
    grid.set(20, 30, 40, {shade++, 10, 10});
    const auto up = map.sync(grid);
    benchmark::DoNotOptimize(extract_all(grid, up));
  }
}
BENCHMARK(BM_SyncAfterOneEdit);

// The GPU path: uploads are waited for, so each iteration pays for what it sends.
glimra_hal::Hal& hal() {
  static glimra_hal::Hal h = *glimra_hal::Hal::new_inner();
  return h;
}

void BM_BuildDemoRenderer(benchmark::State& state) {
  const VoxelGrid grid = VoxelGrid::demo_scene({64, 48, 64});
  auto& h = hal();
  for (auto _ : state) {
    auto r = glimra_3d::VoxelRenderer::create(*h.device, *h.queue, gpu::TextureFormat::Rgba8Unorm, grid);
    h.queue->wait_idle();
    benchmark::DoNotOptimize(r.brick_usage());
  }
}
BENCHMARK(BM_BuildDemoRenderer)->Unit(benchmark::kMillisecond);

void BM_RendererSyncAfterOneEdit(benchmark::State& state) {
  VoxelGrid grid = VoxelGrid::demo_scene({64, 48, 64});
  auto& h = hal();
  auto r = glimra_3d::VoxelRenderer::create(*h.device, *h.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  std::uint8_t shade = 0;
  for (auto _ : state) {
    grid.set(20, 30, 40, {shade++, 10, 10});
    benchmark::DoNotOptimize(r.sync(*h.queue, grid));
    h.queue->wait_idle();
  }
}
BENCHMARK(BM_RendererSyncAfterOneEdit)->Unit(benchmark::kMillisecond);

}  // namespace
