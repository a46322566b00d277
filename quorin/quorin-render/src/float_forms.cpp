#include "float_forms.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace quorin_render::detail {

namespace {

// The drawing's text for a value that is not finite; empty for a finite one.
std::string_view non_finite_text(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  return {};
}

bool append_non_finite(std::string& out, float v) {
  const std::string_view text = non_finite_text(v);
  out += text;
  return !text.empty();
}

constexpr std::uint64_t kPow10[12] = {1ULL,         10ULL,         100ULL,         1000ULL,
                                      10000ULL,     100000ULL,     1000000ULL,     10000000ULL,
                                      100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL};

// For s = 0..35 and an interval width w of 3 or 4: the smallest d with w·10^d > 2^s.
struct FirstSure {
  std::uint8_t d[2][36];
  constexpr FirstSure() : d{} {
    for (int w = 0; w < 2; ++w)
      for (int s = 0; s < 36; ++s) {
        std::uint64_t span = static_cast<std::uint64_t>(3 + w);
        std::uint8_t k = 0;
        while (span <= (std::uint64_t{1} << s)) {
          span *= 10;
          ++k;
        }
        d[w][s] = k;
      }
  }
};
constexpr FirstSure kFirstSure;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The drawing's numbers are mostly a few hundred pixels with a handful of decimals. For them the
// shortest form is found exactly in integers. With d decimals the candidates are the multiples of
// 10^-d; the fewest characters come from the smallest d with a candidate strictly inside the
// value's rounding interval (a shorter form at a larger d would need the interval to reach a power
// of ten, itself a candidate at d = 0), and of its candidates the nearest. Having a candidate only
// grows with d, so the search starts at the first d whose spacing is below the interval's width
// and steps down while the next smaller d still has one. Anything this cannot settle without a
// doubt (ties, a candidate on the interval's edge, values outside 2^-10..2^23) returns nullptr and
// goes to std::to_chars.
char* shortest_fixed_fast(char* out, float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const int e = static_cast<int>((bits >> 23) & 0xFF) - 127;  // 2^e <= |v| < 2^(e+1)
  if (e < -10 || e > 22) return nullptr;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  // |v| = x0 · 2^-s. Scaled by 10^d the value is x0·10^d units of 2^-s·10^-d, a multiple of
  // 10^-d is a multiple of 2^s units, and the rounding interval reaches 2·10^d units above and as
  // far below, or half that when x0 is a power of two. Products stay below 2^63 up to d = 11.
  const int s = 25 - e;  // 3..35
  const std::uint64_t unit = std::uint64_t{1} << s;
  const std::uint64_t x0 = std::uint64_t{fraction | 0x800000} << 2;
  const std::uint64_t down0 = fraction == 0 ? 1 : 2;
  constexpr std::uint64_t up0 = 2;

  std::uint64_t x = 0, below = 0, above = 0;
  int d = kFirstSure.d[fraction == 0 ? 0 : 1][s];
  // Where the nearest multiples of 10^-d sit; false when one is on an edge.
  const auto probe = [&](int k) {
    x = x0 * kPow10[k];
    below = x & (unit - 1);
    above = unit - below;
    return below != down0 * kPow10[k] && above != up0 * kPow10[k];
  };
  const auto inside = [&](int k) { return below < down0 * kPow10[k] || above < up0 * kPow10[k]; };
  while (d > 0) {
    if (!probe(d - 1)) return nullptr;
    if (!inside(d - 1)) break;
    --d;
  }
  if (!probe(d)) return nullptr;
  const bool lo_in = below < down0 * kPow10[d];
  const bool hi_in = above < up0 * kPow10[d];
  if (lo_in && hi_in && below == above) return nullptr;
  const bool take_hi = hi_in && (!lo_in || above < below);
  std::uint64_t n = (x >> s) + (take_hi ? 1 : 0);

  // n holds the digits; the last d of them are the decimals.
  if (bits >> 31) *out++ = '-';
  if (n < 1000000000 && d <= 9) {
    // Nearly always: nine digits with leading zeros in pairs, then the integer part without its
    // leading zeros, the point and the decimals, each moved with one fixed-size copy (the output
    // has room for kShortF32Max characters, the buffers for the copies' reach).
    char nine[32];
    const auto rest = static_cast<std::uint32_t>(n % 100000000);
    nine[0] = static_cast<char>('0' + n / 100000000);
    const std::uint32_t hi = rest / 10000, lo = rest % 10000;
    std::memcpy(nine + 1, kDigitPairs + 2 * (hi / 100), 2);
    std::memcpy(nine + 3, kDigitPairs + 2 * (hi % 100), 2);
    std::memcpy(nine + 5, kDigitPairs + 2 * (lo / 100), 2);
    std::memcpy(nine + 7, kDigitPairs + 2 * (lo % 100), 2);
    int whole = 9 - d;  // integer digits, leading zeros dropped, at least one
    if (whole == 0) {
      *out++ = '0';
    } else {
      int first = 0;
      while (whole > 1 && nine[first] == '0') {
        ++first;
        --whole;
      }
      std::memcpy(out, nine + first, 16);
      out += whole;
    }
    if (d > 0) {
      *out++ = '.';
      std::memcpy(out, nine + 9 - d, 16);
      out += d;
    }
    return out;
  }
  // Built backwards in the first half of the buffer and copied whole (a fixed-size copy needs no
  // call); at most 20 characters.
  char digits[48];
  char* const end = digits + 24;
  char* q = end;
  int written = 0;
  const auto pair = [&] {
    const auto i = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    *--q = kDigitPairs[i + 1];
    *--q = kDigitPairs[i];
    written += 2;
  };
  while (written + 2 <= d) pair();
  if (written < d) {
    *--q = static_cast<char>('0' + n % 10);
    n /= 10;
    ++written;
  }
  if (d > 0) *--q = '.';
  while (n >= 100) pair();
  if (n >= 10) {
    pair();
  } else {
    *--q = static_cast<char>('0' + n);
  }
  std::memcpy(out, q, 24);
  return out + (end - q);
}

}  // namespace

char* write_short_f32(char* out, float v) {
  if (!std::isfinite(v)) {
    const std::string_view text = non_finite_text(v);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  if ((std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFF) == 0) {
    if (std::signbit(v)) *out++ = '-';
    *out++ = '0';
    return out;
  }
  if (char* end = shortest_fixed_fast(out, v)) return end;
  return std::to_chars(out, out + kShortF32Max, v, std::chars_format::fixed).ptr;
}

void append_short_f32(std::string& out, float v) {
  const std::size_t at = out.size();
  out.resize_and_overwrite(at + kShortF32Max, [at, v](char* p, std::size_t) {
    return static_cast<std::size_t>(write_short_f32(p + at, v) - p);
  });
}

std::string short_f32(float v) {
  std::string s;
  append_short_f32(s, v);
  return s;
}

void append_f2(std::string& out, float v) {
  if (append_non_finite(out, v)) return;
  char buf[64];
  // Widening to double is exact; glibc then rounds the exact value with ties to even.
  int n = std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace quorin_render::detail
