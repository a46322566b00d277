// The astrology engine's main request: one session opened once, then the twelve bodies of a
// default chart (Sun to Pluto, mean node, mean Lilith) at one instant with their rates, through
// `body_apparent`. Beside it the Swiss Ephemeris computes the same twelve points with speeds from
// its built-in analytic ephemeris (geometric, true equinox of date) in the same run. The instant
// moves every iteration so nothing can be reused.
#include <benchmark/benchmark.h>

#include "quorin_sky/session.hpp"

#ifdef QUORIN_HAVE_SWE
#include <swephexp.h>
#endif

namespace {

using quorin_sky::Body;
using quorin_sky::Instant;

constexpr Body CHART[] = {Body::Sun,    Body::Moon,   Body::Mercury, Body::Venus, Body::Mars,     Body::Jupiter,
                          Body::Saturn, Body::Uranus, Body::Neptune, Body::Pluto, Body::MeanNode, Body::MeanLilith};

constexpr double BASE_JD = 2460676.5;  // 2025-01-01

Instant instant_of(std::int64_t i) { return Instant(BASE_JD, static_cast<double>(i % 1024) * 0.0137); }

const quorin_sky::EphemerisSession& session() {
  static const quorin_sky::EphemerisSession s = *quorin_sky::EphemerisSession::open({});
  return s;
}

void BM_SessionTwelveChartBodies(benchmark::State& state) {
  const auto& s = session();
  std::int64_t i = 0;
  for (auto _ : state) {
    const Instant t = instant_of(i++);
    for (Body b : CHART) benchmark::DoNotOptimize(s.body_apparent(b, t));
  }
}
BENCHMARK(BM_SessionTwelveChartBodies)->Unit(benchmark::kMicrosecond);

// One body alone, for the cost of a root-search step.
void BM_SessionMoon(benchmark::State& state) {
  const auto& s = session();
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.body_apparent(Body::Moon, instant_of(i++)));
}
BENCHMARK(BM_SessionMoon)->Unit(benchmark::kMicrosecond);

#ifdef QUORIN_HAVE_SWE
void BM_SwissEphemerisTwelveChartBodies(benchmark::State& state) {
  swe_set_ephe_path(nullptr);
  const int bodies[] = {SE_SUN,    SE_MOON,   SE_MERCURY, SE_VENUS, SE_MARS,      SE_JUPITER,
                        SE_SATURN, SE_URANUS, SE_NEPTUNE, SE_PLUTO, SE_MEAN_NODE, SE_MEAN_APOG};
  const int flags = SEFLG_MOSEPH | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  std::int64_t i = 0;
  double xx[6];
  char err[256];
  for (auto _ : state) {
    // The same UTC instant read as TT through the session's own conversion would add its cost;
    // a fixed offset keeps the comparison to the positions.
    const double jd = BASE_JD + static_cast<double>(i++ % 1024) * 0.0137 + 69.2 / 86400.0;
    for (int b : bodies) {
      benchmark::DoNotOptimize(swe_calc(jd, b, flags, xx, err));
      benchmark::DoNotOptimize(xx);
    }
  }
  swe_close();
}
BENCHMARK(BM_SwissEphemerisTwelveChartBodies)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
