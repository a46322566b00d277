#pragma once
// Conversions between scales that are a table or a fixed formula.
#include <cstdint>

#include "quorin_core/location.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_time {

struct CalendarDay {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
  double fraction;  // of the day, in [0, 1)

  friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

inline constexpr double JULIAN_TO_CALENDAR_MIN = -68569.5;
inline constexpr double JULIAN_TO_CALENDAR_MAX = 1000000000.0;

// Gregorian calendar date of a two-part Julian date, with compensated summation so the
// fraction keeps the precision of the parts.
TimeResult<CalendarDay> julian_to_calendar(double d1, double d2);

// UTC ↔ TAI through the leap-second table. The part of larger magnitude passes through
// unchanged and keeps its position.
TimeResult<JulianDate> utc_to_tai(double utc1, double utc2);
TimeResult<JulianDate> tai_to_utc(double tai1, double tai2);

// UT1 − UTC corrected for a leap second inside the day (u1 the larger-magnitude UT1 part).
TimeResult<double> adjust_dut1_for_leap_second(double u1, double u2, double dut1);

// TDB − TT in seconds from the Fairhead & Bretagnon series for an observer at `location`;
// `ut` is the time of day (fraction) that fixes the local solar time.
TimeResult<double> compute_tdb_tt_offset(const TT& tt, double ut, const quorin_core::Location& location);

// The same series for an observer given directly by east longitude (rad) and the distances
// from the spin axis (u) and north of the equator (v), in kilometres.
double tdb_tt_series(const JulianDate& tt, double ut, double elong, double u_km, double v_km);

// Greenwich observatory (51.477928° N, 0°, 46 m): the standard place for TT ↔ TDB.
quorin_core::Location greenwich_location();

}  // namespace quorin_time
