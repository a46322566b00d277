#pragma once
// Tiles out of a PMTiles version 3 archive held in memory.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::pmtiles {

using Bytes = std::vector<std::uint8_t>;

// Compression codes of the header.
inline constexpr std::uint8_t kCompressionNone = 1;
inline constexpr std::uint8_t kCompressionGzip = 2;
inline constexpr std::uint8_t kTileTypeMvt = 1;
// A gzip stream never expands past this (a directory or a tile).
inline constexpr std::size_t kMaxInflated = 64u << 20;

struct Entry {
  std::uint64_t tile_id = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint32_t run_length = 0;  // 0: the entry points to a leaf directory
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Span {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct PmTiles {
  Bytes bytes;
  Span root_dir;
  Span leaf_dirs;
  Span tile_data;
  BBox bounds{};
  std::uint8_t min_zoom = 0;
  std::uint8_t max_zoom = 0;
  std::uint8_t internal_compression = 0;
  std::uint8_t tile_compression = 0;
  std::uint8_t tile_type = 0;

  static std::expected<PmTiles, std::string> open(const std::filesystem::path& path);
  static std::expected<PmTiles, std::string> from_bytes(Bytes bytes);

  // The tile's decompressed bytes; absent when the archive lacks it or it cannot be read.
  std::optional<Bytes> tile(std::uint32_t z, std::uint32_t x, std::uint32_t y) const;
  std::optional<std::vector<Entry>> read_dir(std::uint64_t offset, std::uint64_t length) const;

 private:
  // The root directory, decoded once at opening (absent when unreadable).
  std::shared_ptr<const std::optional<std::vector<Entry>>> root_;
};

// Tiles on all lower zoom levels plus the Hilbert-curve position; levels above 31 overflow the id
// space and give UINT64_MAX, which no archive serves.
std::uint64_t zxy_to_tile_id(std::uint32_t z, std::uint32_t x, std::uint32_t y);

std::optional<Bytes> decompress(std::span<const std::uint8_t> bytes, std::uint8_t code);

class VarintReader {
 public:
  explicit VarintReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::optional<std::uint64_t> read();
  std::uint64_t position() const { return pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t pos_ = 0;
};

}  // namespace terrak_geo_core::pmtiles
