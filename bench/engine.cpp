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
#include <swephexp.h>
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
  const int flags = SEFLG_MOSEPH | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  const int bodies[] = {SE_SUN,    SE_MOON,   SE_MERCURY, SE_VENUS, SE_MARS,     SE_JUPITER,
                        SE_SATURN, SE_URANUS, SE_NEPTUNE, SE_PLUTO, SE_MEAN_NODE};
  double points[12][6];
  double cusps[13], ascmc[10];
  char serr[256];
  int minute = 0;
  for (auto _ : state) {
    double jd[2];  // TT and UT1; a minute later every time, like the cold road
    swe_utc_to_jd(1990, 6, 21, 17, minute, 0.0, SE_GREG_CAL, jd, serr);
    minute = (minute + 1) % 60;
    for (int k = 0; k < 11; ++k) swe_calc(jd[0], bodies[k], flags, points[k], serr);
    points[11][0] = points[10][0] + 180.0;  // the south node
    swe_houses_ex(jd[1], 0, -12.0464, -77.0428, 'P', cusps, ascmc);
    benchmark::DoNotOptimize(points);
    benchmark::DoNotOptimize(cusps);
    benchmark::DoNotOptimize(ascmc);
  }
}
BENCHMARK(BM_SwissEphemerisSamePoints)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
