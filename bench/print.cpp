// One print of the sample chart on the software GPU (llvmpipe): page layout, off-screen render at
// 2.5x, read-back, PNG encoding, file write and viewer start (a stand-in viewer that exits at
// once), all on the print's worker: under 2 s. On the UI thread the Print message only builds the
// page's view: under 100 ms.
#include <benchmark/benchmark.h>

#include "print_folder.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/ops/imprimir.hpp"
#include "quorin_app_glimra/services/engine.hpp"

namespace {

using namespace quorin_app_glimra;
void BM_PrintSampleChart(benchmark::State& state) {
  const PrintFolder folder;
  if (folder.dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  for (auto _ : state) {
    auto r = print::imprimir_carta(m);
    if (!r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PrintSampleChart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintOnTheUiThread(benchmark::State& state) {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  for (auto _ : state) {
    auto page = chrome::impresion::print_page_content(m);
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_PrintOnTheUiThread)->Unit(benchmark::kMillisecond);

}  // namespace
