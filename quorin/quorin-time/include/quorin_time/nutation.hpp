#pragma once
// Nutation entry points on TT: each result carries the model that produced it, and every failure
// is a TimeError. The same entry points are members of TT (nutation_iau2000a and so on).
#include <cstdint>

#include "quorin_time/scales.hpp"

namespace quorin_time {

// Δψ and Δε in radians; `model` is 0 IAU 2000A, 1 IAU 2000B, 2 IAU 2006A.
struct NutationResult {
  double dpsi;
  double deps;
  std::uint8_t model;

  friend bool operator==(const NutationResult&, const NutationResult&) = default;
};

namespace nutation {

// Julian centuries of TT since J2000.0; InvalidEpoch beyond ±20 centuries (NaN passes).
TimeResult<double> tt_to_centuries(const TT& tt);

namespace iau2000a {
TimeResult<NutationResult> calculate(const TT& tt);
}
namespace iau2000b {
TimeResult<NutationResult> calculate(const TT& tt);
}
// The model the running system uses; InvalidEpoch beyond ±20 centuries.
namespace iau2006a {
TimeResult<NutationResult> calculate(const TT& tt);
}

}  // namespace nutation
}  // namespace quorin_time
