/*
 * Turns calendar dates and clock times into two-part Julian dates: jd1 is MJD_ZERO plus the
 * modified Julian day of the date's 0h, and jd2 is the time of day as a fraction of a day. The
 * TAI, TT, TDB, TCG, TCB and GPS builders divide by a fixed 86400-s day. The UTC builder measures
 * the day's length from the TAI−UTC table, using next_calendar_day for the following date.
 * UTC::now feeds the system clock through the Unix-time conversion.
 */
#include "quorin_time/scales.hpp"

#include <chrono>

#include <fmt/format.h>

#include "quorin_time/leap_seconds.hpp"

namespace quorin_time {

JulianDate calendar_to_julian(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                              std::uint8_t minute, double second) {
  double mjd = static_cast<double>(mjd_from_calendar(year, month, day));
  // Fields are not range-checked, so an hour, minute or second past its usual bound, or a negative
  // second, pushes the fraction outside [0, 1); 12:00:00 gives 43200 / 86400 = 0.5.
  int whole = 3600 * hour + 60 * minute;
  return {mjd + MJD_ZERO, (whole + second) / SECONDS_PER_DAY};
}

TAI tai_from_calendar(std::int32_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, double s) {
  return TAI(calendar_to_julian(y, mo, d, h, mi, s));
}
TT tt_from_calendar(std::int32_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, double s) {
  return TT(calendar_to_julian(y, mo, d, h, mi, s));
}
TDB tdb_from_calendar(std::int32_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, double s) {
  return TDB(calendar_to_julian(y, mo, d, h, mi, s));
}
TCG tcg_from_calendar(std::int32_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, double s) {
  return TCG(calendar_to_julian(y, mo, d, h, mi, s));
}
TCB tcb_from_calendar(std::int32_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, double s) {
  return TCB(calendar_to_julian(y, mo, d, h, mi, s));
}
GPS gps_from_calendar(std::int32_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, double s) {
  return GPS(calendar_to_julian(y, mo, d, h, mi, s));
}

UTC utc_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                      double second) {
  // TAI−UTC at 0h and 12h. Before 1972 the offset drifts within a day, so 2·dat12 − dat0
  // extrapolates it to the day's end, and only a jump at midnight changes the length. On
  // 2016-12-31 dat0 = dat12 = 36 and the next day's offset is 37, so the day is 86400 + 37 − 36 =
  // 86401 s.
  double dat0 = get_tai_utc_offset(year, month, day, 0.0);
  double dat12 = get_tai_utc_offset(year, month, day, 0.5);
  double day_length = SECONDS_PER_DAY;
  // A month outside 1 to 12 has no next day; such a date gets a plain 86400-s day.
  if (auto next = next_calendar_day(year, month, day)) {
    auto [ny, nm, nd] = *next;
    double dat24 = get_tai_utc_offset(ny, nm, nd, 0.0);
    day_length = SECONDS_PER_DAY + dat24 - (2.0 * dat12 - dat0);
  }
  double mjd = static_cast<double>(mjd_from_calendar(year, month, day));
  int whole = 3600 * hour + 60 * minute;
  return UTC(MJD_ZERO + mjd, (whole + second) / day_length);
}

TimeResult<std::tuple<std::int32_t, std::int32_t, std::int32_t>> next_calendar_day(std::int32_t year,
                                                                                   std::int32_t month,
                                                                                   std::int32_t day) {
  // A day past the month's length is not refused: any day ≥ length rolls to the 1st of the next
  // month, and a day below 1 just gains one. For example, 1900-02-28 gives March 1 because 1900 is
  // not a leap year, and 2024-02-29 gives March 1.
  if (month < 1 || month > 12) return std::unexpected(TimeError::conversion(fmt::format("Invalid month: {}", month)));
  std::int32_t length;
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: length = 30; break;
    case 2: {
      bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
      length = leap ? 29 : 28;
      break;
    }
    default: length = 31;
  }
  if (day < length) return std::tuple{year, month, day + 1};
  if (month == 12) return std::tuple{year + 1, 1, 1};
  return std::tuple{year, month + 1, 1};
}

namespace detail {
UTC utc_from_unix(std::int64_t seconds, std::uint32_t nanos) {
  // Times before the Unix epoch clamp to the epoch. 2440587.5 is the Julian date of 1970-01-01 0h,
  // and Unix time counts 86400 s per day.
  if (seconds < 0) seconds = 0, nanos = 0;
  double jd1 = static_cast<double>(seconds / 86400) + 2440587.5;
  double jd2 = (static_cast<double>(seconds % 86400) + nanos / 1e9) / SECONDS_PER_DAY;
  return UTC(jd1, jd2);
}
}  // namespace detail

UTC UTC::now() {
  using namespace std::chrono;
  auto since = system_clock::now().time_since_epoch();
  // A clock set before 1970 yields the epoch; otherwise the sub-second remainder is under 1e9 ns
  // and fits the uint32.
  if (since.count() < 0) return detail::utc_from_unix(0, 0);
  auto secs = duration_cast<seconds>(since);
  auto nanos = duration_cast<nanoseconds>(since - secs);
  return detail::utc_from_unix(secs.count(), static_cast<std::uint32_t>(nanos.count()));
}

}  // namespace quorin_time
