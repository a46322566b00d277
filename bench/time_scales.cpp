// Cost of the conversions every ephemeris request goes through: UTC → TAI → TT → TDB.
#include <benchmark/benchmark.h>

#include "quorin_time/conversions.hpp"

namespace {

void BM_UtcToTdb(benchmark::State& state) {
  auto utc = quorin_time::utc_from_calendar(2024, 6, 15, 12, 30, 15.25);
  for (auto _ : state) {
    auto tdb = utc.to_tai()->to_tt()->to_tdb_greenwich();
    benchmark::DoNotOptimize(tdb);
  }
}
BENCHMARK(BM_UtcToTdb);

void BM_TdbToTt(benchmark::State& state) {
  quorin_time::TDB tdb(2460477.0, 0.25);
  for (auto _ : state) benchmark::DoNotOptimize(tdb.to_tt_greenwich());
}
BENCHMARK(BM_TdbToTt);

}  // namespace
