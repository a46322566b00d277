// The application's overlay view on the model start-up builds (the sample chart): with nothing
// open, which every frame asks for (target ≤ 1 ms); with the "Archivo" menu open; with the
// new-chart dialog searching the city table for "san". The runtime builds an open overlay once
// per change, not per frame.
#include <benchmark/benchmark.h>

#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/services/engine.hpp"

namespace {

using namespace quorin_app_glimra;

model::Model sample_model() {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  m.tabs.push_back({m.chart, m.render, std::nullopt});
  return m;
}

void run(benchmark::State& state, const model::Model& m) {
  for (auto _ : state) {
    auto v = Quorin::view_overlay(m);
    benchmark::DoNotOptimize(v);
  }
}

void BM_ViewOverlayNothingOpen(benchmark::State& state) { run(state, sample_model()); }
BENCHMARK(BM_ViewOverlayNothingOpen)->Unit(benchmark::kMicrosecond);

void BM_ViewOverlayMenu(benchmark::State& state) {
  model::Model m = sample_model();
  m.open_menu = model::MenuKind::Archivo;
  run(state, m);
}
BENCHMARK(BM_ViewOverlayMenu)->Unit(benchmark::kMicrosecond);

void BM_ViewOverlayDialogCitySearch(benchmark::State& state) {
  model::Model m = sample_model();
  dialog::NewChartForm form;
  form.city_query = "san";
  m.dialog = dialog::Dialog{form};
  m.dialog_focus = 5;
  run(state, m);
}
BENCHMARK(BM_ViewOverlayDialogCitySearch)->Unit(benchmark::kMicrosecond);

}  // namespace
