// Geocentric states of the Sun, the Moon and the eight planets at one instant, from the built-in
// theories, beside the same ten bodies from the Swiss Ephemeris' analytic ephemeris in the same
// run. The date moves by a small step every iteration so that no ephemeris can reuse a result.
#include <benchmark/benchmark.h>

#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_ephemeris/sun.hpp"

#ifdef QUORIN_HAVE_SWE
#include <swephexp.h>
#include "quorin_core/constants.hpp"

using quorin_core::J2000;
#endif

namespace {

using namespace quorin_ephemeris;
using quorin_time::JulianDate;

constexpr double BASE_JD = 2460676.5;  // 2025-01-01

double date_of(std::int64_t i) { return BASE_JD + static_cast<double>(i % 1024) * 0.0137; }

void BM_TenBodiesGeocentricStates(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    const JulianDate tdb{date_of(i++), 0.0};
    benchmark::DoNotOptimize(Vsop2013Sun{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(ElpMpp02Moon{}.geocentric_state_icrs(tdb));
    benchmark::DoNotOptimize(Vsop2013Mercury{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(Vsop2013Venus{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(Vsop2013Mars{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(Vsop2013Jupiter{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(Vsop2013Saturn{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(Vsop2013Uranus{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(Vsop2013Neptune{}.geocentric_state(tdb));
    benchmark::DoNotOptimize(Vsop2013Pluto{}.geocentric_state(tdb));
  }
}
BENCHMARK(BM_TenBodiesGeocentricStates)->Unit(benchmark::kMicrosecond);

// The pieces: one element evaluation of the barycentre (the largest planetary table) and one
// lunar evaluation with rates.
void BM_BarycentreElements(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vsop2013_elements(Vsop2013Body::Emb, {date_of(i++), 0.0}));
}
BENCHMARK(BM_BarycentreElements)->Unit(benchmark::kMicrosecond);

void BM_MoonEvaluate(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ElpMpp02Moon::evaluate(ElpFit::Llr, date_of(i++) - J2000));
}
BENCHMARK(BM_MoonEvaluate)->Unit(benchmark::kMicrosecond);

#ifdef QUORIN_HAVE_SWE
void BM_TenBodiesSwissEphemeris(benchmark::State& state) {
  const int bodies[] = {SE_SUN,     SE_MOON,   SE_MERCURY, SE_VENUS,   SE_MARS,
                        SE_JUPITER, SE_SATURN, SE_URANUS,  SE_NEPTUNE, SE_PLUTO};
  const int flags = SEFLG_MOSEPH | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL | SEFLG_J2000 |
                    SEFLG_ICRS | SEFLG_EQUATORIAL | SEFLG_XYZ;
  std::int64_t i = 0;
  double xx[6];
  char err[AS_MAXCH];
  for (auto _ : state) {
    const double jd = date_of(i++);
    for (int body : bodies) {
      benchmark::DoNotOptimize(swe_calc(jd, body, flags, xx, err));
      benchmark::DoNotOptimize(xx);
    }
  }
  swe_close();
}
BENCHMARK(BM_TenBodiesSwissEphemeris)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
