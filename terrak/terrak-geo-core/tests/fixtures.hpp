#pragma once
// Small builders for tile archives and vector tiles, written the way the formats lay them out.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "terrak_geo_core/pmtiles.hpp"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void put_varint(Bytes& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

inline void put_bytes(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

inline void put_field(Bytes& out, std::uint32_t number, const Bytes& payload) {
  put_varint(out, (std::uint64_t{number} << 3) | 2);
  put_varint(out, payload.size());
  put_bytes(out, payload);
}

inline void put_uint_field(Bytes& out, std::uint32_t number, std::uint64_t v) {
  put_varint(out, std::uint64_t{number} << 3);
  put_varint(out, v);
}

inline std::uint32_t zz(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
inline std::uint32_t cmd(std::uint32_t id, std::uint32_t count) { return (count << 3) | id; }

// A feature of a geometry type with its command integers (parameters already zigzag-encoded).
struct FeatureSpec {
  std::uint32_t type;  // 0: no type field
  std::vector<std::uint32_t> geometry;
};

inline Bytes feature(const FeatureSpec& f) {
  Bytes out;
  put_uint_field(out, 1, 7);  // an id, which the decoder skips
  if (f.type) put_uint_field(out, 3, f.type);
  Bytes geom;
  for (auto c : f.geometry) put_varint(geom, c);
  put_field(out, 4, geom);
  return out;
}

inline Bytes layer(const std::string& name, const std::vector<FeatureSpec>& features, std::uint32_t extent = 4096) {
  Bytes out;
  put_uint_field(out, 15, 2);  // version
  put_field(out, 1, Bytes(name.begin(), name.end()));
  for (const auto& f : features) put_field(out, 2, feature(f));
  put_uint_field(out, 5, extent);
  return out;
}

inline Bytes tile(const std::vector<Bytes>& layers) {
  Bytes out;
  for (const auto& l : layers) put_field(out, 3, l);
  return out;
}

// A tile whose one polygon covers its whole square.
inline Bytes square_tile(const std::string& name = "tierra") {
  return tile({layer(
      name,
      {{3, {cmd(1, 1), zz(0), zz(0), cmd(2, 3), zz(4096), zz(0), zz(0), zz(4096), zz(-4096), zz(0), cmd(7, 1)}}})});
}

// Run-length strategy: fast on the long runs of the tests' bombs.
inline Bytes gzip(const Bytes& in) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_RLE);
  Bytes out(deflateBound(&zs, in.size()) + 32);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

struct DirEntry {
  std::uint64_t tile_id;
  std::uint32_t run_length;
  std::uint64_t length;
  std::uint64_t offset_varint;  // as stored: offset + 1, or 0 for "right after the previous"
};

inline Bytes directory(const std::vector<DirEntry>& entries) {
  Bytes out;
  put_varint(out, entries.size());
  std::uint64_t last = 0;
  for (const auto& e : entries) {
    put_varint(out, e.tile_id - last);
    last = e.tile_id;
  }
  for (const auto& e : entries) put_varint(out, e.run_length);
  for (const auto& e : entries) put_varint(out, e.length);
  for (const auto& e : entries) put_varint(out, e.offset_varint);
  return out;
}

struct ArchiveHeader {
  std::uint8_t version = 3;
  std::uint8_t internal_compression = 1;
  std::uint8_t tile_compression = 1;
  std::uint8_t tile_type = 1;
  std::uint8_t min_zoom = 0;
  std::uint8_t max_zoom = 14;
  std::int32_t bounds_e7[4] = {0, 0, 0, 0};
};

inline void put_le(Bytes& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Header, root directory, leaf directories, then tile data, each section as given (already
// compressed when the header fields say so).
inline Bytes archive(const ArchiveHeader& s, const Bytes& root, const Bytes& leaves, const Bytes& data) {
  Bytes b(127, 0);
  std::copy_n("PMTiles", 7, b.begin());
  b[7] = s.version;
  const std::uint64_t root_off = 127, leaf_off = root_off + root.size(), data_off = leaf_off + leaves.size();
  put_le(b, 8, root_off, 8);
  put_le(b, 16, root.size(), 8);
  put_le(b, 40, leaf_off, 8);
  put_le(b, 48, leaves.size(), 8);
  put_le(b, 56, data_off, 8);
  put_le(b, 64, data.size(), 8);
  b[97] = s.internal_compression;
  b[98] = s.tile_compression;
  b[99] = s.tile_type;
  b[100] = s.min_zoom;
  b[101] = s.max_zoom;
  for (int i = 0; i < 4; ++i) put_le(b, 102 + 4 * i, static_cast<std::uint32_t>(s.bounds_e7[i]), 4);
  put_bytes(b, root);
  put_bytes(b, leaves);
  put_bytes(b, data);
  return b;
}

// An archive of the given tiles (z, x, y, bytes), one directory entry each, uncompressed.
struct TileSpec {
  std::uint32_t z, x, y;
  Bytes bytes;
};
inline Bytes archive_of(const ArchiveHeader& s, std::vector<TileSpec> tiles) {
  std::vector<std::pair<std::uint64_t, Bytes>> by_id;
  for (auto& t : tiles) by_id.emplace_back(terrak_geo_core::pmtiles::zxy_to_tile_id(t.z, t.x, t.y), std::move(t.bytes));
  std::sort(by_id.begin(), by_id.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Bytes data;
  std::vector<DirEntry> entries;
  for (auto& [id, bytes] : by_id) {
    entries.push_back({id, 1, bytes.size(), data.size() + 1});
    put_bytes(data, bytes);
  }
  return archive(s, directory(entries), {}, data);
}

}  // namespace fixtures
