/*
 * Encodes and decodes a compact byte format: unsigned varints of seven bits per byte (low group
 * first, high bit set while more follow), little-endian 32-bit floats, and texts as a varint
 * length then the bytes. Reader calls return nullopt on truncated, overlong or non-UTF-8 input.
 */
#include "base/compact.hpp"

#include <bit>
#include <cstring>

#include "base/text.hpp"

namespace base::compact {

// Example: 300 writes 0xAC (low seven bits 0x2C plus the continuation bit), then 0x02.
void Writer::varint(std::uint64_t v) {
  while (v >= 0x80) {
    out_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::f32(float v) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
  // Least significant byte first, so the bytes do not depend on the host's byte order.
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(b >> (8 * i)));
}

void Writer::text(std::string_view s) {
  varint(s.size());
  out_.insert(out_.end(), s.begin(), s.end());
}

std::optional<std::uint8_t> Reader::u8() {
  if (pos_ >= in_.size()) return std::nullopt;
  return in_[pos_++];
}

namespace {

// `max_bytes` groups; the last one may only hold the type's remaining `last_bits` bits.
std::optional<std::uint64_t> leb128(Reader& r, int max_bytes, int last_bits) {
  std::uint64_t v = 0;
  for (int i = 0; i < max_bytes; ++i) {
    auto b = r.u8();
    if (!b) return std::nullopt;
    if (i == max_bytes - 1) {
      // The last group must fit the type's leftover bits (bit 63 for 64 bits, bits 28 to 31 for
      // 32), and this shift also rejects a set continuation bit there.
      if (*b >> last_bits) return std::nullopt;
      return v | (std::uint64_t{*b} << (7 * i));
    }
    v |= std::uint64_t{*b & 0x7Fu} << (7 * i);
    if (!(*b & 0x80)) return v;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> Reader::varint_u64() { return leb128(*this, 10, 1); }

std::optional<std::uint32_t> Reader::varint_u32() {
  auto v = leb128(*this, 5, 4);
  if (!v) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

std::optional<float> Reader::f32() {
  auto b = bytes(4);
  if (!b) return std::nullopt;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{(*b)[i]} << (8 * i);
  return std::bit_cast<float>(v);
}

std::optional<std::span<const std::uint8_t>> Reader::bytes(std::uint64_t n) {
  if (n > remaining()) return std::nullopt;
  auto out = in_.subspan(pos_, static_cast<std::size_t>(n));
  pos_ += static_cast<std::size_t>(n);
  return out;
}

std::optional<std::string_view> Reader::text() {
  auto n = varint_u64();
  if (!n) return std::nullopt;
  auto b = bytes(*n);
  if (!b) return std::nullopt;
  std::string_view s(reinterpret_cast<const char*>(b->data()), b->size());
  // The bytes are already consumed when the UTF-8 check fails, so the position stays past the
  // text.
  if (!is_valid_utf8(s)) return std::nullopt;
  return s;
}

}  // namespace base::compact
