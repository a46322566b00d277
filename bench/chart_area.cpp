// One frame of the chart area with the sample chart at 1200 × 860: view, mount and layout, paint,
// CPU raster; and the whole main window the same way. Each frame has to fit in 16.7 ms.
#include <benchmark/benchmark.h>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/paint.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "scene2d/raster.hpp"

namespace {

using namespace quorin_app_glimra;

void BM_ChartAreaFrame(benchmark::State& state) {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, {}, 1, false, 0, false).model;
  m.tabs.push_back({m.chart, m.render, std::nullopt});
  glimra_text::Typesetter ts;
  scene2d::RasterTarget target;
  target.resize(1200, 860);
  for (auto _ : state) {
    chrome::AppView row;
    row.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    row.child(chrome::graficas::center_view(m, m.theme));
    glimra_layout::LayoutTree tree;
    glimra_compositor::Mounted mounted = glimra_compositor::mount(tree, std::move(row).into_node());
    const auto layout =
        *tree.compute_with_measure_reciclando(mounted.root, 1200, 860, glimra_compositor::medidor_de(mounted, &ts));
    scene2d::Scene scene;
    glimra_compositor::paint_range(scene, mounted.nodes, layout, &ts, {}, {}, 0, mounted.nodes.size(), {});
    scene2d::rasterize(scene, target, scene2d::Color{0, 0, 0, 1});
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_ChartAreaFrame)->Unit(benchmark::kMillisecond);

// The whole main window as start-up builds it (the chart area between the docks, the default
// topocentric overlay) at 1200 × 860: view, mount and layout, paint, CPU raster.
void BM_MainWindowFrame(benchmark::State& state) {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  m.tabs.push_back({m.chart, m.render, std::nullopt});
  glimra_text::Typesetter ts;
  scene2d::RasterTarget target;
  target.resize(1200, 860);
  for (auto _ : state) {
    glimra_layout::LayoutTree tree;
    glimra_compositor::Mounted mounted = glimra_compositor::mount(tree, Quorin::view(m).into_node());
    const auto layout =
        *tree.compute_with_measure_reciclando(mounted.root, 1200, 860, glimra_compositor::medidor_de(mounted, &ts));
    scene2d::Scene scene;
    glimra_compositor::paint_range(scene, mounted.nodes, layout, &ts, {}, {}, 0, mounted.nodes.size(), {});
    scene2d::rasterize(scene, target, scene2d::Color{0, 0, 0, 1});
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_MainWindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
