/*
 * Tests the tile basemap built from PMTiles archives that the fixtures assemble in memory. The
 * tests cover the refusal of non-vector tile types, the extent taken from header bounds and tiles,
 * and how viewport() picks a level and a set of tiles and caches them. They also cover eviction
 * down to a size and the overview loader. The tests read Basemap's public cache and clock between
 * viewport() calls, so the order of calls within each test matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixtures.hpp"
#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/vt.hpp"

namespace tg = terrak_geo_core;
namespace bm = tg::basemap;

// The fixtures by their short names, in this file only: tests are compiled several to a unit.
namespace basemap_test {
using namespace fixtures;

namespace {

// Bounds are given in degrees as min longitude, min latitude, max longitude, max latitude, and
// stored scaled by 1e7 as the header keeps them.
ArchiveHeader header_with(std::uint8_t min_zoom, std::uint8_t max_zoom, std::array<double, 4> bounds = {0, 0, 0, 0}) {
  ArchiveHeader s;
  s.min_zoom = min_zoom;
  s.max_zoom = max_zoom;
  for (int i = 0; i < 4; ++i) s.bounds_e7[i] = static_cast<std::int32_t>(bounds[i] * 1e7);
  return s;
}

// Every tile of level z, each a square in a layer named "x,y".
std::vector<TileSpec> full_level(std::uint32_t z) {
  std::vector<TileSpec> t;
  // Level z has 2^z by 2^z tiles, e.g. 256 at z = 4. The "x,y" layer name lets each tile's feature
  // be identified in the merged output.
  for (std::uint32_t x = 0; x < (1u << z); ++x)
    for (std::uint32_t y = 0; y < (1u << z); ++y)
      t.push_back({z, x, y, square_tile(std::to_string(x) + "," + std::to_string(y))});
  return t;
}

// Latitude of the northern edge of tile row y at level z.
double vt_lat(std::uint32_t z, std::uint32_t y) { return tg::vt::tile_to_lonlat(z, 0, y, 4096, 0, 0)[1]; }

}  // namespace

// A tile type other than the fixtures' default is refused by both open() and the overview loader,
// with the same message; a 10-byte input is refused because it is shorter than the header.
TEST(TileBasemap, RefusesRasterArchives) {
  ArchiveHeader s;
  s.tile_type = 2;
  Bytes raster = archive_of(s, {});
  auto b = bm::Basemap::open(raster);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "pmtiles: sólo se soportan tiles MVT");
  auto o = bm::load_pmtiles_overview(raster);
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error(), tg::LoadError::failed("pmtiles: sólo se soportan tiles MVT"));
  EXPECT_EQ(bm::Basemap::open(Bytes(10)).error(), "pmtiles: archivo más corto que la cabecera");
}

// Header bounds that overlap the overview tile are used as given. Bounds that only touch it at an
// edge, are all zero, or reach down to -86 fall back to that tile's box. An archive with no tiles
// gets the world box.
TEST(TileBasemap, Extent) {
  // One tile at the overview level (3) covering x 4, y 2.
  const std::vector<TileSpec> one = {{3, 4, 2, square_tile()}};
  // Column 4 of the 8 at level 3 spans 0° to 45° longitude; the edges of rows 3 and 2 give its
  // south and north limits.
  const tg::BBox tile_box = {0, vt_lat(3, 3), 45, vt_lat(3, 2)};
  struct Case {
    std::array<double, 4> header;
    std::vector<TileSpec> tiles;
    tg::BBox want;
  };
  const Case cases[] = {
      {{-10, -5, 10, 5}, one, {-10, -5, 10, 5}},
      {{-10, -5, 0, 5}, one, tile_box},
      {{0, 0, 0, 0}, one, tile_box},
      {{-10, -86, 10, 5}, one, tile_box},
      {{0, 0, 0, 0}, {}, {-180, -85.05, 180, 85.05}},
  };
  for (const auto& c : cases) {
    auto p = tg::pmtiles::PmTiles::from_bytes(archive_of(header_with(0, 14, c.header), c.tiles));
    ASSERT_TRUE(p);
    auto e = bm::pmtiles_extent(*p);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(e[i], c.want[i], 1e-9) << c.header[0] << " " << i;
  }
}

TEST(TileBasemap, WholeWorldUsesOneTile) {
  auto b = bm::Basemap::open(archive_of(header_with(0, 14, {-180, -85, 180, 85}), {{0, 0, 0, square_tile()}}));
  ASSERT_TRUE(b);
  tg::MapView view;
  tg::MapData none = b->viewport(view);
  // No rectangle has been recorded, so nothing is fetched and the clock stays at 0.
  EXPECT_FALSE(none.has_geometry());
  EXPECT_EQ(none.bounds, b->extent);
  EXPECT_EQ(b->clock, 0u);

  view.record_rect({0, 0, 512, 512});
  tg::MapData m = b->viewport(view);
  EXPECT_EQ(m.bounds, b->extent);
  ASSERT_EQ(m.polygons.size(), 1u);
  ASSERT_EQ(b->cache.size(), 1u);
  EXPECT_EQ(b->cache.begin()->first, (bm::TileKey{0, 0, 0}));

  // Zoomed far in, the level follows the span but stops at the archive's deepest.
  view.zoom = 64;
  b->viewport(view);
  // The level-0 entry from the earlier call stays cached next to the deeper tiles; the test only
  // requires the new level to be at least 5.
  for (const auto& [k, e] : b->cache) EXPECT_TRUE(k.z == 0 || k.z >= 5) << k.z;
  // A maximum zoom of 2 caps the level even at zoom 64, and an archive with no tiles still fills
  // the cache.
  bm::Basemap shallow = *bm::Basemap::open(archive_of(header_with(0, 2, {-180, -85, 180, 85}), {}));
  shallow.viewport(view);
  ASSERT_FALSE(shallow.cache.empty());
  EXPECT_EQ(shallow.cache.begin()->first.z, 2u);
  // Missing tiles are cached as empty maps.
  for (const auto& [k, e] : shallow.cache) EXPECT_FALSE(e.data.has_geometry());
}

// An 800 by 600 view over a full level-4 archive sees more than 48 tiles, and only 48 are fetched.
// Features must come out column by column from the lowest x, each column from its lowest row, and
// polygon_feature must map the 48th polygon to feature 47.
TEST(TileBasemap, ViewportTakesTheFirst48InColumnOrder) {
  auto b = bm::Basemap::open(archive_of(header_with(4, 4, {-112.5, -70, 112.5, 70}), full_level(4)));
  ASSERT_TRUE(b);
  tg::MapView view;
  view.record_rect({0, 0, 800, 600});
  tg::MapData m = b->viewport(view);
  ASSERT_EQ(b->cache.size(), 48u);
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, y1 = 0;
  for (const auto& [k, e] : b->cache) {
    x0 = std::min(x0, k.x);
    y0 = std::min(y0, k.y);
    y1 = std::max(y1, k.y);
  }
  ASSERT_GE(y1 - y0 + 1, 10u);  // the view covers at least 10 × 10 tiles
  std::vector<std::string> want;
  // With rows 3 to 12, for instance, this takes four whole columns of 10 and then 8 tiles from the
  // fifth.
  for (std::uint32_t x = x0; want.size() < 48; ++x)
    for (std::uint32_t y = y0; y <= y1 && want.size() < 48; ++y)
      want.push_back(std::to_string(x) + "," + std::to_string(y));
  ASSERT_EQ(m.features.size(), 48u);
  for (std::size_t i = 0; i < 48; ++i) EXPECT_EQ(m.features[i].name, want[i]);
  EXPECT_EQ(m.polygon_feature[47], 47u);
}

// Pans in 300-pixel steps over a 7 by 7 grid until more than 300 distinct tiles have been seen.
// The cache never holds more than 256 entries and ends at exactly 256. Only the 48 tiles of the
// last call carry the current clock value.
TEST(TileBasemap, CacheKeepsTheNewest256) {
  auto b = bm::Basemap::open(archive_of(header_with(5, 5, {-180, -85, 180, 85}), {}));
  ASSERT_TRUE(b);
  tg::MapView view;
  view.record_rect({0, 0, 512, 512});
  view.zoom = 4;
  std::set<std::tuple<std::uint32_t, std::uint32_t>> seen;
  for (int px = -3; px <= 3 && seen.size() < 300; ++px)
    for (int py = -3; py <= 3 && seen.size() < 300; ++py) {
      view.pan = {px * 300.0, py * 300.0};
      b->viewport(view);
      ASSERT_LE(b->cache.size(), 256u);
      for (const auto& [k, e] : b->cache) seen.insert({k.x, k.y});
    }
  ASSERT_GE(seen.size(), 300u);
  EXPECT_EQ(b->cache.size(), 256u);
  std::size_t newest = 0;
  for (const auto& [k, e] : b->cache) newest += e.last_used == b->clock;
  EXPECT_EQ(newest, 48u);
}

TEST(TileBasemap, EvictLru) {
  bm::TileCache cache;
  // Entry i gets last_used 10 - i, so x = 0 to 3 hold the four highest values, 10 to 7, and they
  // are the ones kept.
  for (std::uint32_t i = 0; i < 10; ++i) cache[{1, i, 0}] = bm::CacheEntry{{}, 10 - i};
  bm::evict_lru(cache, 4);
  ASSERT_EQ(cache.size(), 4u);
  for (const auto& [k, e] : cache) EXPECT_LT(k.x, 4u);
}

// Only level-3 tiles form the overview, so the level-2 tile "z2" is ignored. The features come out
// as "a" then "b", not in the order listed. A minimum zoom of 30 or 200 on an empty archive gives
// the empty error.
TEST(TileBasemap, Overview) {
  auto o = bm::load_pmtiles_overview(archive_of(
      header_with(0, 14), {{3, 5, 1, square_tile("b")}, {3, 2, 6, square_tile("a")}, {2, 0, 0, square_tile("z2")}}));
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->truncated);
  ASSERT_EQ(o->map.features.size(), 2u);
  EXPECT_EQ(o->map.features[0].name, "a");
  EXPECT_EQ(o->map.features[1].name, "b");
  EXPECT_TRUE(o->map.bounds.has_value());

  EXPECT_EQ(bm::load_pmtiles_overview(archive_of(header_with(0, 14), {})).error(), tg::LoadError::empty());
  // A crafted minimum zoom does not make the overview walk 4^30 tiles.
  EXPECT_EQ(bm::load_pmtiles_overview(archive_of(header_with(30, 30), {})).error(), tg::LoadError::empty());
  EXPECT_EQ(bm::load_pmtiles_overview(archive_of(header_with(200, 200), {})).error(), tg::LoadError::empty());
}

}  // namespace basemap_test
