#pragma once
// The IAU 2000A (MHB2000) nutation series, compiled in from the published tables.
#include <array>
#include <cstdint>

namespace quorin_core::series {

// Multipliers of (l, l', F, D, Om); coefficients in 0.1 microarcsecond: dpsi = (sp + spt·T)·sin + cp·cos,
// deps = (ce + cet·T)·cos + se·sin.
struct LunisolarTerm {
  std::int8_t n[5];
  double sp, spt, cp, ce, cet, se;
};

// Multipliers of (l, F, D, Om, Me, Ve, Ea, Ma, Ju, Sa, Ur, Ne, pA); coefficients in 0.1 microarcsecond:
// dpsi = sp·sin + cp·cos, deps = se·sin + ce·cos.
struct PlanetaryTerm {
  std::int8_t n[13];
  std::int32_t sp, cp, se, ce;
};

// In published order; the first 77 luni-solar terms are the IAU 2000B series.
extern const std::array<LunisolarTerm, 678> IAU2000A_LUNISOLAR;
extern const std::array<PlanetaryTerm, 687> IAU2000A_PLANETARY;

}  // namespace quorin_core::series
