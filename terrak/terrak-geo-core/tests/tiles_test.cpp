#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/pmtiles.hpp"
#include "terrak_geo_core/vt.hpp"

namespace tg = terrak_geo_core;
namespace pm = tg::pmtiles;
namespace vt = tg::vt;

// The fixtures by their short names, in this file only: tests are compiled several to a unit.
namespace tiles_test {
using namespace fixtures;

TEST(PmTiles, TileIds) {
  struct Case {
    std::uint32_t z, x, y;
    std::uint64_t id;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, 2},  {1, 1, 1, 3},
                        {1, 1, 0, 4}, {2, 0, 0, 5}, {3, 7, 0, 84}, {31, 0, 0, ((1ull << 62) - 1) / 3}};
  for (const auto& c : cases) EXPECT_EQ(pm::zxy_to_tile_id(c.z, c.x, c.y), c.id) << c.z << "/" << c.x << "/" << c.y;
  EXPECT_EQ(pm::zxy_to_tile_id(40, 1, 1), UINT64_MAX);
}

TEST(PmTiles, Varints) {
  struct Case {
    Bytes bytes;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {{0xAC, 0x02}, 300},
      {{0x80}, std::nullopt},
      {{0x7F}, 127},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, UINT64_MAX},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, UINT64_MAX},  // only bit 0 of the tenth byte
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pm::VarintReader(c.bytes).read(), c.value);
}

TEST(PmTiles, HeaderErrors) {
  ArchiveHeader hdr;
  Bytes good = archive(hdr, directory({}), {}, {});
  Bytes short_one(good.begin(), good.begin() + 126);
  Bytes bad_magic = good;
  bad_magic[0] = 'X';
  hdr.version = 2;
  Bytes v2 = archive(hdr, directory({}), {}, {});
  struct Case {
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {{short_one, "pmtiles: archivo más corto que la cabecera"},
                        {bad_magic, "pmtiles: magic inválido"},
                        {v2, "pmtiles: versión 2 no soportada (sólo v3)"}};
  for (const auto& c : cases) {
    auto r = pm::PmTiles::from_bytes(c.bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
  auto ok = pm::PmTiles::from_bytes(good);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->tile(0, 0, 0), std::nullopt);
}

TEST(PmTiles, HeaderFields) {
  ArchiveHeader hdr;
  hdr.min_zoom = 2;
  hdr.max_zoom = 9;
  hdr.tile_compression = 2;
  hdr.bounds_e7[0] = -100000000;
  hdr.bounds_e7[3] = 455000000;
  auto p = pm::PmTiles::from_bytes(archive(hdr, directory({}), Bytes(5), Bytes(9)));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->min_zoom, 2);
  EXPECT_EQ(p->max_zoom, 9);
  EXPECT_EQ(p->tile_compression, 2);
  EXPECT_EQ(p->root_dir.offset, 127u);
  EXPECT_EQ(p->leaf_dirs.length, 5u);
  EXPECT_EQ(p->tile_data.length, 9u);
  EXPECT_EQ(p->bounds, (tg::BBox{-10, 0, 0, 45.5}));
}

TEST(PmTiles, RunsContiguousOffsetsAndLeaves) {
  // Tile data "AAA" "BB" "C"; the second entry's offset follows the first entry's data.
  Bytes data = {'A', 'A', 'A', 'B', 'B', 'C'};
  Bytes leaf = directory({{30, 1, 1, 6}});
  Bytes root = directory({{10, 3, 3, 1}, {20, 1, 2, 0}, {25, 0, leaf.size(), 1}});
  auto p = pm::PmTiles::from_bytes(archive({}, root, leaf, data));
  ASSERT_TRUE(p);
  auto dir = p->read_dir(p->root_dir.offset, p->root_dir.length);
  ASSERT_TRUE(dir);
  EXPECT_EQ((*dir)[1], (pm::Entry{20, 3, 2, 1}));

  auto by_id = [&](std::uint64_t id) -> std::optional<Bytes> {
    // z = 3 covers ids 21 to 84; smaller ids come from lower levels.
    for (std::uint32_t z = 0; z <= 3; ++z)
      for (std::uint32_t x = 0; x < (1u << z); ++x)
        for (std::uint32_t y = 0; y < (1u << z); ++y)
          if (pm::zxy_to_tile_id(z, x, y) == id) return p->tile(z, x, y);
    ADD_FAILURE() << id;
    return std::nullopt;
  };
  for (std::uint64_t id : {10, 11, 12}) EXPECT_EQ(by_id(id), (Bytes{'A', 'A', 'A'})) << id;
  EXPECT_EQ(by_id(13), std::nullopt);
  EXPECT_EQ(by_id(9), std::nullopt);
  EXPECT_EQ(by_id(20), (Bytes{'B', 'B'}));
  EXPECT_EQ(by_id(30), (Bytes{'C'}));  // through the leaf directory
  EXPECT_EQ(by_id(31), std::nullopt);
}

TEST(PmTiles, CompressionAndBadDirectories) {
  Bytes t = square_tile();
  Bytes root = directory({{0, 1, 0, 1}});
  Bytes gz = gzip(t);
  // Gzip directories and tiles.
  {
    ArchiveHeader s;
    s.internal_compression = 2;
    s.tile_compression = 2;
    Bytes r = gzip(directory({{0, 1, gz.size(), 1}}));
    auto p = pm::PmTiles::from_bytes(archive(s, r, {}, gz));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tile(0, 0, 0), t);
  }
  // Brotli and zstd tiles open but are absent.
  for (std::uint8_t code : {0, 3, 4}) {
    ArchiveHeader s;
    s.tile_compression = code;
    auto p = pm::PmTiles::from_bytes(archive(s, directory({{0, 1, t.size(), 1}}), {}, t));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tile(0, 0, 0), std::nullopt);
  }
  // Crafted directories: a first offset of 0, a count far beyond the bytes, entries and data
  // that point outside the archive, an offset near 2^64, a leaf chain deeper than three levels.
  Bytes huge_count;
  put_varint(huge_count, 9000000);
  Bytes too_many;
  put_varint(too_many, 10000001);
  std::vector<std::pair<Bytes, Bytes>> bad = {
      {directory({{0, 1, 1, 0}}), {}},
      {huge_count, {}},
      {too_many, {}},
      {directory({{0, 1, 100, 1}}), {}},
      {directory({{0, 1, 1, UINT64_MAX}}), {}},
      {directory({{0, 0, 1, UINT64_MAX}}), {}},
  };
  for (auto& [r, leaves] : bad) {
    auto p = pm::PmTiles::from_bytes(archive({}, r, leaves, Bytes{1, 2, 3}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tile(0, 0, 0), std::nullopt);
  }
  // Four nested leaf levels: the root and three leaves are searched, the fourth leaf is not.
  Bytes l3 = directory({{0, 1, 1, 1}});
  Bytes l2 = directory({{0, 0, l3.size(), 1}});
  Bytes l1 = directory({{0, 0, l2.size(), 1 + l3.size()}});
  Bytes leaves;
  put_bytes(leaves, l3);
  put_bytes(leaves, l2);
  put_bytes(leaves, l1);
  Bytes r3 = directory({{0, 0, l1.size(), 1 + l3.size() + l2.size()}});
  auto deep = pm::PmTiles::from_bytes(archive({}, r3, leaves, Bytes{'X'}));
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->tile(0, 0, 0), (Bytes{'X'}));
  Bytes l0 = directory({{0, 0, l1.size(), 1 + l3.size() + l2.size()}});
  put_bytes(leaves, l0);
  Bytes r4 = directory({{0, 0, l0.size(), 1 + l3.size() + l2.size() + l1.size()}});
  auto deeper = pm::PmTiles::from_bytes(archive({}, r4, leaves, Bytes{'X'}));
  ASSERT_TRUE(deeper);
  EXPECT_EQ(deeper->tile(0, 0, 0), std::nullopt);
}

TEST(PmTiles, GzipBombAndTruncatedStream) {
  Bytes zeros(pm::kMaxInflated + 1, 0);
  Bytes bomb = gzip(zeros);
  EXPECT_LT(bomb.size(), 1u << 20);
  EXPECT_EQ(pm::decompress(bomb, 2), std::nullopt);
  Bytes fits = gzip(Bytes(1000, 7));
  EXPECT_EQ(pm::decompress(fits, 2), Bytes(1000, 7));
  Bytes cut(fits.begin(), fits.end() - 5);
  EXPECT_EQ(pm::decompress(cut, 2), std::nullopt);
  EXPECT_EQ(pm::decompress(Bytes{1, 2, 3}, 2), std::nullopt);
  EXPECT_EQ(pm::decompress(Bytes{1, 2, 3}, 1), (Bytes{1, 2, 3}));
}

TEST(VectorTile, Commands) {
  using P = std::vector<tg::Position>;
  auto decode = [](std::uint32_t type, std::vector<std::uint32_t> g) {
    return vt::decode_mvt_tile(tile({layer("capa", {{type, std::move(g)}})}), 0, 0, 0);
  };
  // A line of 3 positions.
  auto f = decode(2, {cmd(1, 1), zz(2), zz(2), cmd(2, 2), zz(0), zz(8), zz(8), zz(0)});
  ASSERT_EQ(f.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<vt::TileGeom::Line>(f[0].geom.value));
  EXPECT_EQ(std::get<vt::TileGeom::Line>(f[0].geom.value).positions.size(), 3u);
  EXPECT_EQ(f[0].layer, "capa");
  // A one-position path is dropped by the next MoveTo.
  f = decode(2, {cmd(1, 1), zz(2), zz(2), cmd(1, 1), zz(4), zz(4), cmd(2, 1), zz(2), zz(0)});
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(std::get<vt::TileGeom::Line>(f[0].geom.value).positions.size(), 2u);
  // A closed triangle.
  f = decode(3, {cmd(1, 1), zz(0), zz(0), cmd(2, 2), zz(10), zz(0), zz(-10), zz(10), cmd(7, 1)});
  ASSERT_EQ(f.size(), 1u);
  const auto& rings = std::get<vt::TileGeom::Polygon>(f[0].geom.value).rings;
  ASSERT_EQ(rings.size(), 1u);
  ASSERT_EQ(rings[0].size(), 4u);
  EXPECT_EQ(rings[0].front(), rings[0].back());
  // Too short for a ring; no type; an unknown type.
  EXPECT_TRUE(decode(3, {cmd(1, 1), zz(0), zz(0), cmd(2, 1), zz(10), zz(0), cmd(7, 1)}).empty());
  EXPECT_TRUE(decode(0, {cmd(1, 1), zz(2), zz(2), cmd(2, 1), zz(1), zz(1)}).empty());
  EXPECT_TRUE(decode(4, {cmd(1, 1), zz(2), zz(2), cmd(2, 1), zz(1), zz(1)}).empty());
  // Three points from one MoveTo; LineTo positions of a point feature are dropped.
  f = decode(1, {cmd(1, 3), zz(1), zz(1), zz(1), zz(1), zz(1), zz(1), cmd(2, 1), zz(5), zz(5)});
  ASSERT_EQ(f.size(), 3u);
  for (const auto& p : f) {
    EXPECT_TRUE(std::holds_alternative<vt::TileGeom::Point>(p.geom.value));
    EXPECT_EQ(p.layer, "capa");
  }
  // A count larger than the parameters stops at the end; an unknown command ends the geometry.
  f = decode(2, {cmd(1, 1), zz(0), zz(0), cmd(2, 9), zz(1), zz(1)});
  ASSERT_EQ(f.size(), 1u);
  f = decode(2, {cmd(1, 1), zz(0), zz(0), cmd(2, 1), zz(1), zz(1), cmd(5, 1), cmd(2, 1), zz(1), zz(1)});
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(std::get<vt::TileGeom::Line>(f[0].geom.value).positions.size(), 2u);
  (void)P{};
}

TEST(VectorTile, MalformedWire) {
  EXPECT_TRUE(vt::decode_mvt_tile({}, 0, 0, 0).empty());
  Bytes good = square_tile();
  // Every truncation decodes without reading past the end; a bad wire type ends the tile but keeps
  // the layer before it.
  for (std::size_t n = 0; n < good.size(); ++n) (void)vt::decode_mvt_tile(std::span(good.data(), n), 0, 0, 0);
  Bytes two = good;
  two.push_back((9 << 3) | 6);  // wire type 6
  put_bytes(two, good);
  EXPECT_EQ(vt::decode_mvt_tile(two, 0, 0, 0).size(), 1u);
  // A length far beyond the bytes is clamped; fixed-width fields are skipped.
  Bytes odd;
  put_varint(odd, (4 << 3) | 1);
  for (int i = 0; i < 8; ++i) odd.push_back(0xEE);
  put_varint(odd, (5 << 3) | 5);
  for (int i = 0; i < 4; ++i) odd.push_back(0xEE);
  put_bytes(odd, good);
  put_varint(odd, (3 << 3) | 2);
  put_varint(odd, UINT64_MAX);
  put_bytes(odd, good);
  EXPECT_EQ(vt::decode_mvt_tile(odd, 0, 0, 0).size(), 1u);
  // Invalid UTF-8 in a layer name becomes U+FFFD; an extent of 0 counts as 1.
  auto f = vt::decode_mvt_tile(tile({layer("a\xff", {{1, {cmd(1, 1), zz(1), zz(0)}}}, 0)}), 0, 0, 0);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].layer, "a\xEF\xBF\xBD");
  EXPECT_DOUBLE_EQ(std::get<vt::TileGeom::Point>(f[0].geom.value).pos[0], 180);
  // Cursor moves wrap in 32 bits instead of overflowing.
  f = vt::decode_mvt_tile(tile({layer("w", {{1, {cmd(1, 2), 0xFFFFFFFEu, 0, 0xFFFFFFFEu, 0}}})}), 0, 0, 0);
  ASSERT_EQ(f.size(), 2u);
}

TEST(TileMaths, Conversions) {
  auto p = vt::tile_to_lonlat(0, 0, 0, 4096, 2048, 2048);
  EXPECT_NEAR(p[0], 0, 1e-12);
  EXPECT_NEAR(p[1], 0, 1e-12);
  p = vt::tile_to_lonlat(0, 0, 0, 4096, 0, 0);
  EXPECT_DOUBLE_EQ(p[0], -180);
  EXPECT_NEAR(p[1], 85.0511, 1e-4);

  struct TileCase {
    std::uint32_t z;
    double lon, lat;
    std::pair<std::uint32_t, std::uint32_t> want;
  };
  const TileCase tiles[] = {{1, 0, 0, {1, 1}},     {3, 180, -90, {7, 7}}, {0, 100, 10, {0, 0}},
                            {2, -180, 90, {0, 0}}, {4, NAN, NAN, {0, 0}}, {40, 180, -90, {UINT32_MAX, UINT32_MAX}}};
  for (const auto& c : tiles) EXPECT_EQ(vt::lonlat_to_tile(c.z, c.lon, c.lat), c.want) << c.z << " " << c.lon;

  struct SpanCase {
    double a, b, width;
    std::uint32_t zoom;
  };
  const SpanCase spans[] = {{0, 360, 512, 0}, {0, 0, 512, 22}, {0, 180, 512, 1}, {-10, 10, 1024, 5}, {NAN, 0, 512, 22}};
  for (const auto& c : spans) EXPECT_EQ(vt::zoom_for_span(c.a, c.b, c.width), c.zoom) << c.a << " " << c.b;
}

}  // namespace tiles_test
