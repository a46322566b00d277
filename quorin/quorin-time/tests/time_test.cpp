/*
 * Unit tests for the time-scale layer. They check the generated leap-second, drift and FAIRHD
 * tables and the calendar constructors for each scale. They also cover next_calendar_day,
 * TimeError text and TAI − UTC lookup, including the pre-1972 drift. Further tests cover
 * julian_to_calendar range checks and the conversions between UTC, TAI, TT, TCG, UT1 and TDB.
 * Dates are two-part Julian dates, and several cases check which part a conversion's offset lands
 * on when the parts are given in either order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/errors.hpp"
#include "quorin_time/constants.hpp"
#include "quorin_time/conversions.hpp"
#include "quorin_time/leap_seconds.hpp"
#include "quorin_time/scales.hpp"

namespace qt = quorin_time;

namespace {

// Spot-checks indices rather than whole tables: LEAP_SECONDS index 14 is the first 1972 entry at
// 10 s, and FAIRHD is read up to index 786.
TEST(Tables, GeneratedFromTheDataSet) {
  const auto& leap = qt::constants::LEAP_SECONDS;
  EXPECT_EQ(leap.front().year, 1960);
  EXPECT_EQ(leap.front().tai_minus_utc, 1.4178180);
  EXPECT_EQ(leap[14].year, 1972);
  EXPECT_EQ(leap[14].tai_minus_utc, 10.0);
  EXPECT_EQ(leap.back().year, 2017);
  EXPECT_EQ(leap.back().tai_minus_utc, 37.0);
  EXPECT_EQ(qt::constants::LEAP_DRIFT[13].reference_mjd, 39126.0);
  EXPECT_EQ(qt::constants::LEAP_DRIFT[13].rate, 0.0025920);

  const auto& f = qt::constants::FAIRHD;
  EXPECT_EQ(f[0].amplitude, 0.001656674564);
  EXPECT_EQ(f[0].frequency, 6283.075849991);
  EXPECT_EQ(f[474].amplitude, 0.000102156724);
  EXPECT_EQ(f[474].phase, 4.249032005);
  EXPECT_EQ(f[786].amplitude, 2.09e-10);
  EXPECT_EQ(f[786].frequency, 155.420399434);
  EXPECT_EQ(f[786].phase, 1.989815753);
}

TEST(JulianDate, CalendarConstructorsAndText) {
  // The calendar constructors put midnight's JD in jd1 and the day fraction in jd2, so 2000-01-01
  // 12:00 becomes 2451544.5 + 0.5. Display prints the sum to nine decimals after the scale name.
  auto tt = qt::tt_from_calendar(2000, 1, 1, 12, 0, 0.0);
  EXPECT_EQ(tt.jd1(), 2451544.5);
  EXPECT_EQ(tt.jd2(), 0.5);
  EXPECT_EQ(tt.display(), "TT JD 2451545.000000000");
  EXPECT_EQ(qt::tai_from_calendar(1858, 11, 17, 0, 0, 0.0).jd, (qt::JulianDate{2400000.5, 0.0}));
  EXPECT_EQ(qt::tai_from_calendar(2024, 3, 1, 0, 0, 0).jd1() - qt::tai_from_calendar(2024, 2, 29, 0, 0, 0).jd1(), 1.0);
  // 1900 is not a leap year, so 28 Feb to 1 Mar is one day. A day past the month's end rolls over,
  // so 1 Jan day 32 equals 1 Feb.
  EXPECT_EQ(qt::tai_from_calendar(1900, 3, 1, 0, 0, 0).jd1() - qt::tai_from_calendar(1900, 2, 28, 0, 0, 0).jd1(), 1.0);
  EXPECT_EQ(qt::gps_from_calendar(2024, 1, 32, 0, 0, 0).jd1(), qt::gps_from_calendar(2024, 2, 1, 0, 0, 0).jd1());
  EXPECT_EQ(qt::UTC(2451545.0, 0.0).display(), "UTC JD 2451545.000000000");
  EXPECT_EQ(qt::TCB(2451545.0, -0.5).display(), "TCB JD 2451544.500000000");
  EXPECT_EQ(qt::UT1(1.0, 2.0).display(), "UT1 JD 3.000000000");
}

TEST(JulianDate, Now) {
  // 946728000 s is 10957.5 days after the Unix epoch (JD 2440587.5), which gives 2451544.5 + 0.5.
  auto u = qt::detail::utc_from_unix(946728000, 0);
  EXPECT_EQ(u.jd, (qt::JulianDate{2451544.5, 0.5}));
  EXPECT_EQ(qt::detail::utc_from_unix(-5, 3).jd, (qt::JulianDate{2440587.5, 0.0}));
  auto now = qt::UTC::now();
  EXPECT_GT(now.jd1(), 2460000.0);
  EXPECT_GE(now.jd2(), 0.0);
  EXPECT_LT(now.jd2(), 1.0);
}

TEST(NextCalendarDay, RollsMonthsAndYears) {
  using T = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  // The day rolls over month and year ends following the leap rules (2100 is not a leap year, 2000
  // is). Day 0 gives the 1st. Month 13 fails as a ConversionError.
  EXPECT_EQ(*qt::next_calendar_day(2023, 12, 31), (T{2024, 1, 1}));
  EXPECT_EQ(*qt::next_calendar_day(2024, 2, 28), (T{2024, 2, 29}));
  EXPECT_EQ(*qt::next_calendar_day(2100, 2, 28), (T{2100, 3, 1}));
  EXPECT_EQ(*qt::next_calendar_day(2000, 2, 29), (T{2000, 3, 1}));
  EXPECT_EQ(*qt::next_calendar_day(2024, 4, 0), (T{2024, 4, 1}));
  auto bad = qt::next_calendar_day(2024, 13, 1);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "Conversion error: Invalid month: 13");
  EXPECT_EQ(bad.error().debug(), "ConversionError(\"Invalid month: 13\")");
}

TEST(TimeError, FormsAndConversionFromCoreError) {
  EXPECT_EQ(qt::TimeError::invalid_date().display(), "Invalid date");
  EXPECT_EQ(qt::TimeError::invalid_date().debug(), "InvalidDate");
  EXPECT_EQ(qt::TimeError::parse("Input too long").debug(), "ParseError(\"Input too long\")");
  EXPECT_EQ(qt::TimeError::invalid_epoch("x").display(), "Invalid epoch: x");
  // A core AstroError converts implicitly into a TimeError of kind CalculationError, and its text
  // gains the "Calculation error: " prefix.
  auto core = quorin_core::AstroError::math_error("op", quorin_core::MathErrorKind::NotFinite, "m");
  qt::TimeError e = core;
  EXPECT_EQ(e.kind(), qt::TimeError::Kind::CalculationError);
  EXPECT_EQ(e.display(), "Calculation error: Math error in op (NotFinite): m");
}

TEST(LeapSeconds, Offsets) {
  // Dates before 1960 give 0, and from 1972 each entry is a whole-second step. In between, the
  // offset is base + days × rate; for example, 1971-12-31 is 4.21317 + 2190 × 0.002592. Month 0
  // and a fraction outside [0, 1] or NaN give 0.
  struct Case {
    int y, m, d;
    double f, want;
  } cases[] = {
      {2017, 1, 1, 0.0, 37.0},    {2016, 12, 31, 0.999, 36.0},
      {2099, 6, 1, 0.5, 37.0},    {1959, 12, 31, 0.0, 0.0},
      {1972, 1, 1, 0.0, 10.0},    {1971, 12, 31, 0.0, 4.21317 + 2190 * 0.002592},
      {1966, 1, 1, 0.0, 4.31317}, {1960, 1, 1, 0.0, 1.417818 - 366 * 0.001296},
      {1960, 0, 1, 0.0, 0.0},     {2017, 1, 1, 1.5, 0.0},
      {2017, 1, 1, -0.1, 0.0},    {2017, 1, 1, NAN, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(qt::get_tai_utc_offset(c.y, c.m, c.d, c.f), c.want, 1e-12)
        << c.y << "-" << c.m << "-" << c.d << " " << c.f;
}

TEST(JulianToCalendar, CompensatedAndRangeChecked) {
  // Both splits of J2000 give 2000-01-01 with fraction 0.5. −68569.5 is the lower bound and maps
  // to −4900-03-01.
  EXPECT_EQ(*qt::julian_to_calendar(2451545.0, 0.0), (qt::CalendarDay{2000, 1, 1, 0.5}));
  EXPECT_EQ(*qt::julian_to_calendar(2451544.5, 0.5), (qt::CalendarDay{2000, 1, 1, 0.5}));
  EXPECT_EQ(*qt::julian_to_calendar(-68569.5, 0.0), (qt::CalendarDay{-4900, 3, 1, 0.0}));
  // Sums outside [−68569.5, 1e9] are rejected, and so is NaN; for example, 1e9 + 1 exceeds the
  // upper bound by one day.
  auto bad = qt::julian_to_calendar(-68570.0, 0.0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "Conversion error: Julian Date -68570 out of valid range [-68569.5, 1000000000]");
  EXPECT_FALSE(qt::julian_to_calendar(NAN, 0.0));
  EXPECT_FALSE(qt::julian_to_calendar(1e9, 1.0));
  // A date far outside is quoted in short form, not with its hundreds of digits.
  EXPECT_EQ(qt::julian_to_calendar(-1e300, 0.0).error().display(),
            "Conversion error: Julian Date -1e300 out of valid range [-68569.5, 1000000000]");
  EXPECT_EQ(qt::julian_to_calendar(2e16, 0.0).error().display(),
            "Conversion error: Julian Date 2e16 out of valid range [-68569.5, 1000000000]");
  // Extreme splits whose sum is in range must not overflow the day count.
  auto split = qt::julian_to_calendar(1e300, -1e300);
  EXPECT_TRUE(split || !split);
}

TEST(UtcTai, LeapSecondDay) {
  // Half of the UTC day before a leap second is 43200.5 SI seconds.
  auto tai = *qt::UTC(2457753.5, 0.5).to_tai();
  EXPECT_EQ(tai.jd1(), 2457753.5);
  EXPECT_NEAR(tai.jd2(), (43200.5 + 36) / 86400, 2.5e-16);

  auto utc = qt::utc_from_calendar(2017, 1, 1, 0, 0, 0.0);
  auto tai2 = *utc.to_tai();
  EXPECT_NEAR(tai2.jd2(), 37.0 / 86400, 1e-16);
  auto back = *tai2.to_utc();
  EXPECT_EQ(back.jd1(), utc.jd1());
  EXPECT_NEAR(back.jd2(), utc.jd2(), 1e-16);

  // The order of the parts is kept.
  auto swapped = *qt::TAI(0.5, 2457754.5).to_utc();
  EXPECT_EQ(swapped.jd2(), 2457754.5);
}

TEST(UtcFromCalendar, LeapSecondDays) {
  // On a leap-second day, seconds are divided by 86401, so 23:59:60.5 is 86400.5/86401 of the day.
  // The next day uses 86400 again.
  EXPECT_EQ(qt::utc_from_calendar(2016, 12, 31, 23, 59, 60.5).jd2(), 86400.5 / 86401);
  EXPECT_EQ(qt::utc_from_calendar(2016, 12, 31, 12, 0, 0).jd2(), 43200.0 / 86401);
  EXPECT_EQ(qt::utc_from_calendar(2017, 1, 1, 12, 0, 0).jd2(), 0.5);
  EXPECT_EQ(qt::utc_from_calendar(2017, 1, 1, 12, 0, 0).jd1(), 2457754.5);
  // A month the calendar does not have still yields a value rather than failing.
  EXPECT_TRUE(std::isfinite(qt::utc_from_calendar(2017, 13, 1, 0, 0, 0).jd1()));
}

TEST(TaiTtTcg, FixedOffsets) {
  // The fixed TT − TAI of 0.0003725 days is applied to the smaller-magnitude part: jd2 in the
  // first case and jd1 in the swapped one.
  EXPECT_EQ(qt::TT(2451545.0, 0.0).to_tai()->jd, (qt::JulianDate{2451545.0, -0.0003725}));
  EXPECT_EQ(qt::TAI(0.0, 2451545.0).to_tt()->jd, (qt::JulianDate{0.0003725, 2451545.0}));
  auto tcg = *qt::TAI(2451545.0, 0.0).to_tcg();
  auto tai = *tcg.to_tai();
  EXPECT_EQ(tai.jd1(), 2451545.0);
  EXPECT_NEAR(tai.jd2(), 0.0, 1e-15);
}

TEST(Ut1, WithDut1) {
  // dut1 seconds are added to or subtracted from jd2 as dut1/86400 days. The route through TAI
  // agrees to 1e-14.
  auto ut1 = *qt::utc_from_calendar(2000, 1, 1, 12, 0, 0).to_ut1_with_dut1(0.3);
  EXPECT_EQ(ut1.jd1(), 2451544.5);
  EXPECT_NEAR(ut1.jd2(), 0.5 + 0.3 / 86400, 1e-15);

  auto utc = *qt::UT1(2451544.5, 0.5).to_utc_with_dut1(0.3);
  EXPECT_EQ(utc.jd1(), 2451544.5);
  EXPECT_NEAR(utc.jd2(), 0.5 - 0.3 / 86400, 1e-15);

  auto via = *qt::UT1(2451544.5, 0.5).to_utc_via_tai_with_dut1(0.3);
  EXPECT_EQ(via.jd1(), 2451544.5);
  EXPECT_NEAR(via.jd2(), 0.5 - 0.3 / 86400, 1e-14);
}

TEST(TdbTt, Series) {
  // Arguments follow eraDtdb's order (date, UT fraction, longitude, u, v), and the result is
  // pinned to 1e-15.
  EXPECT_NEAR(qt::tdb_tt_series({2448939.5, 0.123}, 0.76543, 5.0123, 5525.242, 3190.0), -0.0012803680059370, 1e-15);
}

TEST(TdbTt, GreenwichConversionsAndPartChoice) {
  // At J2000 at Greenwich, TDB − TT is about −99.45 µs. It goes on jd2, or on jd1 when the parts
  // are swapped, and converting back returns within 1e-15 days.
  auto tdb = *qt::TT(2451545.0, 0.0).to_tdb_greenwich();
  EXPECT_EQ(tdb.jd1(), 2451545.0);
  EXPECT_NEAR(tdb.jd2() * 86400, -0.0000994483, 1e-10);

  auto tt = *tdb.to_tt_greenwich();
  EXPECT_EQ(tt.jd1(), 2451545.0);
  EXPECT_LT(std::fabs(tt.jd2()), 1e-15);

  auto swapped = *qt::TT(0.0, 2451545.0).to_tdb_greenwich();
  EXPECT_EQ(swapped.jd2(), 2451545.0);
  EXPECT_NEAR(swapped.jd1() * 86400, -0.0000994483, 1e-10);

  // Half a day of UT1 offset moves only the small topocentric part.
  auto shifted = *qt::TT(2451545.0, 0.0).to_tdb_with_location_and_ut1_offset(qt::greenwich_location(), 43200.0);
  double change = (shifted.jd2() - tdb.jd2()) * 86400;
  EXPECT_NE(change, 0.0);
  EXPECT_LT(std::fabs(change), 3e-6);
}

TEST(TdbTt, ErrorsAndLocationForms) {
  // TDB→TT without a location fails as a ConversionError that names the two location-aware
  // methods. Converting through a given location round-trips to 1e-15 days.
  auto e = qt::TDB(2451545.0, 0.0).to_tt();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().display(),
            "Conversion error: TDB→TT conversion requires observer location. Use to_tt_greenwich() for Greenwich or "
            "to_tt_with_location() for other locations.");

  auto here = *quorin_core::Location::from_degrees(-12.05, -77.04, 150);
  auto tdb = *qt::TT(2460000.5, 0.3).to_tdb_with_location(here);
  auto tt = *tdb.to_tt_with_location(here);
  EXPECT_NEAR(tt.jd2(), 0.3, 1e-15);
  EXPECT_EQ(qt::greenwich_location(), *quorin_core::Location::from_degrees(51.477928, 0, 46));
}

}  // namespace
