#pragma once
// std::fmod(x, 2π), exactly: the remainder x − q·2π for q = trunc(x/2π) is representable, so a
// fused multiply-add returns it without rounding. The quotient comes from a product with 1/2π
// rather than a division, which kept it on the long latency path of every term; below 2^40 that
// quotient is at most one off, and a quotient one off is corrected. Quotients beyond 2^40 and
// non-finite input go to the library.
//
// In an unnamed namespace on purpose: files built for other instruction sets include it, and each
// must keep its own copy rather than share one the linker could pick from another file.
#include <cmath>

#include "quorin_core/constants.hpp"

namespace quorin_core {
namespace {

[[gnu::always_inline]] inline double fmod_two_pi(double x) {
  constexpr double Y = TWO_PI;
  constexpr double INV_Y = 1.0 / TWO_PI;
  const double q = std::trunc(x * INV_Y);
  if (!(std::fabs(q) < 0x1p40)) return std::fmod(x, Y);
  double r = std::fma(-q, Y, x);
  if (x >= 0.0) {
    if (r < 0.0)
      r = std::fma(-(q - 1.0), Y, x);
    else if (r >= Y)
      r = std::fma(-(q + 1.0), Y, x);
  } else {
    if (r > 0.0)
      r = std::fma(-(q + 1.0), Y, x);
    else if (r <= -Y)
      r = std::fma(-(q - 1.0), Y, x);
  }
  return r == 0.0 ? std::copysign(0.0, x) : r;
}

}  // namespace
}  // namespace quorin_core
