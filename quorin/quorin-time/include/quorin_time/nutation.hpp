#pragma once
// Nutation entry points on TT: each result carries the model that produced it.
#include <cstdint>

namespace quorin_time {

// Δψ and Δε in radians; `model` is 0 IAU 2000A, 1 IAU 2000B, 2 IAU 2006A.
struct NutationResult {
  double dpsi;
  double deps;
  std::uint8_t model;
};

}  // namespace quorin_time
