// Inputs built to be slow: a message catalogue made of broken entries, and two configuration
// layers whose keys interleave. Both should grow linearly with the size (see the Big-O line).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "base/json.hpp"
#include "vocet_localize/fluent.hpp"
#include "vuxo_config/layers.hpp"

namespace {

void BM_CatalogueOfBrokenEntries(benchmark::State& state) {
  std::string src;
  // Every line "m}\n" is one broken entry, so 10,000 entries make a 30,000-byte source.
  for (std::int64_t i = 0; i < state.range(0); ++i) src += "m}\n";
  for (auto _ : state) {
    auto r = vocet_localize::parse_resource(src);
    benchmark::DoNotOptimize(r);
  }
  // Passes the entry count to the linear fit that Complexity(oN) checks.
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(src.size()));
}
BENCHMARK(BM_CatalogueOfBrokenEntries)->RangeMultiplier(2)->Range(10'000, 160'000)->Complexity(benchmark::oN);

base::json::Value config_layer(std::int64_t keys, int parity) {
  base::json::Object top, inner;
  // Parity 0 takes even indices and parity 1 odd ones, so the two layers never share a top-level
  // key. Zero-padding to seven digits, as in "k0000002", makes their text order follow the
  // numbers, so the keys alternate between layers.
  for (std::int64_t i = parity; i < keys; i += 2) {
    const std::string key = fmt::format("k{:07}", i);
    top.push_back(base::json::Member{key, base::json::Value(static_cast<double>(i)), {}});
    inner.push_back(base::json::Member{key, base::json::Value(true), {}});
  }
  // The nested "n" object holds the same interleaved keys, so the merge also has to descend one
  // level.
  top.push_back(base::json::Member{"n", base::json::Value(std::move(inner)), {}});
  base::json::Value v(std::move(top));
  vuxo_config::canonicalize(v);
  return v;
}

void BM_ConfigMergeInterleaved(benchmark::State& state) {
  const base::json::Value even = config_layer(state.range(0), 0);
  const base::json::Value odd = config_layer(state.range(0), 1);
  for (auto _ : state) {
    // The copies are made with the timer paused because the merge changes base and consumes
    // overlay.
    state.PauseTiming();
    base::json::Value base = even;
    base::json::Value overlay = odd;
    state.ResumeTiming();
    vuxo_config::merge_json(base, std::move(overlay));
    benchmark::DoNotOptimize(base);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConfigMergeInterleaved)->RangeMultiplier(2)->Range(10'000, 160'000)->Complexity(benchmark::oN);

}  // namespace
