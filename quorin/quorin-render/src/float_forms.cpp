#include "float_forms.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quorin_render::detail {

namespace {

bool append_non_finite(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL};

// The drawing's numbers are mostly a few hundred pixels with a handful of decimals. For them the
// shortest form is found exactly in integers: with d decimals the candidates are the two
// multiples of 10^-d around the value, and the first d for which one lies strictly inside the
// value's rounding interval gives the fewest characters (a shorter form at a larger d would need
// the interval to reach a power of ten, which is then itself a candidate at d = 0). Anything this
// cannot settle without a doubt (ties, a candidate on the interval's edge, values outside
// 2^-10..2^23) returns nullptr and goes to std::to_chars.
char* shortest_fixed_fast(char* out, float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const int e = biased - 127;  // 2^e <= |v| < 2^(e+1)
  if (e < -10 || e > 22) return nullptr;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const std::uint64_t m = fraction | 0x800000;  // |v| = m · 2^(e−23)
  const int shift = 23 - e;                     // 1 ..33
  // In units of 2^-(shift+2) · 10^-d the value is 4·m·10^d and the interval reaches 2·10^d above
  // it and as far below, or half that below when m is a power of two (the gap below is halved).
  for (int d = 0; d <= 12; ++d) {
    const std::uint64_t p = kPow10[d];
    const unsigned __int128 x = static_cast<unsigned __int128>(m * 4) * p;
    const unsigned __int128 up = static_cast<unsigned __int128>(2) * p;
    const unsigned __int128 down = fraction == 0 ? static_cast<unsigned __int128>(p) : up;
    const unsigned __int128 lo = x >> (shift + 2);  // floor of the value in 10^-d steps
    const unsigned __int128 lo_at = lo << (shift + 2);
    const unsigned __int128 hi_at = (lo + 1) << (shift + 2);
    const unsigned __int128 below = x - lo_at;
    const unsigned __int128 above = hi_at - x;
    if (below == down || above == up) return nullptr;  // on an edge: parsing rules decide
    const bool lo_in = below < down;
    const bool hi_in = above < up;
    if (!lo_in && !hi_in) continue;
    std::uint64_t n;
    if (lo_in && hi_in) {
      if (below == above) return nullptr;
      n = static_cast<std::uint64_t>(below < above ? lo : lo + 1);
    } else {
      n = static_cast<std::uint64_t>(lo_in ? lo : lo + 1);
    }
    char digits[24];
    char* end = digits + sizeof digits;
    char* q = end;
    std::uint64_t whole = n / p;
    std::uint64_t frac = n % p;
    for (int i = 0; i < d; ++i) {
      *--q = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    if (d > 0) *--q = '.';
    do {
      *--q = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    if (bits >> 31) *out++ = '-';
    for (; q != end; ++q) *out++ = *q;
    return out;
  }
  return nullptr;
}

}  // namespace

char* write_short_f32(char* out, float v) {
  if ((std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFF) == 0) {
    if (std::signbit(v)) *out++ = '-';
    *out++ = '0';
    return out;
  }
  if (char* end = shortest_fixed_fast(out, v)) return end;
  return std::to_chars(out, out + kShortF32Max, v, std::chars_format::fixed).ptr;
}

void append_short_f32(std::string& out, float v) {
  if (append_non_finite(out, v)) return;
  char buf[kShortF32Max];
  out.append(buf, write_short_f32(buf, v));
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
