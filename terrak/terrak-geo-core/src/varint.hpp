#pragma once
// Unsigned LEB128, shared by the tile archive's directories and the vector-tile wire format.
#include <cstdint>
#include <optional>
#include <span>

namespace terrak_geo_core::detail {

// Reads one varint of at most 10 bytes at `pos`, advancing past the bytes read. Of the tenth byte
// only bit 0 counts (bit 63); absent when the bytes end first or the tenth byte asks for more.
inline std::optional<std::uint64_t> read_varint(std::span<const std::uint8_t> bytes, std::uint64_t& pos) {
  std::uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= bytes.size()) return std::nullopt;
    const std::uint8_t b = bytes[pos++];
    if (i == 9) {
      if (b & 0x80) return std::nullopt;
      return value | (std::uint64_t(b & 1) << 63);
    }
    value |= std::uint64_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return value;
  }
  return std::nullopt;
}

}  // namespace terrak_geo_core::detail
