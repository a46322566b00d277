// One observer's-sky frame on llvmpipe, as the chart view draws it: the vector map (grid, figures,
// bright stars, bodies) rasterised and uploaded into a 1200 × 860 frame, then the catalogue stars
// above the horizon (Hipparcos, magnitude 9) added as GPU dots, waited for. Steady: the map is
// unchanged, so its raster is reused. Panned: every frame moves the sky by a pixel (a drag), so
// the frame is rasterised anew, with the map drawn from the raster and the dots laid from the
// layer kept since the drag began. Target: one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "glimra_hal/hal.hpp"
#include "glimra_raster/renderer.hpp"
#include "glimra_text/typesetter.hpp"
#include "quorin_app_glimra/chrome/cielo.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/estrellas_catalogo.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"

namespace {

using namespace quorin_app_glimra;
namespace graficas = chrome::graficas;

struct Sky {
  graficas::SkyCapture capture;
  estrellas_catalogo::StarList stars;
};

const Sky& sample_sky() {
  static const Sky sky = [] {
    auto state = astroview::compute_astro(engine::sample_chart(), false);
    if (!state) std::abort();
    std::ostringstream log;
    auto catalog = estrellas_catalogo::abrir(QUORIN_CATALOG_FILE, log);
    if (!catalog) std::abort();
    Sky s;
    s.capture.cell = std::make_shared<model::CanvasCell>();
    for (const auto& [index, p] : state->positions)
      s.capture.bodies.push_back({std::string(astroview::body_key(index)), p.altitude_deg, p.azimuth_deg});
    s.capture.lst_deg = state->lst_deg;
    s.capture.lat_deg = state->lat_deg;
    s.capture.color_a = {140 / 255.0f, 152 / 255.0f, 170 / 255.0f, 1};
    s.capture.color_b = {46 / 255.0f, 54 / 255.0f, 70 / 255.0f, 1};
    s.capture.color_c = {214 / 255.0f, 222 / 255.0f, 232 / 255.0f, 1};
    s.capture.palette = quorin_render::palette::Palette::dark();
    s.stars = estrellas_catalogo::estrellas_visibles(*catalog, state->lst_deg, state->lat_deg, 9.0f, 400'000);
    return s;
  }();
  return sky;
}

enum class Part : std::uint8_t { Both, MapOnly, StarsOnly };

void sky_frames(benchmark::State& state, bool pan_each_frame, Part part = Part::Both) {
  auto hal = glimra_hal::Hal::new_inner();
  if (!hal) {
    state.SkipWithError(hal.error().display().c_str());
    return;
  }
  auto renderer = glimra_raster::Renderer::create(*hal);
  if (!renderer) {
    state.SkipWithError(renderer.error().display().c_str());
    return;
  }
  Sky sky = sample_sky();
  glimra_text::Typesetter ts;
  constexpr std::uint32_t kW = 1200, kH = 860;
  auto frame = glimra_hal::create_intermediate(*hal->device, kW, kH).texture;
  const auto view = frame.create_view();
  // The chart body of the window: the canvas below the switch row.
  const glimra_layout::LayoutRect rect{240, 90, 720, 740};
  float dx = 0;
  sky.capture.dragging = pan_each_frame;
  const auto draw = [&]() -> bool {
    if (pan_each_frame) dx = dx > 40 ? -40 : dx + 1;
    sky.capture.pan = {dx, 0.0f};
    if (part != Part::StarsOnly) {
      scene2d::Scene scene;
      graficas::paint_sky(scene, ts, rect, sky.capture);
      const scene2d::Color ground{14 / 255.0f, 15 / 255.0f, 22 / 255.0f, 1};
      if (!renderer->render_to_view(*hal, scene, view, kW, kH, ground)) return false;
    }
    auto enc = hal->device->create_command_encoder("sky-stars");
    const glimra_compositor::GpuPaintArgs args{*hal->device, *hal->queue, enc, view, rect, kW, kH};
    if (part != Part::MapOnly) graficas::paint_sky_stars(args, sky.stars, 1.0, sky.capture.pan, false, pan_each_frame);
    hal->queue->submit(enc.finish());
    hal->queue->wait_idle();
    return true;
  };
  // The first frame builds the star pipeline and the raster caches: not part of a frame's cost.
  if (!draw()) {
    state.SkipWithError("raster failed");
    return;
  }
  // CPU time of every thread (the rasteriser's workers too) per frame: less at the mercy of a
  // busy machine than the wall clock.
  const auto process_cpu_ms = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  const double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    if (!draw()) {
      state.SkipWithError("raster failed");
      return;
    }
  }
  state.counters["cpu_all_ms"] = (process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
  state.counters["stars"] = static_cast<double>(sky.stars ? sky.stars->size() : 0);
}

void BM_SkyFrameSteady(benchmark::State& state) { sky_frames(state, false); }
void BM_SkyFramePanned(benchmark::State& state) { sky_frames(state, true); }
BENCHMARK(BM_SkyFrameSteady)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkyFramePanned)->Unit(benchmark::kMillisecond)->UseRealTime();
// The two halves of a panned frame apart, to see where the time goes.
void BM_SkyMapOnlyPanned(benchmark::State& state) { sky_frames(state, true, Part::MapOnly); }
void BM_SkyStarsOnly(benchmark::State& state) { sky_frames(state, false, Part::StarsOnly); }
BENCHMARK(BM_SkyMapOnlyPanned)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkyStarsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
