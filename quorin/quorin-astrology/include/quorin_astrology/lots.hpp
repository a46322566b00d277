#pragma once
// The seven Hellenistic lots (and custom lots given by a formula): the ascendant plus one point
// minus another, with the two points exchanged by night. Longitudes are zodiacal radians.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string_view>
#include <variant>

#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/error.hpp"
#include "quorin_sky/body.hpp"

namespace quorin_astrology::lots {

using quorin_sky::Body;

// Day when the Sun's placement lies in houses 7 to 12 (above the horizon), night otherwise.
class Sect {
 public:
  static const Sect Day;
  static const Sect Night;

  // "Sun not in chart — sect undefined" without a Sun.
  static std::expected<Sect, error::AstrologyError> of(const chart::NatalChart& chart);

  constexpr bool is_day() const { return day_; }
  friend constexpr bool operator==(Sect, Sect) = default;

 private:
  explicit constexpr Sect(bool day) : day_(day) {}
  bool day_;
};

inline constexpr Sect Sect::Day{true};
inline constexpr Sect Sect::Night{false};

enum class Lot : std::uint8_t { Fortune, Spirit, Eros, Necessity, Courage, Victory, Nemesis };

// The index a custom lot carries in `LotPosition::lot`.
inline constexpr std::uint8_t CUSTOM_LOT_INDEX = 7;

// "Fortune" … "Nemesis".
std::string_view display_name(Lot lot);
// By index: the seven lots, then "Lot" for a custom lot (and any other index).
std::string_view display_name_of_index(std::uint8_t index);

// What a formula term refers to.
class LotPoint {
 public:
  static constexpr LotPoint ascendant() { return LotPoint(std::monostate{}); }
  static constexpr LotPoint body(Body b) { return LotPoint(b); }
  static constexpr LotPoint lot(Lot l) { return LotPoint(l); }

  constexpr bool is_ascendant() const { return std::holds_alternative<std::monostate>(value_); }
  constexpr std::optional<Body> as_body() const {
    if (const Body* b = std::get_if<Body>(&value_)) return *b;
    return std::nullopt;
  }
  constexpr std::optional<Lot> as_lot() const {
    if (const Lot* l = std::get_if<Lot>(&value_)) return *l;
    return std::nullopt;
  }
  friend constexpr bool operator==(const LotPoint&, const LotPoint&) = default;

 private:
  explicit constexpr LotPoint(std::variant<std::monostate, Body, Lot> v) : value_(v) {}
  std::variant<std::monostate, Body, Lot> value_;
};

// A + B − C, reduced into [0, 2π).
struct LotFormula {
  LotPoint a = LotPoint::ascendant();
  LotPoint b = LotPoint::ascendant();
  LotPoint c = LotPoint::ascendant();
  friend constexpr bool operator==(const LotFormula&, const LotFormula&) = default;
};

struct LotPosition {
  double longitude = 0.0;       // zodiacal, [0, 2π)
  double degree_in_sign = 0.0;  // radians within the sign
  std::uint8_t sign = 0;        // 0..11
  std::uint8_t house = 1;       // 1..12, from the tropical longitude against the cusps
  std::uint8_t lot = 0;         // the `Lot` index, 7 for a custom lot
  Sect sect = Sect::Day;
  friend bool operator==(const LotPosition&, const LotPosition&) = default;
};

// Lots already resolved within one computation.
using LotMemo = std::map<Lot, double>;

// The built-in formula of a lot for the sect.
LotFormula formula(Lot lot, Sect sect);

std::expected<LotPosition, error::AstrologyError> compute_lot(const chart::NatalChart& chart, Lot lot);
// Fortune, Spirit, Eros, Necessity, Courage, Victory, Nemesis; the first failure ends it.
std::expected<std::vector<LotPosition>, error::AstrologyError> all_lots(const chart::NatalChart& chart);
// The day formula by day, the night formula by night; `lot` 7.
std::expected<LotPosition, error::AstrologyError> custom_lot(const chart::NatalChart& chart,
                                                             const LotFormula& day_formula,
                                                             const LotFormula& night_formula);

std::expected<double, error::AstrologyError> resolve_lot(const chart::NatalChart& chart, Sect sect, Lot lot,
                                                         LotMemo& memo);
// A body without a placement fails with "{name} required by Lot is not in chart".
std::expected<double, error::AstrologyError> resolve_point(const chart::NatalChart& chart, Sect sect,
                                                           const LotPoint& point, LotMemo& memo);
std::expected<double, error::AstrologyError> resolve_formula(const chart::NatalChart& chart, Sect sect,
                                                             const LotFormula& formula, LotMemo& memo);

}  // namespace quorin_astrology::lots
