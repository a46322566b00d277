/*
 * A fixed four-word unsigned integer, least significant word first, holds the decimal code's
 * products of 96-bit mantissas and its powers of ten. add and mul_small return false on overflow,
 * and sub requires that no borrow leaves the top word. mul128, mul_pow10, divmod and isqrt are
 * built from these word operations and from the bit helpers.
 */
#pragma once
// A small unsigned 256-bit integer: wide enough for a product of two 96-bit mantissas scaled by
// 10^28, which every intermediate of the decimal operations stays below.
#include <array>
#include <cstdint>

namespace decimal96::detail {

using u128 = unsigned __int128;

struct U256 {
  std::array<std::uint64_t, 4> w{};  // little endian

  static U256 from(u128 v) {
    U256 r;
    r.w[0] = static_cast<std::uint64_t>(v);
    r.w[1] = static_cast<std::uint64_t>(v >> 64);
    return r;
  }
  bool fits_u128() const { return w[2] == 0 && w[3] == 0; }
  u128 low128() const { return (u128{w[1]} << 64) | w[0]; }
  bool is_zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }

  // The index of the highest set bit plus one; 0 for zero.
  int bits() const {
    for (int i = 3; i >= 0; --i)
      if (w[i] != 0) return i * 64 + 64 - __builtin_clzll(w[i]);
    return 0;
  }

  friend bool operator==(const U256&, const U256&) = default;
  friend int compare(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i)
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
  }
  friend bool operator<(const U256& a, const U256& b) { return compare(a, b) < 0; }
  friend bool operator<=(const U256& a, const U256& b) { return compare(a, b) <= 0; }
  friend bool operator>(const U256& a, const U256& b) { return compare(a, b) > 0; }
  friend bool operator>=(const U256& a, const U256& b) { return compare(a, b) >= 0; }

  // Returns false on overflow (the result is then meaningless).
  bool add(const U256& b) {
    unsigned carry = 0;
    for (int i = 0; i < 4; ++i) {
      // Each word sum fits u128 and leaves a carry of 0 or 1 for the next word.
      u128 s = u128{w[i]} + b.w[i] + carry;
      w[i] = static_cast<std::uint64_t>(s);
      carry = static_cast<unsigned>(s >> 64);
    }
    return carry == 0;
  }
  // Requires *this >= b.
  void sub(const U256& b) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      // A borrow makes the u128 difference wrap, which sets its high half.
      u128 d = u128{w[i]} - b.w[i] - borrow;
      w[i] = static_cast<std::uint64_t>(d);
      borrow = (d >> 64) != 0 ? 1 : 0;
    }
  }
  // Returns false on overflow.
  bool mul_small(std::uint64_t m) {
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
      u128 p = u128{w[i]} * m + carry;
      w[i] = static_cast<std::uint64_t>(p);
      carry = p >> 64;
    }
    return carry == 0;
  }
  // Divides by d (non-zero), returning the remainder.
  std::uint64_t div_small(std::uint64_t d) {
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      // Long division from the top word keeps the running remainder below d, so cur always fits
      // u128.
      u128 cur = (rem << 64) | w[i];
      w[i] = static_cast<std::uint64_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<std::uint64_t>(rem);
  }
  void shl1() {
    for (int i = 3; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 63);
    w[0] <<= 1;
  }
  void shr(int n) {  // 0 <= n < 64
    if (n == 0) return;
    // n = 0 returns early because shifting a 64-bit word by 64 is undefined.
    for (int i = 0; i < 3; ++i) w[i] = (w[i] >> n) | (w[i + 1] << (64 - n));
    w[3] >>= n;
  }
  bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
  void set_bit(int i) { w[i / 64] |= std::uint64_t{1} << (i % 64); }
};

inline U256 mul128(u128 a, u128 b) {
  const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  // Four 64×64 partial products, the cross terms shifted by one word and the high product by two;
  // a full 128×128 product never exceeds 256 bits, so these adds cannot overflow.
  U256 r = U256::from(u128{a0} * b0);
  U256 mid = U256::from(u128{a0} * b1);
  mid.w[3] = mid.w[2] = 0;
  // shift mid by 64
  U256 t;
  t.w[1] = mid.w[0];
  t.w[2] = mid.w[1];
  r.add(t);
  mid = U256::from(u128{a1} * b0);
  t = U256{};
  t.w[1] = mid.w[0];
  t.w[2] = mid.w[1];
  r.add(t);
  mid = U256::from(u128{a1} * b1);
  t = U256{};
  t.w[2] = mid.w[0];
  t.w[3] = mid.w[1];
  r.add(t);
  return r;
}

// Multiplies by 10^k; false on overflow.
inline bool mul_pow10(U256& v, unsigned k) {
  // 10^19 is the largest power of ten in 64 bits, so k is consumed 19 digits per word multiply.
  while (k >= 19) {
    if (!v.mul_small(10000000000000000000ull)) return false;
    k -= 19;
  }
  std::uint64_t p = 1;
  while (k-- > 0) p *= 10;
  return v.mul_small(p);
}

// n = q·d + r with d non-zero.
inline void divmod(const U256& n, const U256& d, U256& q, U256& r) {
  q = U256{};
  r = U256{};
  // Two fast paths use native division when both values fit u128 or the divisor is one word;
  // otherwise shift-and-subtract yields one quotient bit per numerator bit.
  if (d.fits_u128() && n.fits_u128()) {
    q = U256::from(n.low128() / d.low128());
    r = U256::from(n.low128() % d.low128());
    return;
  }
  if (d.w[1] == 0 && d.w[2] == 0 && d.w[3] == 0) {
    q = n;
    r = U256::from(q.div_small(d.w[0]));
    return;
  }
  const int nb = n.bits();
  for (int i = nb - 1; i >= 0; --i) {
    r.shl1();
    if (n.bit(i)) r.w[0] |= 1;
    if (r >= d) {
      r.sub(d);
      q.set_bit(i);
    }
  }
}

inline U256 pow10_256(unsigned k) {
  U256 v = U256::from(1);
  mul_pow10(v, k);
  return v;
}

// Floor of the square root.
inline U256 isqrt(const U256& n) {
  if (n.is_zero()) return n;
  U256 op = n, res{}, one{};
  // b is rounded down to even so that one starts at a power of four not above n; each step then
  // settles one root bit, so n = 16 yields res = 4.
  int b = n.bits() - 1;
  b -= b % 2;
  one.set_bit(b);
  while (!one.is_zero()) {
    U256 t = res;
    t.add(one);
    if (op >= t) {
      op.sub(t);
      res.shr(1);
      res.add(one);
    } else {
      res.shr(1);
    }
    one.shr(2);
  }
  return res;
}

}  // namespace decimal96::detail
