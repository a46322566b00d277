#pragma once
#include <cmath>
#include <concepts>
#include <limits>

namespace base {

// Float to integer that never invokes undefined behaviour: truncates toward zero,
// clamps to the target range, and maps NaN to 0.
template <std::integral Int>
constexpr Int saturating_cast(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  // max() may not be representable; 2^bits is, and anything at or above it saturates.
  constexpr double hi_excl = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hi_excl) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

// Sign that keeps NaN as NaN (copysign alone would give ±1).
inline double signum(double v) { return std::isnan(v) ? v : std::copysign(1.0, v); }

// Total order on doubles with every NaN after every number; safe as a sort comparator.
inline bool total_less(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace base
