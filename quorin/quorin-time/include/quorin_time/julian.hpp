#pragma once
#include <string>

#include "quorin_core/constants.hpp"

namespace quorin_time {

using quorin_core::J2000;
using quorin_core::MJD_ZERO;
using quorin_core::SECONDS_PER_DAY;
inline constexpr double TT_MINUS_TAI_DAYS = 0.0003725;  // 32.184 s

// Two-part Julian date. The value is jd1 + jd2; the split is never normalised, because
// conversions keep precision by correcting only the part of smaller magnitude.
struct JulianDate {
  double jd1 = 0.0;
  double jd2 = 0.0;

  constexpr double value() const { return jd1 + jd2; }

  // "JD {:.9}" of the sum.
  std::string display() const;

  friend bool operator==(const JulianDate&, const JulianDate&) = default;
};

}  // namespace quorin_time
