// The whole road for the sample chart (Lima, 1990-06-21 12:00 at UTC−5): stored chart → natal
// chart → render model → wheel drawing commands, with the natal cache cold (a new time offset
// every iteration, so the ephemeris is always consulted) and warm (the same chart again, as a
// redraw does). Beside it the Swiss Ephemeris computes the same twelve points (Sun to Pluto, the
// mean node and its mirror) and the Placidus cusps with its analytic ephemeris.
#include <benchmark/benchmark.h>

#include "quorin_engine/entry.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/wheel.hpp"

#ifdef QUORIN_HAVE_SWE
#include "swiss_chart.hpp"
#endif

namespace {

quorin_engine::ComposeOptions app_options() {
  quorin_engine::ComposeOptions o;
  o.minor = true;
  o.dignities = true;
  return o;
}

void road(benchmark::State& state, bool cold) {
  const quorin_model::Chart chart = quorin_model::sample_chart();
  const auto options = app_options();
  const auto wheel = quorin_render::draw::CompositionOpts::defaults();
  std::int64_t offset = 0;
  for (auto _ : state) {
    // Cold: a minute later every time, a key the cache has never seen.
    auto model = quorin_engine::compose_with_options(chart, cold ? ++offset : 0, {}, options);
    if (!model) {
      state.SkipWithError(model.error().display().c_str());
      break;
    }
    auto commands = quorin_render::draw::compose_wheel(*model, wheel);
    benchmark::DoNotOptimize(commands);
  }
}

void BM_EngineRoadCold(benchmark::State& state) { road(state, true); }
void BM_EngineRoadWarm(benchmark::State& state) { road(state, false); }
BENCHMARK(BM_EngineRoadCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineRoadWarm)->Unit(benchmark::kMicrosecond);

#ifdef QUORIN_HAVE_SWE
void BM_SwissEphemerisSamePoints(benchmark::State& state) {
  swe_set_ephe_path(nullptr);
  int minute = 0;
  for (auto _ : state) {
    // A minute later every time, like the cold road.
    bench_peer::swiss_chart(1990, 6, 21, 17, minute, 0.0);
    minute = (minute + 1) % 60;
  }
}
BENCHMARK(BM_SwissEphemerisSamePoints)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
