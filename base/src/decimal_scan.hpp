#pragma once
// Correctly rounded reading of a decimal text that has already passed a grammar check, shared by
// the float text reader and the JSON reader so both saturate the same way.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace base::detail {

// The decimal exponent of the first significant digit of `t` plus one ("123.4" 3, "0.05" -1,
// "1e5" 6, all zeros 0): the value is at least 1 exactly when this is positive. Reads an
// optional sign, digits with an optional point and an optional exponent; clamps huge exponents.
inline long long decimal_magnitude(std::string_view t) {
  std::size_t k = 0;
  if (k < t.size() && (t[k] == '-' || t[k] == '+')) ++k;
  long long before_point = 0;  // significant digits before the point
  long long lead = 0;          // zeros after the point ahead of the first significant digit
  bool significant = false, after_point = false;
  for (; k < t.size() && t[k] != 'e' && t[k] != 'E'; ++k) {
    if (t[k] == '.') {
      after_point = true;
      continue;
    }
    if (!significant && t[k] == '0') {
      if (after_point) ++lead;
      continue;
    }
    significant = true;
    if (!after_point) ++before_point;
  }
  if (!significant) return 0;
  long long mag = before_point > 0 ? before_point : -lead;
  if (k < t.size()) {
    ++k;
    bool neg = false;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) neg = t[k++] == '-';
    long long e = 0;
    for (; k < t.size(); ++k) e = std::min<long long>(e * 10 + (t[k] - '0'), 1'000'000'000);
    mag += neg ? -e : e;
  }
  return mag;
}

// Reads a grammar-checked decimal text ("-" allowed, "+" not). A value beyond the type's range
// becomes ±infinity, one below its smallest subnormal ±0, decided by the magnitude of the whole
// number rather than by the sign of its written exponent. Nothing on a text from_chars refuses.
template <class F>
std::optional<F> decimal_to_float(std::string_view text) {
  F v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    const bool negative = !text.empty() && text[0] == '-';
    const F big = decimal_magnitude(text) > 0 ? std::numeric_limits<F>::infinity() : F(0);
    return negative ? -big : big;
  }
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace base::detail
