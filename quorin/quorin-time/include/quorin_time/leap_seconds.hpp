#pragma once
#include <array>
#include <cstdint>

namespace quorin_time {

struct LeapSecondRow {
  std::int32_t year;
  std::int32_t month;
  double tai_minus_utc;  // seconds
};

// Linear drift of the pre-1972 rows: seconds per day since a reference MJD.
struct LeapDriftRow {
  double reference_mjd;
  double rate;
};

namespace constants {
extern const std::array<LeapSecondRow, 42> LEAP_SECONDS;
extern const std::array<LeapDriftRow, 14> LEAP_DRIFT;
}  // namespace constants

// TAI − UTC in seconds at a calendar date and fraction of day. 0 before 1960 and for a fraction
// outside [0, 1]; every date after the last step keeps its value.
double get_tai_utc_offset(std::int32_t year, std::int32_t month, std::int32_t day, double fraction);

// Modified Julian date of a Gregorian calendar date (integer rule; fields not validated).
std::int64_t mjd_from_calendar(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace quorin_time
