#pragma once
// A streaming 64-bit hash whose value is the same in every run and on every machine: one fixed
// seed, integers widened to 64 bits, floats fed as their bit patterns (so 0.0 and -0.0 differ and
// a NaN equals only the same NaN bits). For content fingerprints, never for security.
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace base {

class StableHasher {
 public:
  static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

  StableHasher() noexcept;
  StableHasher(const StableHasher&) noexcept = default;
  StableHasher& operator=(const StableHasher&) noexcept = default;

  void write_u64(std::uint64_t v) noexcept {
    if (pending_ == kBufferWords) flush();
    buffer_[pending_++] = v;
  }
  // Signed values are sign-extended, unsigned ones zero-extended, bools are 0 or 1.
  template <std::integral I>
  void write(I v) noexcept {
    if constexpr (std::is_signed_v<I>)
      write_u64(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    else
      write_u64(static_cast<std::uint64_t>(v));
  }
  void write_f32(float v) noexcept { write_u64(std::bit_cast<std::uint32_t>(v)); }
  void write_f64(double v) noexcept { write_u64(std::bit_cast<std::uint64_t>(v)); }
  // Raw bytes, not length-prefixed: callers that need framing write the length first.
  void write_bytes(std::span<const std::byte> bytes) noexcept;
  void write_str(std::string_view s) noexcept { write_bytes(std::as_bytes(std::span<const char>(s.data(), s.size()))); }

  // The hash of everything written so far; the state stays usable.
  std::uint64_t finish() const noexcept;

  // What a fresh hasher would finish with after `write_bytes(bytes)`, in one pass without the
  // streaming state: for callers that gather their input in one block first.
  static std::uint64_t of_bytes(std::span<const std::byte> bytes) noexcept;

 private:
  static constexpr std::size_t kBufferWords = 32;
  static constexpr std::size_t kStateSize = 576;  // sizeof(XXH3_state_t), checked in the source
  void flush() noexcept;

  // Words are batched so that the per-call cost of the streaming hash is paid once per 256 bytes;
  // the digest does not depend on how the input is split.
  alignas(64) unsigned char state_[kStateSize];
  std::uint64_t buffer_[kBufferWords];
  std::size_t pending_ = 0;
};

}  // namespace base
