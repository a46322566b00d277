// The typesetter's shape cache: a frame's labels come from the cache, and a hit costs a small
// fraction of shaping the label again. Targets: the ~300 labels of a frame within 1 ms; a hit at
// least 20 times cheaper than a miss of the same label.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "glimra_text/typesetter.hpp"

namespace {

using glimra_text::Typesetter;

std::vector<std::string> frame_labels() {
  static const char* kBodies[] = {"Sol",     "Luna",   "Mercurio", "Venus",  "Marte",  "Júpiter", "Saturno", "Urano",
                                  "Neptuno", "Plutón", "Nodo N",   "Lilith", "Quirón", "Asc",     "MC"};
  std::vector<std::string> out;
  for (int i = 0; i < 300; ++i) out.push_back(fmt::format("{} {}°{:02}′ ♄", kBodies[i % 15], i % 30, (i * 7) % 60));
  return out;
}

glimra_text::Layout label(Typesetter& ts, const std::string& text) {
  return ts.layout(text, 13, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0);
}

void BM_FrameLabelsFromCache(benchmark::State& state) {
  Typesetter ts;
  const auto labels = frame_labels();
  for (const auto& l : labels) label(ts, l);
  for (auto _ : state)
    for (const auto& l : labels) benchmark::DoNotOptimize(label(ts, l));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(labels.size()));
}
BENCHMARK(BM_FrameLabelsFromCache)->Unit(benchmark::kMicrosecond);

void BM_LabelHit(benchmark::State& state) {
  Typesetter ts;
  const std::string text = "Júpiter 12°34′ ♃ en Sagitario";
  label(ts, text);
  for (auto _ : state) benchmark::DoNotOptimize(label(ts, text));
}
BENCHMARK(BM_LabelHit);

void BM_LabelMiss(benchmark::State& state) {
  Typesetter ts;
  const std::string text = "Júpiter 12°34′ ♃ en Sagitario";
  for (auto _ : state) {
    ts.font_context_mut();  // empties the cache: every layout below is shaped anew
    benchmark::DoNotOptimize(label(ts, text));
  }
}
BENCHMARK(BM_LabelMiss);

}  // namespace
