#pragma once
// The compact binary serial format's primitives: unsigned LEB128 varints (seven bits per byte,
// least significant group first) and little-endian IEEE 754 binary32. The reader never reads past
// its input and tells how many bytes remain, so that decoders can check a declared count or
// length against the input before they trust it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace base::compact {

class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(v); }
  void varint(std::uint64_t v);
  void f32(float v);
  void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // A varint length followed by the bytes.
  void text(std::string_view s);

  const std::vector<std::uint8_t>& data() const { return out_; }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  std::optional<std::uint8_t> u8();
  // At most 10 bytes, the tenth 0 or 1.
  std::optional<std::uint64_t> varint_u64();
  // At most 5 bytes, the fifth at most 15.
  std::optional<std::uint32_t> varint_u32();
  std::optional<float> f32();
  // `n` bytes, none when fewer remain.
  std::optional<std::span<const std::uint8_t>> bytes(std::uint64_t n);
  // A varint length and that many bytes of well-formed UTF-8.
  std::optional<std::string_view> text();

  std::size_t remaining() const { return in_.size() - pos_; }
  std::size_t position() const { return pos_; }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

}  // namespace base::compact
