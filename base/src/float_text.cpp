#include "base/float_text.hpp"

#include "decimal_scan.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

namespace base {
namespace {

std::string non_finite(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-inf" : "inf";
}

// Shortest round-trip digits of a finite value in scientific form: ("-", "1.234", exponent).
struct Sci {
  std::string mantissa;  // with sign
  int exponent;
};

Sci shortest_sci(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, res.ptr);
  auto e = s.find('e');
  return {s.substr(0, e), std::stoi(s.substr(e + 1))};
}

// "%.*f" for the everyday case, a value below 2^53 with at most nine decimals, done exactly in
// integers: |v| = m · 2^-k, so v · 10^p = m · 10^p / 2^k, rounded half to even as printf does.
// Returns false (and leaves s alone) for anything else.
bool fixed_fast(std::string& s, double v, int precision) {
  static constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  if (precision < 0 || precision > 9) return false;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t m;
  int k;  // |v| = m · 2^-k
  if (biased == 0) {
    if (fraction != 0) return false;  // subnormal
    m = 0;
    k = 0;
  } else {
    m = fraction | (std::uint64_t{1} << 52);
    k = 1075 - biased;
    if (k < 0 || k > 120) return false;  // 2^53 and above, or far below the last decimal
  }
  const std::uint64_t p = kPow10[precision];
  const unsigned __int128 x = static_cast<unsigned __int128>(m) * p;
  unsigned __int128 q = x >> k;
  if (k > 0) {
    const unsigned __int128 rest = x - (q << k);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (k - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  if (q >> 64) return false;
  char buf[48];
  char* end = buf + sizeof buf;
  char* c = end;
  auto n = static_cast<std::uint64_t>(q);
  std::uint64_t whole = n / p, frac = n % p;
  for (int i = 0; i < precision; ++i) {
    *--c = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  if (precision > 0) *--c = '.';
  do {
    *--c = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (bits >> 63) *--c = '-';  // printf keeps the sign of a negative value that rounds to zero
  s.assign(c, end);
  return true;
}

}  // namespace

std::string display_f64(double v) {
  if (!std::isfinite(v)) return non_finite(v);
  char buf[512];  // the longest fixed form of a double is ~330 characters
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

namespace {
bool plain_runs_long(double v) {
  const double a = std::fabs(v);
  return a != 0.0 && (a < 1e-4 || a >= 1e16);
}
}  // namespace

std::string debug_f64(double v) {
  if (!std::isfinite(v)) return non_finite(v);
  if (plain_runs_long(v)) return exp_f64(v);
  std::string s = display_f64(v);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string short_f64(double v) {
  if (std::isfinite(v) && plain_runs_long(v)) return exp_f64(v);
  return display_f64(v);
}

std::string fixed_f64(double v, int precision, int width) {
  std::string s;
  if (!std::isfinite(v)) {
    s = non_finite(v);
  } else if (!fixed_fast(s, v, precision)) {
    // glibc rounds the exact binary value, ties to even.
    int n = std::snprintf(nullptr, 0, "%.*f", precision, v);
    s.resize(static_cast<std::size_t>(n) + 1);
    std::snprintf(s.data(), s.size(), "%.*f", precision, v);
    s.resize(static_cast<std::size_t>(n));
  }
  if (width > 0 && s.size() < static_cast<std::size_t>(width))
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string exp_f64(double v, std::optional<int> precision) {
  if (!std::isfinite(v)) return non_finite(v);
  std::string mantissa;
  int exponent;
  if (precision) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, *precision);
    std::string s(buf, res.ptr);
    auto e = s.find('e');
    mantissa = s.substr(0, e);
    exponent = std::stoi(s.substr(e + 1));
  } else {
    Sci sci = shortest_sci(v);
    mantissa = sci.mantissa;
    exponent = sci.exponent;
  }
  return mantissa + "e" + std::to_string(exponent);
}

namespace {

// The grammar shared by parse_f64 and parse_f32; the value is read straight into F, so an f32
// is rounded once.
template <class F>
std::optional<F> parse_float(std::string_view text) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  auto lower_eq = [](std::string_view a, std::string_view word) {
    if (a.size() != word.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char c = a[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (lower_eq(s, "inf") || lower_eq(s, "infinity"))
    return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
  if (lower_eq(s, "nan")) return negative ? -std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::quiet_NaN();

  // Grammar: digits [ "." digits ] [ (e|E) [sign] digits ], at least one mantissa digit.
  std::size_t i = 0, mant_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant_digits;
  }
  if (mant_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  auto v = detail::decimal_to_float<F>(s);
  if (!v) return std::nullopt;
  return negative ? -*v : *v;
}

}  // namespace

std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }
std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }

}  // namespace base
