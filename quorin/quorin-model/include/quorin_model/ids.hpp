#pragma once
// Identifiers of library records: 128-bit ULIDs (48-bit millisecond time, 80 random bits) written
// as 26 characters of Crockford's base 32. Charts, contacts and groups each have their own id type
// so one cannot be passed for another; all three share the text form and the parser.
#include <chrono>
#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quorin_model {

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

template <class Tag>
class Id {
 public:
  constexpr Id() = default;
  constexpr explicit Id(Ulid u) : ulid_(u) {}

  static Id create() { return Id(Ulid::create()); }
  static std::expected<Id, UlidDecodeError> from_str(std::string_view text) {
    auto u = BASE_TRY(Ulid::from_str(text));
    return Id(u);
  }

  std::string display() const { return ulid_.display(); }
  Ulid ulid() const { return ulid_; }

  friend constexpr auto operator<=>(const Id&, const Id&) = default;

 private:
  Ulid ulid_;
};

struct ChartIdTag {};
struct ContactIdTag {};
struct GroupIdTag {};
using ChartId = Id<ChartIdTag>;
using ContactId = Id<ContactIdTag>;
using GroupId = Id<GroupIdTag>;

// Names a chart that does not live in the library.
struct FreeChartId {
  std::string text;
  static FreeChartId sky_now() { return {"sky-now"}; }
  friend bool operator==(const FreeChartId&, const FreeChartId&) = default;
};

}  // namespace quorin_model

template <>
struct std::hash<quorin_model::Ulid> {
  std::size_t operator()(const quorin_model::Ulid& u) const noexcept {
    return std::hash<std::uint64_t>{}(u.hi() ^ (u.lo() * 0x9E3779B97F4A7C15ull));
  }
};

template <class Tag>
struct std::hash<quorin_model::Id<Tag>> {
  std::size_t operator()(const quorin_model::Id<Tag>& id) const noexcept {
    return std::hash<quorin_model::Ulid>{}(id.ulid());
  }
};
