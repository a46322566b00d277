// The IAU 2006A nutation and the bias-precession-nutation matrix that every apparent place and
// apparent sidereal time evaluates, beside the reference implementation in the same run.
#include <benchmark/benchmark.h>

#include <erfa.h>

#include "quorin_core/constants.hpp"
#include "quorin_core/nutation.hpp"
#include "quorin_core/precession.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace {

// A few dates so that neither side profits from a constant argument.
constexpr double DATES[4][2] = {{2400000.5, 53736.0}, {J2000, 8765.4321}, {2378496.5, 0.25}, {2524593.0, -0.125}};

void BM_Nutation2006A(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& d = DATES[i++ & 3];
    benchmark::DoNotOptimize(quorin_core::NutationIAU2006A::compute(d[0], d[1]));
  }
}
BENCHMARK(BM_Nutation2006A);

void BM_Nutation2006A_Erfa(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& d = DATES[i++ & 3];
    double dp, de;
    eraNut06a(d[0], d[1], &dp, &de);
    benchmark::DoNotOptimize(dp);
    benchmark::DoNotOptimize(de);
  }
}
BENCHMARK(BM_Nutation2006A_Erfa);

void BM_NpbMatrix2006A(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& d = DATES[i++ & 3];
    const double t = (d[0] - J2000 + d[1]) / DAYS_PER_JULIAN_CENTURY;
    auto n = quorin_core::NutationIAU2006A::compute(d[0], d[1]);
    benchmark::DoNotOptimize(quorin_core::npb_matrix_iau2006a(t, n->first, n->second));
  }
}
BENCHMARK(BM_NpbMatrix2006A);

void BM_NpbMatrix2006A_Erfa(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& d = DATES[i++ & 3];
    double r[3][3];
    eraPnm06a(d[0], d[1], r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_NpbMatrix2006A_Erfa);

}  // namespace
