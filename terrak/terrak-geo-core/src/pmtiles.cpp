/*
 * Reads a PMTiles version 3 archive held entirely in memory and returns the bytes of one tile.
 * from_bytes checks the header, reads the section offsets and compression codes, and parses the
 * root directory once into a shared cache. tile turns z/x/y into a tile id and walks from the root
 * through leaf directories until an entry points at tile data. Each directory is a compressed
 * block of varint columns, and every offset is checked against the buffer before it is used.
 */
#include "terrak_geo_core/pmtiles.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "file_io.hpp"
#include "varint.hpp"

namespace terrak_geo_core::pmtiles {

namespace {

// Bytes taken by the fixed header; from_bytes reads fields up to byte 117.
constexpr std::size_t kHeaderSize = 127;
constexpr std::uint64_t kMaxDirEntries = 10000000;
// The root and three levels of leaf directories.
constexpr int kMaxDirDepth = 4;

// Little-endian: the byte at at + 7 is the most significant.
std::uint64_t le64(const Bytes& b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

std::int32_t le_i32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return static_cast<std::int32_t>(v);
}

// The slice [offset, offset + length) of the bytes, when it lies inside them.
std::optional<std::span<const std::uint8_t>> slice(const Bytes& b, std::uint64_t offset, std::uint64_t length) {
  std::uint64_t end = 0;
  // Offset plus length must not wrap around and must end inside the buffer.
  if (__builtin_add_overflow(offset, length, &end) || end > b.size()) return std::nullopt;
  return std::span<const std::uint8_t>(b.data() + offset, length);
}

std::optional<Bytes> gunzip(std::span<const std::uint8_t> in) {
  z_stream zs{};
  // 16 + MAX_WBITS makes zlib expect a gzip header and trailer.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  Bytes out;
  std::uint8_t buf[32 * 1024];
  zs.next_in = const_cast<Bytef*>(in.data());
  // avail_in is 32-bit, so larger input is fed in pieces of at most UINT32_MAX bytes.
  zs.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
  std::size_t fed = zs.avail_in;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (zs.avail_in == 0 && fed < in.size()) {
      const std::size_t more = std::min<std::size_t>(in.size() - fed, UINT32_MAX);
      zs.next_in = const_cast<Bytef*>(in.data() + fed);
      zs.avail_in = static_cast<uInt>(more);
      fed += more;
    }
    zs.next_out = buf;
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const std::size_t got = sizeof buf - zs.avail_out;
    if (out.size() + got > kMaxInflated) {
      rc = Z_MEM_ERROR;  // a decompression bomb is refused, not followed
      break;
    }
    out.insert(out.end(), buf, buf + got);
    // No output, no input left and nothing more to feed means the stream was cut short.
    if (rc == Z_OK && got == 0 && zs.avail_in == 0 && fed >= in.size()) {
      rc = Z_BUF_ERROR;  // the stream ends before its end marker
      break;
    }
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// Returns the entry with the largest tile_id not above id, for a directory sorted by tile_id. With
// ids 0, 5 and 9, id 7 finds 5.
const Entry* find_entry(const std::vector<Entry>& dir, std::uint64_t id) {
  if (dir.empty() || id < dir.front().tile_id) return nullptr;
  auto it = std::upper_bound(dir.begin(), dir.end(), id, [](std::uint64_t v, const Entry& e) { return v < e.tile_id; });
  return &*std::prev(it);
}

}  // namespace

std::optional<std::uint64_t> VarintReader::read() { return detail::read_varint(bytes_, pos_); }

std::uint64_t zxy_to_tile_id(std::uint32_t z, std::uint32_t x32, std::uint32_t y32) {
  // Level z starts after all tiles of the lower levels, of which there are (4^z - 1) / 3: 1 at z
  // 1, and 5 at z 2.
  if (z == 0) return 0;
  // Above 31, the shift by 2 * z would be 64 bits or more.
  if (z > 31) return UINT64_MAX;
  const std::uint64_t n = std::uint64_t{1} << z;
  const std::uint64_t base = ((std::uint64_t{1} << (2 * z)) - 1) / 3;
  // Coordinates beyond the level are not refused; unsigned arithmetic keeps them defined.
  std::uint64_t x = x32, y = y32, d = 0;
  // Walks a Hilbert curve from the largest quadrant down. At z 1 it orders (0,0), (0,1), (1,1),
  // (1,0) as ids 1 to 4.
  for (std::uint64_t s = n / 2; s > 0; s /= 2) {
    const std::uint64_t rx = (x & s) != 0 ? 1 : 0;
    const std::uint64_t ry = (y & s) != 0 ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = n - 1 - x;
        y = n - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return base + d;
}

std::optional<Bytes> decompress(std::span<const std::uint8_t> bytes, std::uint8_t code) {
  if (code == kCompressionNone) return Bytes(bytes.begin(), bytes.end());
  if (code == kCompressionGzip) return gunzip(bytes);
  return std::nullopt;
}

std::expected<PmTiles, std::string> PmTiles::open(const std::filesystem::path& path) {
  auto b = detail::read_file(path);
  if (!b) return std::unexpected(std::move(b.error()));
  return from_bytes(std::move(*b));
}

std::expected<PmTiles, std::string> PmTiles::from_bytes(Bytes bytes) {
  if (bytes.size() < kHeaderSize) return std::unexpected(std::string("pmtiles: archivo más corto que la cabecera"));
  if (std::memcmp(bytes.data(), "PMTiles", 7) != 0) return std::unexpected(std::string("pmtiles: magic inválido"));
  // Byte 7 holds the format version.
  if (bytes[7] != 3) return std::unexpected(fmt::format("pmtiles: versión {} no soportada (sólo v3)", bytes[7]));
  PmTiles p;
  p.root_dir = {le64(bytes, 8), le64(bytes, 16)};
  p.leaf_dirs = {le64(bytes, 40), le64(bytes, 48)};
  p.tile_data = {le64(bytes, 56), le64(bytes, 64)};
  p.internal_compression = bytes[97];
  p.tile_compression = bytes[98];
  p.tile_type = bytes[99];
  p.min_zoom = bytes[100];
  p.max_zoom = bytes[101];
  // Bounds are stored as signed 32-bit integers and divided by 10^7.
  for (int i = 0; i < 4; ++i) p.bounds[i] = le_i32(bytes, 102 + 4 * i) / 10000000.0;
  p.bytes = std::move(bytes);
  // Copies of PmTiles share the parsed root. A root that fails to parse is kept as nullopt, so
  // tile fails at once.
  p.root_ = std::make_shared<const std::optional<std::vector<Entry>>>(p.read_dir(p.root_dir.offset, p.root_dir.length));
  return p;
}

std::optional<std::vector<Entry>> PmTiles::read_dir(std::uint64_t offset, std::uint64_t length) const {
  auto raw = slice(bytes, offset, length);
  if (!raw) return std::nullopt;
  auto data = decompress(*raw, internal_compression);
  if (!data) return std::nullopt;
  VarintReader r(*data);
  auto n = r.read();
  // The count is the first varint; each later column holds one varint per entry.
  if (!n || *n > kMaxDirEntries) return std::nullopt;
  // Every entry takes at least four varint bytes: a count the rest cannot hold would fail below
  // anyway, and is refused before anything is reserved for it.
  if (*n > (data->size() - r.position()) / 4) return std::nullopt;
  std::vector<Entry> dir(*n);
  std::uint64_t id = 0;
  // Tile ids are stored as deltas from the previous entry.
  for (auto& e : dir) {
    auto v = r.read();
    if (!v) return std::nullopt;
    id += *v;
    e.tile_id = id;
  }
  for (auto& e : dir) {
    auto v = r.read();
    if (!v) return std::nullopt;
    e.run_length = static_cast<std::uint32_t>(*v);
  }
  for (auto& e : dir) {
    auto v = r.read();
    if (!v) return std::nullopt;
    e.length = *v;
  }
  for (std::size_t i = 0; i < dir.size(); ++i) {
    auto v = r.read();
    if (!v) return std::nullopt;
    // A stored offset is the value plus 1. Zero means the data follows the previous entry's data,
    // which the first entry cannot have.
    if (*v != 0) {
      dir[i].offset = *v - 1;
    } else if (i == 0) {
      return std::nullopt;
    } else {
      dir[i].offset = dir[i - 1].offset + dir[i - 1].length;  // right after the previous entry's data
    }
  }
  return dir;
}

std::optional<Bytes> PmTiles::tile(std::uint32_t z, std::uint32_t x, std::uint32_t y) const {
  if (z > 31) return std::nullopt;
  const std::uint64_t id = zxy_to_tile_id(z, x, y);
  std::optional<std::vector<Entry>> leaf;
  const std::vector<Entry>* dir = nullptr;
  if (root_) {
    if (!*root_) return std::nullopt;
    dir = &**root_;
  } else {
    leaf = read_dir(root_dir.offset, root_dir.length);
    if (!leaf) return std::nullopt;
    dir = &*leaf;
  }
  for (int depth = 0; depth < kMaxDirDepth; ++depth) {
    const Entry* e = find_entry(*dir, id);
    if (!e) return std::nullopt;
    // A positive run length marks tile data shared by ids tile_id through tile_id + run_length -
    // 1; zero marks a leaf directory.
    if (e->run_length > 0) {
      if (id - e->tile_id >= e->run_length) return std::nullopt;
      std::uint64_t at = 0;
      if (__builtin_add_overflow(tile_data.offset, e->offset, &at)) return std::nullopt;
      auto raw = slice(bytes, at, e->length);
      if (!raw) return std::nullopt;
      return decompress(*raw, tile_compression);
    }
    std::uint64_t at = 0;
    // Leaf directory offsets are relative to the leaf section, and tile offsets to the tile data
    // section.
    if (__builtin_add_overflow(leaf_dirs.offset, e->offset, &at)) return std::nullopt;
    auto next = read_dir(at, e->length);
    if (!next) return std::nullopt;
    leaf = std::move(next);
    dir = &*leaf;
  }
  // Returns nullopt when no data is found after the root and three leaf levels.
  return std::nullopt;
}

}  // namespace terrak_geo_core::pmtiles
