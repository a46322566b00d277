#pragma once
// Julian centuries of TT since J2000.0, with no range check.
#include "quorin_core/constants.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_validation::detail {

inline double centuries(const quorin_time::TT& tt) {
  return ((tt.jd1() - quorin_core::J2000) + tt.jd2()) / quorin_core::DAYS_PER_JULIAN_CENTURY;
}

}  // namespace quorin_validation::detail
