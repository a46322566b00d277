// One natal chart with the default settings (Sun to Pluto, mean node and its mirror, Placidus,
// tropical) from a session opened once, beside the Swiss Ephemeris computing the same chart with
// its analytic ephemeris (the same twelve points and the Placidus cusps) in the same run. The
// birth moment moves by about a minute every iteration so that neither side can reuse a result.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "quorin_astrology/chart.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

#ifdef QUORIN_HAVE_SWE
#include "swiss_chart.hpp"
#endif

namespace {

using quorin_astrology::birth_data::BirthData;
using quorin_astrology::chart::NatalChart;
using quorin_astrology::chart_config::ChartConfig;

using quorin_core::RAD_TO_DEG;
// Lima, 1990-06-21 12:00 local time (17:00 UTC).
constexpr double kLatDeg = -12.0464;
constexpr double kLonDeg = -77.0428;
constexpr double kUtcJd = 2448064.5 + 17.0 / 24.0;

double step_days(std::int64_t i) { return static_cast<double>(i % 1024) * 0.000731; }

void BM_NatalChartCompute(benchmark::State& state) {
  static const quorin_sky::EphemerisSession session = [] {
    auto s = quorin_sky::EphemerisSession::open({});
    if (!s) std::abort();
    return std::move(*s);
  }();
  const ChartConfig config = ChartConfig::defaults();
  BirthData birth;
  birth.location = *quorin_core::Location::create(kLatDeg / RAD_TO_DEG, kLonDeg / RAD_TO_DEG, 0.0);
  std::int64_t i = 0;
  for (auto _ : state) {
    birth.instant = quorin_sky::Instant(2448064.5, 17.0 / 24.0 + step_days(i++));
    auto chart = NatalChart::compute(birth, config, session);
    if (!chart) state.SkipWithError(chart.error().display().c_str());
    benchmark::DoNotOptimize(chart);
  }
}
BENCHMARK(BM_NatalChartCompute)->Unit(benchmark::kMicrosecond);

#ifdef QUORIN_HAVE_SWE
void BM_SwissEphemerisChart(benchmark::State& state) {
  swe_set_ephe_path(nullptr);
  // The civil UTC readings of the same moments, prepared outside the timed loop.
  struct Civil {
    int y, m, d, h, mi;
    double s;
  };
  static Civil civil[1024];
  for (int k = 0; k < 1024; ++k) {
    Civil& c = civil[k];
    double hours;
    swe_revjul(kUtcJd + step_days(k), SE_GREG_CAL, &c.y, &c.m, &c.d, &hours);
    c.h = static_cast<int>(hours);
    c.mi = static_cast<int>((hours - c.h) * 60.0);
    c.s = ((hours - c.h) * 60.0 - c.mi) * 60.0;
  }
  std::int64_t i = 0;
  for (auto _ : state) {
    const Civil& c = civil[i++ % 1024];
    bench_peer::swiss_chart(c.y, c.m, c.d, c.h, c.mi, c.s);
  }
}
BENCHMARK(BM_SwissEphemerisChart)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
