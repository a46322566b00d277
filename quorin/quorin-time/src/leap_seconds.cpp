/*
 * Supplies a calendar-to-MJD day number and TAI − UTC from the leap-second table, adding a linear
 * drift for the rows that have a drift entry.
 */
#include "quorin_time/leap_seconds.hpp"

namespace quorin_time {

std::int64_t mjd_from_calendar(std::int32_t year, std::int32_t month, std::int32_t day) {
  // 64-bit so that no year the callers can pass overflows; divisions truncate toward zero.
  std::int64_t y = year, m = month, d = day;
  // k is −1 for January and February and 0 otherwise, counting those months in the previous year;
  // 2000-01-01 gives MJD 51544.
  std::int64_t k = (m - 14) / 12;
  std::int64_t yp = y + k;
  return (1461 * (yp + 4800)) / 4 + (367 * (m - 2 - 12 * k)) / 12 - (3 * ((yp + 4900) / 100)) / 4 + d - 2432076;
}

double get_tai_utc_offset(std::int32_t year, std::int32_t month, std::int32_t day, double fraction) {
  // Dates before 1960, dates before the first row and fractions outside [0, 1] all give 0.
  if (!(fraction >= 0.0 && fraction <= 1.0)) return 0.0;  // NaN included
  if (year < 1960) return 0.0;
  const std::int64_t key = 12 * static_cast<std::int64_t>(year) + month;
  const auto& rows = constants::LEAP_SECONDS;
  std::size_t found = rows.size();
  // Searching from the newest row, it stops at the last row starting in or before the date's
  // month.
  for (std::size_t i = rows.size(); i-- > 0;) {
    if (12 * static_cast<std::int64_t>(rows[i].year) + rows[i].month <= key) {
      found = i;
      break;
    }
  }
  if (found == rows.size()) return 0.0;
  double offset = rows[found].tai_minus_utc;
  // Only rows indexed below LEAP_DRIFT's size drift, by rate times the days since their reference
  // MJD.
  if (found < constants::LEAP_DRIFT.size()) {
    const auto& drift = constants::LEAP_DRIFT[found];
    offset += (static_cast<double>(mjd_from_calendar(year, month, day)) + fraction - drift.reference_mjd) * drift.rate;
  }
  return offset;
}

}  // namespace quorin_time
