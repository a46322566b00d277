// A frame like the chart-wheel screen at 1200 × 860: a gradient disc, 12 sectors, 36 ticks, 80
// aspect lines and 40 rounded panels with shadows. Rasterising it must leave most of a 16.7 ms
// frame for upload and present (target: 11 ms on one core); its fingerprint costs at most 2 %
// of that.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "glimra_raster/huella.hpp"
#include "scene2d/raster.hpp"

namespace {

using namespace scene2d;

Scene wheel_frame() {
  Scene s;
  const Affine id = Affine::identity();
  const Point c{600, 430};
  const double r_out = 380, r_in = 300, r_core = 120;
  constexpr double pi = std::numbers::pi;
  s.fill(Fill::NonZero, id, Color{0.055f, 0.063f, 0.086f, 1}, std::nullopt, Rect{0, 0, 1200, 860});
  s.fill(Fill::NonZero, id,
         Gradient::radial(c, 0, c, r_out, {{0, Color{0.16f, 0.18f, 0.24f, 1}}, {1, Color{0.07f, 0.08f, 0.11f, 1}}}),
         std::nullopt, Circle{c, r_out});
  for (int i = 0; i < 12; ++i) {  // sectors: annular wedges between r_in and r_out
    const double a0 = i * pi / 6, a1 = (i + 1) * pi / 6;
    auto at = [&](double r, double a) { return Point{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
    BezPath p;
    p.move_to(at(r_in, a0));
    p.line_to(at(r_out, a0));
    p.arc_to(at(r_out, a0), {r_out, r_out}, 0, false, true, at(r_out, a1));
    p.line_to(at(r_in, a1));
    p.arc_to(at(r_in, a1), {r_in, r_in}, 0, false, false, at(r_in, a0));
    p.close_path();
    const float k = static_cast<float>(i % 4) / 4;
    s.fill(Fill::NonZero, id, Color{0.2f + 0.2f * k, 0.3f, 0.5f - 0.2f * k, 0.35f}, std::nullopt, p);
    s.stroke(Stroke(1.5), id, Color{0.8f, 0.85f, 0.9f, 0.6f}, std::nullopt, p);
  }
  for (int i = 0; i < 36; ++i) {  // ticks
    const double a = i * pi / 18;
    const Point p0{c.x + r_in * std::cos(a), c.y + r_in * std::sin(a)};
    const Point p1{c.x + (r_in - 14) * std::cos(a), c.y + (r_in - 14) * std::sin(a)};
    s.stroke(Stroke(1).with_caps(Cap::Butt), id, Color{0.85f, 0.87f, 0.9f, 1}, std::nullopt, Line{p0, p1});
  }
  s.stroke(Stroke(1), id, Color{0.7f, 0.7f, 0.75f, 1}, std::nullopt, Circle{c, r_core});
  for (int i = 0; i < 80; ++i) {  // aspect lines across the core
    const double a = i * 0.61, b = a + 1.3 + (i % 7) * 0.4;
    const Point p0{c.x + r_core * std::cos(a), c.y + r_core * std::sin(a)};
    const Point p1{c.x + r_core * std::cos(b), c.y + r_core * std::sin(b)};
    Stroke st(1.2);
    if (i % 3 == 0) st.with_dashes(0, {5, 3});
    s.stroke(st, id, Color{i % 2 ? 0.86f : 0.3f, 0.4f, i % 2 ? 0.4f : 0.86f, 0.8f}, std::nullopt, Line{p0, p1});
  }
  for (int i = 0; i < 40; ++i) {  // side panels with shadows
    const double x = i < 20 ? 12 : 1200 - 12 - 170, y = 10 + (i % 20) * 42;
    const Rect r{x, y, x + 170, y + 36};
    s.draw_blurred_rounded_rect(Affine::translate(0, 2), r, Color{0, 0, 0, 0.45f}, 8, 6);
    s.fill(Fill::NonZero, id, Color{0.086f, 0.1f, 0.14f, 1}, std::nullopt, RoundedRect(r, 8));
    s.stroke(Stroke(1), id, Color{0.2f, 0.24f, 0.3f, 1}, std::nullopt, RoundedRect(r, 8));
  }
  return s;
}

void BM_RasterWheelFrame(benchmark::State& state) {
  const Scene s = wheel_frame();
  RasterTarget t;
  t.resize(1200, 860);
  RasterCaches caches;
  rasterize(s, t, Color{0, 0, 0, 1}, caches);  // warm the masks, as every frame after the first
  for (auto _ : state) {
    rasterize(s, t, Color{0, 0, 0, 1}, caches);
    benchmark::DoNotOptimize(t.pixels.data());
  }
}
BENCHMARK(BM_RasterWheelFrame)->Unit(benchmark::kMillisecond);

void BM_FingerprintWheelFrame(benchmark::State& state) {
  const Scene s = wheel_frame();
  for (auto _ : state) benchmark::DoNotOptimize(glimra_raster::huella::huella_escena(s));
}
BENCHMARK(BM_FingerprintWheelFrame)->Unit(benchmark::kMicrosecond);

void BM_PaintWheelFrame(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wheel_frame());
}
BENCHMARK(BM_PaintWheelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
