// Birth-time rectification of the sample chart (Lima, 1990-06-21 12:00 at UTC−5) with a window
// of 120 minutes: 241 candidates a minute apart, then 121 a second apart around the best, each a
// full natal chart scored by its topocentric primary directions. Beside it the Swiss Ephemeris
// computes 362 charts of the same twelve points with Placidus cusps at the same moments from
// its analytic ephemeris, in the same run. The stored time alternates by a second between
// iterations so that the engine's small natal cache never serves a candidate.
#include <benchmark/benchmark.h>

#include <vector>

#include "quorin_engine/rectification.hpp"
#include "quorin_model/chart.hpp"

#ifdef QUORIN_HAVE_SWE
#include "swiss_chart.hpp"
#endif

namespace {

void BM_RectificationWindow120(benchmark::State& state) {
  quorin_model::Chart chart = quorin_model::sample_chart();
  const double stored_second = chart.birth_data.second;
  const std::vector<double> events = {18.4, 27.9, 35.25, 51.6};
  std::int64_t i = 0;
  for (auto _ : state) {
    chart.birth_data.second = stored_second + static_cast<double>(i++ % 2);
    auto r = quorin_engine::rectificar(chart, events, 120, "Naibod");
    if (!r) {
      state.SkipWithError(r.error().display().c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  state.counters["charts"] = 362;
}
BENCHMARK(BM_RectificationWindow120)->Unit(benchmark::kMillisecond);

#ifdef QUORIN_HAVE_SWE
void BM_SwissEphemeris362Charts(benchmark::State& state) {
  swe_set_ephe_path(nullptr);
  // The rectification's moments as UTC seconds from 17:00: the minutes of ±120, then the
  // seconds of ±60 around the stored time.
  std::vector<int> offsets;
  for (int m = -120; m <= 120; ++m) offsets.push_back(60 * m);
  for (int s = -60; s <= 60; ++s) offsets.push_back(s);
  for (auto _ : state) {
    for (const int offset : offsets) {
      const int total = 17 * 3600 + offset;
      bench_peer::swiss_chart(1990, 6, 21, total / 3600, total / 60 % 60, static_cast<double>(total % 60));
    }
  }
  state.counters["charts"] = 362;
}
BENCHMARK(BM_SwissEphemeris362Charts)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
