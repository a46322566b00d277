/*
 * Appends values to a growing byte buffer: varints with the low seven bits first, length-prefixed
 * byte strings and texts, 32-byte arrays with no prefix, and floats as four little-endian bytes.
 */
#include "evrik_evidencia/qbin.hpp"

#include <bit>
#include <cstring>

namespace evrik_evidencia::qbin {

void Writer::varint(std::uint64_t v) {
  // Each byte carries seven bits, and its high bit marks that more follow; for example, 300 gives
  // 0xac then 0x02.
  while (v >= 0x80) {
    out_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::raw(std::span<const std::uint8_t> b) {
  // Returning early on empty input keeps memcpy from being given a possibly null source pointer.
  if (b.empty()) return;
  const std::size_t at = out_.size();
  out_.resize(at + b.size());
  std::memcpy(out_.data() + at, b.data(), b.size());
}

void Writer::bytes(std::span<const std::uint8_t> b) {
  varint(b.size());
  raw(b);
}

void Writer::text(std::string_view s) { bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())); }

void Writer::fixed(const std::array<std::uint8_t, 32>& b) { raw(b); }

void Writer::f32(float v) {
  const auto u = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

}  // namespace evrik_evidencia::qbin
