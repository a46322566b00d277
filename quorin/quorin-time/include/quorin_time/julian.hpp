#pragma once
#include <string>

namespace quorin_time {

inline constexpr double J2000 = 2451545.0;
inline constexpr double MJD_ZERO = 2400000.5;  // Julian date of MJD 0
inline constexpr double SECONDS_PER_DAY = 86400.0;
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
