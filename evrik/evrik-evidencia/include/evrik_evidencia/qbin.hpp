#pragma once
// "qbin": the compact binary encoding whose bytes the identifiers hash. No header, no names, no
// padding: unsigned integers, lengths and counts as unsigned LEB128; texts as length + UTF-8;
// 32-byte identifiers raw; lists as count + items; ordered maps as count + entries in ascending key
// order; enum variants as index + fields; booleans as one byte; f32 as four little-endian bytes.
// Any change here changes every identifier.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace evrik_evidencia::qbin {

inline constexpr std::string_view kNombre = "qbin";

class Writer {
 public:
  void varint(std::uint64_t v);
  void bytes(std::span<const std::uint8_t> b);  // length, then the bytes
  void text(std::string_view s);
  void fixed(const std::array<std::uint8_t, 32>& b);
  void boolean(bool b) { out_.push_back(b ? 1 : 0); }
  void f32(float v);
  void raw(std::span<const std::uint8_t> b);

  const std::vector<std::uint8_t>& data() const { return out_; }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

}  // namespace evrik_evidencia::qbin
