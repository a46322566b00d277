// Building the Análisis dock for the sample chart with every panel open, the interpretation and
// diagnosis tiles among them, then mounting and laying it out. The budget is a quarter of a
// 16.7 ms frame.
#include <benchmark/benchmark.h>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "quorin_app_glimra/panels/tool_dock.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_corpus/corpus.hpp"

namespace {

using namespace quorin_app_glimra;

model::Model sample_model() {
  model::Model m;
  m.chart = engine::sample_chart();
  m.overlays = {model::OverlayKind::Uranian, model::OverlayKind::Lots, model::OverlayKind::FixedStars,
                model::OverlayKind::Midpoints, model::OverlayKind::Topocentric};
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  if (auto corpus = quorin_corpus::Corpus::desde_texto(quorin_corpus::corpus_ejemplo())) m.corpus = std::move(*corpus);
  for (auto p : model::panels(model::ToolCat::Analisis)) m.expanded_panels.push_back(p);
  return m;
}

void BM_AnalisisDockWithInterpretation(benchmark::State& state) {
  const model::Model m = sample_model();
  glimra_text::Typesetter ts;
  for (auto _ : state) {
    glimra_layout::LayoutTree tree;
    glimra_compositor::Mounted mounted =
        glimra_compositor::mount(tree, tools::dock_tool_content(model::ToolCat::Analisis, m, m.theme).into_node());
    const auto layout =
        tree.compute_with_measure_reciclando(mounted.root, 300, 860, glimra_compositor::medidor_de(mounted, &ts));
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_AnalisisDockWithInterpretation)->Unit(benchmark::kMillisecond);

}  // namespace
