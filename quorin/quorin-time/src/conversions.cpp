/*
 * Converts between time scales held as two-part Julian dates, putting each correction into the
 * part of smaller magnitude so the large part is never rounded. UTC and TAI differ by the table
 * offset from get_tai_utc_offset, with julian_to_calendar supplying the calendar day that offset
 * is looked up for. tai_to_utc inverts utc_to_tai by repeated correction, and UT1 ↔ UTC goes
 * through a DUT1 value that adjust_dut1_for_leap_second reshapes across a leap second. TT and TCG
 * are reached from TAI by a fixed shift and then a rate.
 */
#include "quorin_time/conversions.hpp"

#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_time/leap_seconds.hpp"

namespace quorin_time {
namespace {

// TCG ↔ TT (IAU 2000 Resolution B1.9).
constexpr double L_G = 6.969290134e-10;
// TT → TCG scales the TT interval by this rate, while TCG → TT multiplies the TCG interval by L_G
// itself, so the two directions invert each other.
constexpr double TT_TO_TCG_RATE = 6.9692901388571e-10;  // L_G / (1 − L_G)
// TT and TCG agree at this instant, and both conversions scale the distance from it.
constexpr double T77T = 43144.0003725;                  // 1977-01-01 00:00:32.184 TT as MJD

// Adds `delta` days to the part of smaller magnitude; a tie goes to the first part.
JulianDate shift_smaller_part(double a, double b, double delta) {
  // Example: a = 2451545.0 and b = 0.25 gives {2451545.0, 0.25 + delta}.
  if (std::fabs(b) < std::fabs(a)) return {a, b + delta};
  return {a + delta, b};
}

}  // namespace

TimeResult<CalendarDay> julian_to_calendar(double d1, double d2) {
  double dj = d1 + d2;
  // Written as a negated test so that a NaN sum is also refused.
  if (!(dj >= JULIAN_TO_CALENDAR_MIN && dj <= JULIAN_TO_CALENDAR_MAX)) {
    return std::unexpected(TimeError::conversion(
        fmt::format("Julian Date {} out of valid range [{}, {}]", base::short_f64(dj),
                    base::display_f64(JULIAN_TO_CALENDAR_MIN), base::display_f64(JULIAN_TO_CALENDAR_MAX))));
  }
  // Each part becomes a whole day and a signed fraction in [−0.5, 0.5]; the 0.5 added below moves
  // the day start from noon to midnight.
  double w1 = std::round(d1), w2 = std::round(d2);
  double f1 = d1 - w1, f2 = d2 - w2;
  std::int64_t jd = base::saturating_cast<std::int64_t>(w1) + base::saturating_cast<std::int64_t>(w2);

  // Compensated sum of 0.5 + f1 + f2, carrying whole days into jd.
  double s = 0.5, cs = 0.0;
  for (double x : {f1, f2}) {
    double t = s + x;
    cs += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
    s = t;
    if (s >= 1.0) {
      jd += 1;
      s -= 1.0;
    }
  }
  double f = s + cs;
  cs = f - s;
  // A negative total borrows one day from jd, recomputing the compensated pair.
  if (f < 0.0) {
    f = s + 1.0;
    cs += (1.0 - f) + s;
    s = f;
    f = s + cs;
    cs = f - s;
    jd -= 1;
  }
  // A fraction within a quarter epsilon of 1 rolls over into the next day and is clamped at zero.
  if (f - 1.0 >= -DBL_EPSILON / 4.0) {
    double t = s - 1.0;
    cs += (s - t) - 1.0;
    s = t;
    f = s + cs;
    if (-DBL_EPSILON / 2.0 < f) {
      jd += 1;
      f = std::fmax(f, 0.0);
    }
  }

  // Integer day number to Gregorian date, with divisions truncating; jd 2451545 gives 2000-01-01.
  std::int64_t l = jd + 68569;
  std::int64_t n = (4 * l) / 146097;
  l -= (146097 * n + 3) / 4;
  std::int64_t i = (4000 * (l + 1)) / 1461001;
  l -= (1461 * i) / 4 - 31;
  std::int64_t k = (80 * l) / 2447;
  std::int64_t day = l - (2447 * k) / 80;
  l = k / 11;
  std::int64_t month = k + 2 - 12 * l;
  std::int64_t year = 100 * (n - 49) + i + l;
  return CalendarDay{static_cast<std::int32_t>(year), static_cast<std::int32_t>(month), static_cast<std::int32_t>(day),
                     f};
}

// The offsets at 0h, 12h and the next 0h tell a drifting day from a leap-second day, and the
// fraction is stretched to match. Example: 32, 32, 33 gives dlod 0 and dleap 1, so fd is scaled by
// 86401/86400.
TimeResult<JulianDate> utc_to_tai(double utc1, double utc2) {
  const bool first_larger = std::fabs(utc1) >= std::fabs(utc2);
  const double u1 = first_larger ? utc1 : utc2;
  const double u2 = first_larger ? utc2 : utc1;

  CalendarDay cal = BASE_TRY(julian_to_calendar(u1, u2));
  double dat0 = get_tai_utc_offset(cal.year, cal.month, cal.day, 0.0);
  double dat12 = get_tai_utc_offset(cal.year, cal.month, cal.day, 0.5);
  auto [ny, nm, nd] = BASE_TRY(next_calendar_day(cal.year, cal.month, cal.day));
  double dat24 = get_tai_utc_offset(ny, nm, nd, 0.0);

  double dlod = 2.0 * (dat12 - dat0);        // pre-1972 drift over the day
  double dleap = dat24 - (dat0 + dlod);      // 1 s on a day that ends in a leap second
  double fd = cal.fraction;
  fd *= (SECONDS_PER_DAY + dleap) / SECONDS_PER_DAY;
  fd *= (SECONDS_PER_DAY + dlod) / SECONDS_PER_DAY;

  double mjd = static_cast<double>(mjd_from_calendar(cal.year, cal.month, cal.day));
  // mjd plus MJD_ZERO is the day's start, so this rebuilds the smaller part from that start rather
  // than from u2.
  double a2 = dat0 / SECONDS_PER_DAY + fd + ((MJD_ZERO - u1) + mjd);
  return first_larger ? JulianDate{u1, a2} : JulianDate{a2, u1};
}

TimeResult<JulianDate> tai_to_utc(double tai1, double tai2) {
  const bool first_larger = std::fabs(tai1) >= std::fabs(tai2);
  const double a1 = first_larger ? tai1 : tai2;
  const double a2 = first_larger ? tai2 : tai1;
  double u1 = a1, u2 = a2;
  // Each pass maps the guess back to TAI and corrects u2 by the miss; u1 stays equal to a1.
  for (int i = 0; i < 3; ++i) {
    JulianDate g = BASE_TRY(utc_to_tai(u1, u2));
    u2 = (a2 - g.jd2) + (u2 + (a1 - g.jd1));
  }
  return first_larger ? JulianDate{u1, u2} : JulianDate{u2, u1};
}

TimeResult<double> adjust_dut1_for_leap_second(double u1, double u2, double dut1) {
  double duts = dut1;
  double dats1 = 0.0;
  // Offsets at 0h of days −1 to +3 are compared in pairs, and only the first jump of at least 0.5
  // s is used.
  for (int i = -1; i <= 3; ++i) {
    CalendarDay cal = BASE_TRY(julian_to_calendar(u1, u2 + i));
    double dats2 = get_tai_utc_offset(cal.year, cal.month, cal.day, 0.0);
    if (i == -1) {
      dats1 = dats2;
      continue;
    }
    double ddats = dats2 - dats1;
    if (std::fabs(ddats) >= 0.5) {
      // A leap second between the two days: UT1 − UTC is taken as its value before the leap.
      if (ddats * duts >= 0.0) duts -= ddats;
      double us1 = MJD_ZERO;
      double us2 = static_cast<double>(mjd_from_calendar(cal.year, cal.month, cal.day)) - 1.0 + duts / SECONDS_PER_DAY;
      double du = (u2 - us2) + (u1 - us1);
      // Within the stretched day DUT1 ramps back. Example: ddats 1 and dut1 0.3 start at −0.7,
      // reach about −0.2 at mid-day and 0.3 at its end.
      if (du > 0.0) {
        double fd = du * SECONDS_PER_DAY / (SECONDS_PER_DAY + ddats);
        duts += ddats * std::fmin(fd, 1.0);
      }
      break;
    }
    dats1 = dats2;
  }
  return duts;
}

// ---- scale conversions ----

TimeResult<TAI> UTC::to_tai() const { return TAI(BASE_TRY(utc_to_tai(jd.jd1, jd.jd2))); }

TimeResult<UT1> UTC::to_ut1_with_dut1(double dut1) const {
  JulianDate tai = BASE_TRY(utc_to_tai(jd.jd1, jd.jd2));
  CalendarDay cal = BASE_TRY(julian_to_calendar(jd.jd1, jd.jd2));
  double dat = get_tai_utc_offset(cal.year, cal.month, cal.day, cal.fraction);
  // dat is taken at the day's fraction, so a drifting offset is followed within the day.
  double x = (dut1 - dat) / SECONDS_PER_DAY;  // UT1 − TAI in days
  if (std::fabs(tai.jd1) > std::fabs(tai.jd2)) return UT1(tai.jd1, tai.jd2 + x);
  return UT1(tai.jd1 + x, tai.jd2);
}

TimeResult<UTC> TAI::to_utc() const { return UTC(BASE_TRY(tai_to_utc(jd.jd1, jd.jd2))); }

TimeResult<TT> TAI::to_tt() const { return TT(shift_smaller_part(jd.jd1, jd.jd2, TT_MINUS_TAI_DAYS)); }

// The interval is formed as (larger − MJD_ZERO) + (smaller − T77T), so the large values cancel
// before the small rate multiplies it.
TimeResult<TCG> TAI::to_tcg() const {
  JulianDate tt = shift_smaller_part(jd.jd1, jd.jd2, TT_MINUS_TAI_DAYS);
  if (std::fabs(tt.jd1) > std::fabs(tt.jd2))
    return TCG(tt.jd1, tt.jd2 + ((tt.jd1 - MJD_ZERO) + (tt.jd2 - T77T)) * TT_TO_TCG_RATE);
  return TCG(tt.jd1 + ((tt.jd2 - MJD_ZERO) + (tt.jd1 - T77T)) * TT_TO_TCG_RATE, tt.jd2);
}

TimeResult<TAI> TT::to_tai() const { return TAI(shift_smaller_part(jd.jd1, jd.jd2, -TT_MINUS_TAI_DAYS)); }

// The inverse of to_tcg: it removes the rate term using L_G, then removes TT − TAI.
TimeResult<TAI> TCG::to_tai() const {
  JulianDate tt;
  if (std::fabs(jd.jd1) > std::fabs(jd.jd2))
    tt = {jd.jd1, jd.jd2 - ((jd.jd1 - MJD_ZERO) + (jd.jd2 - T77T)) * L_G};
  else
    tt = {jd.jd1 - ((jd.jd2 - MJD_ZERO) + (jd.jd1 - T77T)) * L_G, jd.jd2};
  return TAI(shift_smaller_part(tt.jd1, tt.jd2, -TT_MINUS_TAI_DAYS));
}

TimeResult<UTC> UT1::to_utc_with_dut1(double dut1) const {
  const bool first_larger = std::fabs(jd.jd1) >= std::fabs(jd.jd2);
  const double u1 = first_larger ? jd.jd1 : jd.jd2;
  double u2 = first_larger ? jd.jd2 : jd.jd1;
  double duts = BASE_TRY(adjust_dut1_for_leap_second(u1, u2, dut1));
  // The adjusted DUT1 is subtracted from the smaller part only.
  u2 -= duts / SECONDS_PER_DAY;
  return first_larger ? UTC(u1, u2) : UTC(u2, u1);
}

TimeResult<UTC> UT1::to_utc_via_tai_with_dut1(double dut1) const {
  // The UT1 calendar date stands in for the UTC date of the offset lookup.
  CalendarDay cal = BASE_TRY(julian_to_calendar(jd.jd1, jd.jd2));
  double dat = get_tai_utc_offset(cal.year, cal.month, cal.day, cal.fraction);
  // UT1 − TAI in days, subtracted to get TAI before the iterative inverse.
  double x = (dut1 - dat) / SECONDS_PER_DAY;
  JulianDate tai =
      std::fabs(jd.jd1) > std::fabs(jd.jd2) ? JulianDate{jd.jd1, jd.jd2 - x} : JulianDate{jd.jd1 - x, jd.jd2};
  return UTC(BASE_TRY(tai_to_utc(tai.jd1, tai.jd2)));
}

}  // namespace quorin_time
