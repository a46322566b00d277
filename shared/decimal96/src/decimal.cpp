/*
 * Decimal arithmetic works by widening mantissas into 256-bit integers at a shared scale,
 * computing exactly there, and narrowing the result back to 96 bits and a scale of at most 28.
 * Addition, subtraction and multiplication hand their exact result to fit, which drops the fewest
 * digits that make it fit. Division and square root instead search downward over target scales.
 * The checked_ forms only discard the exactness flag of the _rounded forms. Text goes through
 * scan, one pass that locates sign, digits and exponent, and then through build, which refuses
 * digits beyond scale 28 for parse but rounds them for from_f64.
 */
#include "decimal96/decimal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "u256.hpp"

namespace decimal96 {

using detail::U256;

namespace {

// Callers pass a scale or a scale difference, at most 28, so 10^k stays far inside 128 bits.
constexpr u128 pow10_128(unsigned k) {
  u128 p = 1;
  for (unsigned i = 0; i < k; ++i) p *= 10;
  return p;
}

// Decimal digits of a non-zero value (at most 78 for 256 bits).
int digits(U256 v) {
  int n = 0;
  while (!v.is_zero()) {
    v.div_small(10);
    ++n;
  }
  return n;
}

// Half-to-even rounding of q given the remainder r of a division by d: r·2 against d.
bool round_up(const U256& q, const U256& r, const U256& d) {
  if (r.is_zero()) return false;
  U256 twice = r;
  if (!twice.add(r)) return true;  // 2r overflowed: certainly above d
  int c = compare(twice, d);
  // A tie (2r equal to d) rounds up only for odd q: q = 2, r = 5, d = 10 stays 2, while q = 3
  // becomes 4.
  return c > 0 || (c == 0 && (q.w[0] & 1));
}

struct Fit {
  u128 mant;
  std::uint32_t scale;
  bool exact;
};

// The value n / 10^s (s up to 56) at the largest scale ≤ min(s, 28) whose half-even rounding fits
// 96 bits; none when even scale 0 does not.
std::optional<Fit> fit(const U256& n, int s) {
  // k counts the dropped digits; starting at s − 28 keeps the scale s − k within 28, so a product
  // at scale 40 first tries k = 12.
  int k = std::max(0, s - static_cast<int>(kMaxScale));
  while (k <= s) {
    U256 q, r;
    const U256 d = detail::pow10_256(static_cast<unsigned>(k));
    detail::divmod(n, d, q, r);
    if (!q.fits_u128() || q.low128() > kMaxMantissa) {
      // kMaxMantissa has 29 digits, so dropping digits(q) − 29 more jumps to the first k whose
      // quotient might fit: a 35-digit quotient skips 6.
      k += std::max(1, digits(q) - 29);
      continue;
    }
    u128 m = q.low128();
    if (round_up(q, r, d)) ++m;
    // Rounding can carry past the maximum, so the value is redone with one more digit dropped.
    if (m > kMaxMantissa) {
      ++k;
      continue;
    }
    return Fit{m, static_cast<std::uint32_t>(s - k), r.is_zero()};
  }
  return std::nullopt;
}

U256 scaled(u128 m, std::uint32_t by) {
  U256 v = U256::from(m);
  detail::mul_pow10(v, by);  // m < 2^96 and by ≤ 28: below 2^190
  return v;
}

}  // namespace

std::optional<Decimal> Decimal::from_parts(u128 mantissa, std::uint32_t scale, bool negative) {
  if (mantissa > kMaxMantissa || scale > kMaxScale) return std::nullopt;
  return Decimal(mantissa, scale, negative);
}

std::optional<Decimal> Decimal::from_i128(i128 mantissa, std::uint32_t scale) {
  const bool neg = mantissa < 0;
  const u128 mag = neg ? u128{0} - static_cast<u128>(mantissa) : static_cast<u128>(mantissa);
  return from_parts(mag, scale, neg);
}

Decimal Decimal::from_i64(std::int64_t v) {
  const bool neg = v < 0;
  const u128 mag = neg ? u128{0} - static_cast<u128>(static_cast<i128>(v)) : static_cast<u128>(v);
  return Decimal(mag, 0, neg);
}

int Decimal::cmp(const Decimal& b) const {
  if (is_zero() && b.is_zero()) return 0;
  const bool an = neg_ && !is_zero(), bn = b.neg_ && !b.is_zero();
  if (an != bn) return an ? -1 : 1;
  const std::uint32_t s = std::max(scale_, b.scale_);
  // At the common scale the mantissas compare directly: 1.5 against 1.25 becomes 150 against 125.
  const int c = compare(scaled(mant_, s - scale_), scaled(b.mant_, s - b.scale_));
  return an ? -c : c;
}

std::optional<Rounded> Decimal::add_rounded(const Decimal& b) const {
  const std::uint32_t s = std::max(scale_, b.scale_);
  // Both operands stay below 2^190 after rescaling, so their sum fits 256 bits.
  U256 x = scaled(mant_, s - scale_), y = scaled(b.mant_, s - b.scale_);
  U256 n;
  bool neg;
  if (neg_ == b.neg_) {
    n = x;
    n.add(y);
    neg = neg_;
  } else if (x >= y) {
    n = x;
    n.sub(y);
    neg = neg_ && !n.is_zero();
  } else {
    n = y;
    n.sub(x);
    neg = b.neg_;
  }
  // s ≤ 28, so fit first tries the sum as it is and drops fractional digits only when the mantissa
  // passes 96 bits.
  auto f = fit(n, static_cast<int>(s));
  if (!f) return std::nullopt;
  return Rounded{Decimal(f->mant, f->scale, neg), f->exact};
}

std::optional<Rounded> Decimal::sub_rounded(const Decimal& b) const { return add_rounded(-b); }

std::optional<Rounded> Decimal::mul_rounded(const Decimal& b) const {
  // The product's scale sa + sb can reach 56; fit brings it to at most 28, so 10^-14 squared stays
  // exact at scale 28 while its cube rounds to zero.
  auto f = fit(detail::mul128(mant_, b.mant_), static_cast<int>(scale_ + b.scale_));
  if (!f) return std::nullopt;
  return Rounded{Decimal(f->mant, f->scale, neg_ != b.neg_), f->exact};
}

std::optional<Rounded> Decimal::div_rounded(const Decimal& b) const {
  if (b.is_zero()) return std::nullopt;
  const bool neg = neg_ != b.neg_;
  if (is_zero()) {
    const int pref = std::max(0, static_cast<int>(scale_) - static_cast<int>(b.scale_));
    return Rounded{Decimal(0, static_cast<std::uint32_t>(pref), neg), true};
  }
  // q = a·10^(t + sb − sa) / b at the largest scale t that fits.
  int t = static_cast<int>(kMaxScale);
  const U256 bm = U256::from(b.mant_);
  while (t >= 0) {
    // e lifts a/b to scale t; a negative e scales the divisor instead, so no numerator digits are
    // lost.
    const int e = t + static_cast<int>(b.scale_) - static_cast<int>(scale_);
    U256 num = U256::from(mant_), den = bm;
    if (e >= 0) {
      if (!detail::mul_pow10(num, static_cast<unsigned>(e))) {
        --t;
        continue;
      }
    } else {
      detail::mul_pow10(den, static_cast<unsigned>(-e));  // b < 2^96, −e ≤ 28
    }
    U256 q, r;
    detail::divmod(num, den, q, r);
    if (!q.fits_u128() || q.low128() > kMaxMantissa) {
      t -= std::max(1, digits(q) - 29);
      continue;
    }
    u128 m = q.low128();
    const bool exact = r.is_zero();
    if (round_up(q, r, den)) ++m;
    if (m > kMaxMantissa) {
      --t;
      continue;
    }
    if (exact) {
      const int pref = std::max(0, static_cast<int>(scale_) - static_cast<int>(b.scale_));
      // Zeros of an exact quotient are stripped down to the preferred scale: 10 / 4, found as
      // 25·10^27 at t = 28, ends as 25 at scale 1, while 1.00 / 1 stays 1.00.
      while (t > pref && m % 10 == 0) {
        m /= 10;
        --t;
      }
    }
    return Rounded{Decimal(m, static_cast<std::uint32_t>(t), neg), exact};
  }
  return std::nullopt;
}

std::optional<Decimal> Decimal::checked_add(const Decimal& b) const {
  auto r = add_rounded(b);
  return r ? std::optional(r->value) : std::nullopt;
}
std::optional<Decimal> Decimal::checked_sub(const Decimal& b) const {
  auto r = sub_rounded(b);
  return r ? std::optional(r->value) : std::nullopt;
}
std::optional<Decimal> Decimal::checked_mul(const Decimal& b) const {
  auto r = mul_rounded(b);
  return r ? std::optional(r->value) : std::nullopt;
}
std::optional<Decimal> Decimal::checked_div(const Decimal& b) const {
  auto r = div_rounded(b);
  return r ? std::optional(r->value) : std::nullopt;
}
std::optional<Decimal> Decimal::checked_powi(std::uint64_t n) const {
  auto r = powi_rounded(n);
  return r ? std::optional(r->value) : std::nullopt;
}

std::optional<Decimal> Decimal::checked_rem(const Decimal& b) const {
  if (b.is_zero()) return std::nullopt;
  const std::uint32_t s = std::max(scale_, b.scale_);
  U256 q, r;
  // Integer division of the rescaled magnitudes: −7.5 rem 2 is 75 mod 20 = 15 at scale 1, signed
  // as the dividend, giving −1.5; a zero remainder of a negative dividend is negative zero.
  detail::divmod(scaled(mant_, s - scale_), scaled(b.mant_, s - b.scale_), q, r);
  // r < |b| and r ≤ |a|, and one of them is held at its own scale: r fits 96 bits.
  return Decimal(r.low128(), s, neg_);
}

std::optional<Rounded> Decimal::powi_rounded(std::uint64_t n) const {
  Rounded acc{Decimal(1, 0, false), true};
  Decimal base = *this;
  bool base_exact = true;
  while (n != 0) {
    if (n & 1) {
      auto p = acc.value.mul_rounded(base);
      if (!p) return std::nullopt;
      acc = Rounded{p->value, acc.exact && p->exact && base_exact};
    }
    n >>= 1;
    // The square after the last bit is skipped: for 10^28 the base would next become 10^32, whose
    // overflow would fail a result that fits.
    if (n != 0) {
      // |base| ≥ 1 squares grow no faster than the result; below 1 they cannot overflow.
      auto sq = base.mul_rounded(base);
      if (!sq) return std::nullopt;
      base = sq->value;
      base_exact = base_exact && sq->exact;
    }
  }
  return acc;
}

std::optional<Rounded> Decimal::sqrt() const {
  if (neg_) return std::nullopt;
  if (is_zero()) return Rounded{Decimal(), true};
  int t = static_cast<int>(kMaxScale);
  while (t >= 0) {
    // The root at scale t has mantissa sqrt(m·10^(2t − sa)); a negative e would need a fractional
    // power, so the search ends.
    const int e = 2 * t - static_cast<int>(scale_);
    if (e < 0) break;
    U256 n = U256::from(mant_);
    if (!detail::mul_pow10(n, static_cast<unsigned>(e))) {
      --t;
      continue;
    }
    U256 r = detail::isqrt(n);
    if (!r.fits_u128() || r.low128() > kMaxMantissa) {
      t -= std::max(1, digits(r) - 29);
      continue;
    }
    U256 sq = detail::mul128(r.low128(), r.low128());
    // The square of a root below 2^96 fits 256 bits, so r² is compared with n exactly.
    const bool exact = sq == n;
    u128 m = r.low128();
    if (!exact) {
      // Round up when n > r² + r, i.e. the root lies above r + 1/2 (never on it).
      U256 lim = sq;
      lim.add(r);
      // n is an integer and (r + 1/2)² = r² + r + 1/4, so n > r² + r means the root exceeds r +
      // 1/2.
      if (n > lim) ++m;
      if (m > kMaxMantissa) {
        --t;
        continue;
      }
    } else {
      // Exact roots shed trailing zeros down to scale 0, with no preferred scale: 2.25 gives
      // 15·10^27 at t = 28, returned as 15 at scale 1.
      while (t > 0 && m % 10 == 0) {
        m /= 10;
        --t;
      }
    }
    return Rounded{Decimal(m, static_cast<std::uint32_t>(t), false), exact};
  }
  return std::nullopt;  // unreachable for 96-bit inputs
}

Decimal Decimal::normalize() const {
  if (mant_ == 0) return Decimal();
  u128 m = mant_;
  std::uint32_t s = scale_;
  while (s > 0 && m % 10 == 0) {
    m /= 10;
    --s;
  }
  return Decimal(m, s, neg_);
}

Decimal Decimal::trunc() const { return Decimal(mant_ / pow10_128(scale_), 0, neg_); }

Decimal Decimal::fract() const { return Decimal(mant_ % pow10_128(scale_), scale_, neg_); }

bool Decimal::is_integer() const { return mant_ % pow10_128(scale_) == 0; }

Decimal Decimal::floor() const {
  Decimal t = trunc();
  if (neg_ && !is_integer()) t.mant_ += 1;  // at scale ≥ 1 the integer part is far below 2^96
  return t;
}

Decimal Decimal::ceil() const {
  Decimal t = trunc();
  // A non-integer has scale ≥ 1 here as well, so the increment cannot overflow; −0.5 gets no
  // increment and stays negative zero.
  if (!neg_ && !is_integer()) t.mant_ += 1;
  return t;
}

Decimal Decimal::round_dp(std::uint64_t n) const {
  if (n >= scale_) return *this;
  const std::uint32_t k = scale_ - static_cast<std::uint32_t>(n);
  const u128 d = pow10_128(k);
  u128 q = mant_ / d, r = mant_ % d;
  // 3.14159 to 2 places drops 159 of 1000, below half, giving 3.14; 2.5 to 0 places is a tie on an
  // even q and stays 2.
  if (r * 2 > d || (r * 2 == d && (q & 1))) ++q;
  return Decimal(q, static_cast<std::uint32_t>(n), neg_);
}

std::optional<std::int64_t> Decimal::to_i64() const {
  const u128 t = mant_ / pow10_128(scale_);
  if (neg_) {
    // Negatives reach magnitude 2^63, whose wrapped negation converts to INT64_MIN.
    if (t > (u128{1} << 63)) return std::nullopt;
    return static_cast<std::int64_t>(u128{0} - t);
  }
  if (t > static_cast<u128>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

double Decimal::to_f64() const {
  // from_chars reads the plain text and picks the nearest double; a failed conversion yields NaN.
  const std::string s = to_string();
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc()) return std::nan("");
  return v;
}

namespace {

std::string mantissa_digits(u128 m) {
  if (m == 0) return "0";
  char buf[40];
  int i = 40;
  while (m != 0) {
    buf[--i] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  }
  return std::string(buf + i, buf + 40);
}

// The pieces of a number text: sign, digits (integer and fraction joined) and the power of ten
// that scales them. Only the positions of the significant digits are kept, so arbitrarily long
// texts cost one pass.
struct Scan {
  bool neg = false;
  std::string_view digits;  // integer then fraction digits, with the point removed logically
  std::size_t int_len = 0;
  std::int64_t written_scale = 0;  // fraction digits minus the exponent
  std::size_t first_nz = std::string_view::npos, last_nz = 0, count = 0;
  std::string_view text;
  std::size_t frac_begin = 0;  // offset of the fraction digits in text
  std::size_t int_begin = 0;
};

char digit_at(const Scan& sc, std::size_t i) {
  // Index i runs across both digit runs as if the point were absent: in "12.5", i = 2 reads the 5.
  return i < sc.int_len ? sc.text[sc.int_begin + i] : sc.text[sc.frac_begin + (i - sc.int_len)];
}

std::optional<Scan> scan(std::string_view t) {
  Scan sc;
  sc.text = t;
  std::size_t p = 0;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
    sc.neg = t[p] == '-';
    ++p;
  }
  sc.int_begin = p;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p;
  sc.int_len = p - sc.int_begin;
  std::size_t frac_len = 0;
  sc.frac_begin = p;
  if (p < t.size() && t[p] == '.') {
    ++p;
    sc.frac_begin = p;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p;
    frac_len = p - sc.frac_begin;
  }
  // At least one digit on either side of the point is needed: "." is refused, while ".5" and "5."
  // pass.
  if (sc.int_len + frac_len == 0) return std::nullopt;
  std::int64_t exp = 0;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    ++p;
    bool eneg = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
      eneg = t[p] == '-';
      ++p;
    }
    const std::size_t eb = p;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
      if (exp < 1'000'000'000'000) exp = exp * 10 + (t[p] - '0');  // saturates far beyond any fit
      ++p;
    }
    if (p == eb) return std::nullopt;
    if (eneg) exp = -exp;
  }
  if (p != t.size()) return std::nullopt;
  sc.count = sc.int_len + frac_len;
  sc.written_scale = static_cast<std::int64_t>(frac_len) - exp;
  for (std::size_t i = 0; i < sc.count; ++i) {
    if (digit_at(sc, i) != '0') {
      if (sc.first_nz == std::string_view::npos) sc.first_nz = i;
      sc.last_nz = i;
    }
  }
  return sc;
}

// Builds the decimal from a scan; `round` rounds digits beyond scale 28 (half to even) instead
// of refusing them.
std::optional<Decimal> build(const Scan& sc, bool round) {
  // The written scale, clamped into 0..28, is the preferred scale; an all-zero text takes it
  // directly, so "0e-50" is zero at scale 28.
  const std::int64_t pref = std::clamp<std::int64_t>(sc.written_scale, 0, kMaxScale);
  if (sc.first_nz == std::string_view::npos) return Decimal::from_parts(0, static_cast<std::uint32_t>(pref), sc.neg);
  const std::size_t n = sc.last_nz - sc.first_nz + 1;
  // value = S · 10^e with S the significant digits
  const std::int64_t e = static_cast<std::int64_t>(sc.count - 1 - sc.last_nz) - sc.written_scale;
  if (n > 29 && !round) return std::nullopt;
  auto sig = [&](std::size_t upto) {  // the first `upto` significant digits
    u128 s = 0;
    for (std::size_t i = 0; i < upto; ++i) s = s * 10 + static_cast<unsigned>(digit_at(sc, sc.first_nz + i) - '0');
    return s;
  };
  auto at_scale = [&](std::int64_t t) -> std::optional<Decimal> {
    const std::int64_t up = e + t;  // power of ten applied to S
    // up < 0 would drop digits; n + up ≤ 29 keeps m below 10^29, inside u128, before from_parts
    // applies the 96-bit and scale limits.
    if (up < 0 || static_cast<std::int64_t>(n) + up > 29) return std::nullopt;
    u128 m = sig(n);
    for (std::int64_t i = 0; i < up; ++i) m *= 10;
    return Decimal::from_parts(m, static_cast<std::uint32_t>(t), sc.neg);
  };
  // The written scale is tried first, then the smallest scale holding S exactly; "1e29" needs 30
  // digits at both and is refused.
  if (auto d = at_scale(pref)) return d;
  if (auto d = at_scale(std::max<std::int64_t>(0, -e))) return d;
  if (!round || -e <= static_cast<std::int64_t>(kMaxScale)) return std::nullopt;
  // More than 28 fractional digits: keep scale 28, dropping k digits with half-to-even rounding.
  const std::int64_t k = -e - kMaxScale;
  // k digits fall below scale 28; when k exceeds n the value is under 10^-29, below half a step,
  // so 1e-30 rounds to zero at scale 28.
  if (k > static_cast<std::int64_t>(n)) return Decimal::from_parts(0, kMaxScale, sc.neg);
  const std::size_t keep = n - static_cast<std::size_t>(k);
  if (keep > 29) return std::nullopt;
  u128 q = sig(keep);
  const int first_drop = digit_at(sc, sc.first_nz + keep) - '0';
  bool rest = false;
  for (std::size_t i = keep + 1; i < n; ++i) rest = rest || digit_at(sc, sc.first_nz + i) != '0';
  // The first dropped digit decides, the remaining dropped digits break a 5 upward, and q's parity
  // settles an exact half.
  if (first_drop > 5 || (first_drop == 5 && (rest || (q & 1)))) ++q;
  return Decimal::from_parts(q, kMaxScale, sc.neg);
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
  auto sc = scan(text);
  if (!sc) return std::nullopt;
  return build(*sc, false);
}

std::optional<Decimal> Decimal::from_f64(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buf[64];
  // Without a format, to_chars writes the shortest text that reads back to v, possibly with an
  // exponent, which scan accepts.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  auto sc = scan(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  if (!sc) return std::nullopt;
  return build(*sc, true);
}

std::string Decimal::to_string() const {
  std::string d = mantissa_digits(mant_);
  // Padding leaves a digit before the point: mantissa 5 at scale 3 becomes "0005", then "0.005".
  if (d.size() <= scale_) d.insert(0, scale_ + 1 - d.size(), '0');
  if (scale_ > 0) d.insert(d.size() - scale_, 1, '.');
  if (neg_) d.insert(0, 1, '-');
  return d;
}

std::string Decimal::to_scientific() const {
  std::string out = neg_ ? "-" : "";
  if (mant_ == 0) return out + "0e0";
  // normalize strips the fractional zeros and the loop strips the integer ones: 12.50 becomes 125
  // with exponent −1 + 2 = 1, and 2000 becomes 2 with exponent 3.
  const Decimal n = normalize();
  u128 m = n.mant_;
  int exp = -static_cast<int>(n.scale_);
  while (m % 10 == 0) {
    m /= 10;
    ++exp;
  }
  const std::string d = mantissa_digits(m);
  exp += static_cast<int>(d.size()) - 1;
  out += d[0];
  if (d.size() > 1) {
    out += '.';
    out.append(d, 1);
  }
  out += 'e';
  out += std::to_string(exp);
  return out;
}

}  // namespace decimal96
