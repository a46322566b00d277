#pragma once
// Exact decimal numbers: a sign, a 96-bit unsigned mantissa m and a scale s in 0..28, worth
// ±m / 10^s. Operations are checked: a result that needs more than 28 fractional digits or more
// than 96 bits is rounded half to even to the largest scale that fits; one whose integer part
// does not fit fails (none). Negative zero exists and equals zero.
//
// The scale is kept as the operations leave it (2.50 and 2.5 are different representations of one
// value); equality and ordering are by value.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace decimal96 {

using u128 = unsigned __int128;
using i128 = __int128;

inline constexpr std::uint32_t kMaxScale = 28;
inline constexpr u128 kMaxMantissa = (u128{1} << 96) - 1;

class Decimal;

// A checked result together with whether rounding dropped non-zero digits.
struct Rounded;

class Decimal {
 public:
  constexpr Decimal() = default;

  // ±mantissa / 10^scale; none when the mantissa exceeds 96 bits or the scale 28.
  static std::optional<Decimal> from_parts(u128 mantissa, std::uint32_t scale, bool negative);
  // A signed mantissa and a scale: Decimal::from_i128(27315, 2) is 273.15.
  static std::optional<Decimal> from_i128(i128 mantissa, std::uint32_t scale);
  static Decimal from_i64(std::int64_t v);
  static Decimal zero() { return Decimal(); }
  static Decimal one() { return from_i64(1); }
  static Decimal max_value() { return Decimal(kMaxMantissa, 0, false); }

  u128 mantissa() const { return mant_; }
  std::uint32_t scale() const { return scale_; }
  bool is_sign_negative() const { return neg_; }
  bool is_zero() const { return mant_ == 0; }

  // Checked arithmetic: none when the integer part of the result does not fit.
  std::optional<Decimal> checked_add(const Decimal& b) const;
  std::optional<Decimal> checked_sub(const Decimal& b) const;
  std::optional<Decimal> checked_mul(const Decimal& b) const;
  // None also for a zero divisor. The quotient keeps the scale max(0, sa − sb) when that is exact,
  // else the smallest exact scale, else the largest scale that fits (rounded).
  std::optional<Decimal> checked_div(const Decimal& b) const;
  // a − b·trunc(a / b), with the sign of the dividend; none for a zero divisor.
  std::optional<Decimal> checked_rem(const Decimal& b) const;
  // this^n by squaring (a step rounds only when it must).
  std::optional<Decimal> checked_powi(std::uint64_t n) const;

  // The same operations telling whether the result is the exact one.
  std::optional<Rounded> add_rounded(const Decimal& b) const;
  std::optional<Rounded> sub_rounded(const Decimal& b) const;
  std::optional<Rounded> mul_rounded(const Decimal& b) const;
  std::optional<Rounded> div_rounded(const Decimal& b) const;
  std::optional<Rounded> powi_rounded(std::uint64_t n) const;

  // Square root: none for a negative input (negative zero included). Exact whenever the root is
  // representable (returned without trailing zeros), else rounded to the largest scale that fits.
  std::optional<Rounded> sqrt() const;

  Decimal operator-() const { return Decimal(mant_, scale_, !neg_); }
  Decimal abs() const { return Decimal(mant_, scale_, false); }

  // Trailing fractional zeros stripped; negative zero becomes zero.
  Decimal normalize() const;
  Decimal trunc() const;
  Decimal fract() const;
  Decimal floor() const;
  Decimal ceil() const;
  // Rounded half to even to n fractional digits (unchanged when n ≥ scale).
  Decimal round_dp(std::uint64_t n) const;
  bool is_integer() const;

  // The value truncated toward zero, none when it does not fit.
  std::optional<std::int64_t> to_i64() const;
  // The nearest double.
  double to_f64() const;
  // The digits of the double's shortest round-trip text, rounded to 28 fractional digits; none
  // for NaN, infinities and magnitudes beyond the range.
  static std::optional<Decimal> from_f64(double v);

  // Plain notation as represented: "-12.50", "0.0000001", "-0". Never an exponent.
  std::string to_string() const;
  // Scientific notation of the value: "1.25e1", "-1e-7", "0e0".
  std::string to_scientific() const;

  // Plain ("12.5", ".5", "5.") or scientific ("3.5e-2", "2E3") text with an optional sign.
  // Refused (none), never rounded: texts whose value needs more than 28 fractional digits or
  // more than 96 bits. Linear in the length of the text.
  static std::optional<Decimal> parse(std::string_view text);

  friend bool operator==(const Decimal& a, const Decimal& b) { return a.cmp(b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.cmp(b) <=> 0; }
  // Same mantissa, scale and sign.
  bool same_representation(const Decimal& b) const { return mant_ == b.mant_ && scale_ == b.scale_ && neg_ == b.neg_; }

 private:
  constexpr Decimal(u128 m, std::uint32_t s, bool n) : mant_(m), scale_(s), neg_(n) {}
  int cmp(const Decimal& b) const;

  u128 mant_ = 0;
  std::uint32_t scale_ = 0;
  bool neg_ = false;
};

struct Rounded {
  Decimal value;
  bool exact = true;
};

}  // namespace decimal96
