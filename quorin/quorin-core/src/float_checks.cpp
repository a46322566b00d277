/*
 * Measures how far apart two doubles are in units in the last place, and stops the program through
 * base::fatal when that distance exceeds a limit. Each double is mapped to an unsigned key whose
 * order follows numeric order. The distance is then the difference between the two keys.
 */
#include "quorin_core/float_checks.hpp"

#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/log.hpp"

namespace quorin_core {
namespace {

// Maps doubles onto unsigned keys in the same order as the numbers.
std::uint64_t ordered_key(double v) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  constexpr std::uint64_t sign = 1ULL << 63;
  // Negative values are complemented, so a larger magnitude gets a smaller key. Non-negative
  // values get the top bit set, which places them above every negative. As a result, −0.0 and +0.0
  // map to keys exactly one apart.
  return (bits & sign) ? ~bits : (bits | sign);
}

std::string mismatch(double a, double b, std::uint64_t dist, std::uint64_t max_ulps) {
  return fmt::format("ULP={} exceeds {}, a={} (0x{:016x}) b={} (0x{:016x})", dist, max_ulps, base::display_f64(a),
                     std::bit_cast<std::uint64_t>(a), base::display_f64(b), std::bit_cast<std::uint64_t>(b));
}

}  // namespace

std::uint64_t ulp_distance(double a, double b) {
  std::uint64_t ka = ordered_key(a), kb = ordered_key(b);
  return ka > kb ? ka - kb : kb - ka;
}

void assert_ulp_le(double a, double b, std::uint64_t max_ulps, std::string_view context) {
  // Zeros of either sign are accepted before any other check, even though their keys differ by
  // one.
  if (a == 0.0 && b == 0.0) return;
  if (!std::isfinite(a) || !std::isfinite(b)) base::fatal(fmt::format("non-finite value in {}", context));
  std::uint64_t d = ulp_distance(a, b);
  if (d > max_ulps) base::fatal(fmt::format("{}: {}", context, mismatch(a, b, d, max_ulps)));
}

void assert_float_eq(double a, double b, std::uint64_t max_ulps) {
  if (a == 0.0 && b == 0.0) return;
  if (!std::isfinite(a) || !std::isfinite(b)) base::fatal("assertion failed: a.is_finite() && b.is_finite()");
  std::uint64_t d = ulp_distance(a, b);
  if (d > max_ulps) base::fatal(mismatch(a, b, d, max_ulps));
}

}  // namespace quorin_core
