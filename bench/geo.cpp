// The map library's frame budgets: the first parse of the built-in world map within two frames
// (33 ms), and a 48-tile viewport served from the tile cache within one frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "../terrak/terrak-geo-core/tests/fixtures.hpp"
#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/parsers.hpp"

namespace {

using namespace terrak_geo_core;

void BM_WorldBaseFirstParse(benchmark::State& state) {
  const std::string_view text = basemap::world_geojson();
  for (auto _ : state) {
    auto r = parsers::parse_into(text, 4000000);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WorldBaseFirstParse)->Unit(benchmark::kMillisecond);

// A tile with a few hundred vertices in three layers, the size of a small base-map tile.
fixtures::Bytes busy_tile(std::uint32_t seed) {
  using namespace fixtures;
  std::vector<std::uint32_t> ring = {cmd(1, 1), zz(100), zz(100), cmd(2, 120)};
  for (int i = 0; i < 120; ++i) {
    ring.push_back(zz(static_cast<std::int32_t>((i * 37 + seed) % 60) - 20));
    ring.push_back(zz(static_cast<std::int32_t>((i * 53 + seed) % 50) - 15));
  }
  ring.push_back(cmd(7, 1));
  std::vector<std::uint32_t> road = {cmd(1, 1), zz(0), zz(2048), cmd(2, 60)};
  for (int i = 0; i < 60; ++i) {
    road.push_back(zz(68));
    road.push_back(zz(static_cast<std::int32_t>(i % 7) - 3));
  }
  std::vector<FeatureSpec> polys(4, FeatureSpec{3, ring});
  std::vector<FeatureSpec> roads(6, FeatureSpec{2, road});
  std::vector<FeatureSpec> places = {{1, {cmd(1, 3), zz(10), zz(10), zz(500), zz(500), zz(900), zz(-300)}}};
  return tile({layer("tierra", polys), layer("vias", roads), layer("lugares", places)});
}

void BM_CachedViewport48(benchmark::State& state) {
  std::vector<fixtures::TileSpec> tiles;
  for (std::uint32_t x = 0; x < 16; ++x)
    for (std::uint32_t y = 0; y < 16; ++y) tiles.push_back({4, x, y, busy_tile(x * 16 + y)});
  fixtures::ArchiveHeader hdr;
  hdr.min_zoom = 4;
  hdr.max_zoom = 4;
  hdr.bounds_e7[0] = -1125000000;
  hdr.bounds_e7[1] = -700000000;
  hdr.bounds_e7[2] = 1125000000;
  hdr.bounds_e7[3] = 700000000;
  auto b = basemap::Basemap::open(fixtures::archive_of(hdr, std::move(tiles)));
  if (!b) {
    state.SkipWithError("archive did not open");
    return;
  }
  MapView view;
  view.record_rect({0, 0, 1280, 800});
  (void)b->viewport(view);  // fills the cache
  for (auto _ : state) {
    MapData m = b->viewport(view);
    benchmark::DoNotOptimize(m);
  }
  state.counters["tiles"] = static_cast<double>(b->cache.size());
}
BENCHMARK(BM_CachedViewport48)->Unit(benchmark::kMillisecond);

}  // namespace
