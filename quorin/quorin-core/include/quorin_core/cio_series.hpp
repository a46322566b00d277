#pragma once
// The IAU 2006 series for s + XY/2 (IERS Conventions 2010), in arcseconds.
#include <array>
#include <cstdint>

namespace quorin_core::series {

// Multipliers of (l, l', F, D, Om, L_Ve, L_E, p_A), then the sine and cosine coefficients.
struct CioTerm {
  std::int8_t n[8];
  double s, c;
};

// Polynomial part, T^0 to T^5.
extern const std::array<double, 6> S06_POLYNOMIAL;
// Periodic terms multiplying T^0 … T^4, in published order.
extern const std::array<CioTerm, 33> S06_T0;
extern const std::array<CioTerm, 3> S06_T1;
extern const std::array<CioTerm, 25> S06_T2;
extern const std::array<CioTerm, 4> S06_T3;
extern const std::array<CioTerm, 1> S06_T4;

}  // namespace quorin_core::series
