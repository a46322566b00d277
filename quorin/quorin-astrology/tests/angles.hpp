#pragma once
// Angle reductions the tests compare with.
#include <cmath>

#include "quorin_core/constants.hpp"

namespace astrology_test {

// An angle brought into [0, 2π).
inline double reduce(double x) {
  using quorin_core::PI;
  const double r = std::fmod(x, 2 * PI);
  return r < 0 ? r + 2 * PI : r;
}

// An angle difference brought into (−π, π].
inline double wrap_pi(double d) {
  using quorin_core::PI;
  d = std::fmod(d, 2 * PI);
  if (d > PI) d -= 2 * PI;
  if (d < -PI) d += 2 * PI;
  return d;
}

}  // namespace astrology_test
