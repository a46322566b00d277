#pragma once
// 128-bit ULIDs (48-bit millisecond time, 80 random bits) written as 26 characters of Crockford's
// base 32: the library's record ids and the belief library's assertion ids.
#include <chrono>
#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace base {

class UlidDecodeError {
 public:
  enum class Kind : std::uint8_t { InvalidLength, InvalidCharacter };
  constexpr explicit UlidDecodeError(Kind k) : kind_(k) {}
  Kind kind() const { return kind_; }
  // "invalid length" or "invalid character".
  std::string display() const;
  friend bool operator==(const UlidDecodeError&, const UlidDecodeError&) = default;

 private:
  Kind kind_;
};

class Ulid {
 public:
  constexpr Ulid() = default;
  constexpr Ulid(std::uint64_t hi, std::uint64_t lo) : hi_(hi), lo_(lo) {}

  // A fresh identifier from the system clock and the system's random source.
  static Ulid create();
  // A fresh identifier for the given time (milliseconds since the Unix epoch, 0 before it, only
  // the low 48 bits kept) with fresh random bits.
  static Ulid at(std::chrono::system_clock::time_point t);
  // 26 characters of the alphabet, either letter case; no substitutions for I, L, O or U.
  static std::expected<Ulid, UlidDecodeError> from_str(std::string_view text);

  // The 26-character upper-case text.
  std::string display() const;

  std::uint64_t timestamp_ms() const { return hi_ >> 16; }
  std::uint64_t hi() const { return hi_; }
  std::uint64_t lo() const { return lo_; }

  friend constexpr auto operator<=>(const Ulid&, const Ulid&) = default;

 private:
  std::uint64_t hi_ = 0;
  std::uint64_t lo_ = 0;
};

}  // namespace base

template <>
struct std::hash<base::Ulid> {
  std::size_t operator()(const base::Ulid& u) const noexcept {
    return std::hash<std::uint64_t>{}(u.hi() ^ (u.lo() * 0x9E3779B97F4A7C15ull));
  }
};
