// The star catalogue's zenith query (the visible-stars question of the sky view): the indexed
// cone search over the Hipparcos file must be no slower than testing every record of the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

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

// The same star test, ordering and cut as the cone search, over every record of the file.
void BM_ZenithLinearScan(benchmark::State& state) {
  const auto& c = hipparcos();
  const auto& q = kZenith;
  for (auto _ : state) {
    std::vector<cone::ConeHit> found;
    for (std::uint64_t p = 0; p < c.npix(); ++p)
      for (const auto& s : c.stars_in_pixel(p)) {
        if (!(static_cast<double>(s.mag) <= *q.mag_limit)) continue;
        const double sep = cone::separation_deg(s.ra_deg, s.dec_deg, q.ra_deg, q.dec_deg);
        if (sep <= q.radius_deg) found.push_back({s, s.ra_deg, s.dec_deg, sep});
      }
    struct Key {
      double separation;
      std::size_t index;
    };
    std::vector<Key> keys(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) keys[i] = {found[i].separation_deg, i};
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.separation < b.separation; });
    if (keys.size() > *q.max_results) keys.resize(*q.max_results);
    std::vector<cone::ConeHit> hits;
    hits.reserve(keys.size());
    for (const Key& k : keys) hits.push_back(found[k.index]);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ZenithLinearScan)->Unit(benchmark::kMillisecond);

}  // namespace
