// The star catalogue's zenith query (the visible-stars question of the sky view): the indexed
// cone search over the Hipparcos file must be no slower than testing every record of the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "quorin_catalog/catalog.hpp"
#include "quorin_catalog/cone.hpp"

namespace {

using namespace quorin_catalog::query;

const catalog::Catalog& hipparcos() {
  static const catalog::Catalog c = [] {
    auto opened = catalog::Catalog::open(QUORIN_CATALOG_FILE);
    if (!opened) std::abort();
    return std::move(*opened);
  }();
  return c;
}

// The zenith over Lima at a sidereal time of 75°.
constexpr cone::ConeQuery kZenith{75.0, -12.0464, 90.0, 9.0, 400000, std::nullopt};

void BM_ZenithCone(benchmark::State& state) {
  const auto& c = hipparcos();
  for (auto _ : state) {
    auto hits = cone::cone_search(c, kZenith);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ZenithCone)->Unit(benchmark::kMillisecond);

// The same star test, ordering, cut and result assembly as the cone search, over every record.
void BM_ZenithLinearScan(benchmark::State& state) {
  const auto& c = hipparcos();
  const auto& q = kZenith;
  constexpr double kToRad = 3.14159265358979323846 / 180.0;
  struct Found {
    double separation;
    const std::byte* record;
  };
  for (auto _ : state) {
    const double sc = std::sin(q.dec_deg * kToRad), cc = std::cos(q.dec_deg * kToRad);
    std::vector<Found> found;
    for (std::uint64_t p = 0; p < c.npix(); ++p) {
      const auto records = c.stars_in_pixel(p);
      for (std::size_t i = 0; i < records.size(); ++i) {
        const auto s = records[i];
        if (!(static_cast<double>(s.mag) <= *q.mag_limit)) continue;
        const double d = s.dec_deg * kToRad, dra = (s.ra_deg - q.ra_deg) * kToRad;
        const double sd = std::sin(d), cd = std::cos(d), sa = std::sin(dra), ca = std::cos(dra);
        const double a = cc * sd - sc * cd * ca, b = cd * sa;
        const double sep = std::atan2(std::sqrt(a * a + b * b), sc * sd + cc * cd * ca) / kToRad;
        if (sep <= q.radius_deg) found.push_back({sep, records.bytes().data() + i * catalog::RECORD_BYTES});
      }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.separation < b.separation; });
    if (found.size() > *q.max_results) found.resize(*q.max_results);
    std::vector<cone::ConeHit> hits(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      std::memcpy(&hits[i].star, found[i].record, catalog::RECORD_BYTES);
      hits[i].separation_deg = found[i].separation;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ZenithLinearScan)->Unit(benchmark::kMillisecond);

}  // namespace
