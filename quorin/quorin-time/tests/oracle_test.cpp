// Sweeps of dates checked against the reference implementation of the same IAU algorithms.
#include <gtest/gtest.h>

#include <cmath>

#include <erfa.h>

#include "civil.hpp"
#include "quorin_time/conversions.hpp"
#include "quorin_time/leap_seconds.hpp"
#include "quorin_time/scales.hpp"

namespace qt = quorin_time;

namespace {

constexpr double SEC = 1.0 / 86400.0;
// Two units in the last place of a day fraction near 1 (about 2e-11 s): the resolution of the
// second part of a date, so differences below it are rounding, not algorithm.
constexpr double TOL_DAYS = 2.5e-16;

using time_test::Civil;

// 1960 to 2100: month starts, leap-second eves, pre-1972 drift years, odd seconds.
std::vector<Civil> civil_times_1960_2100() {
  std::vector<Civil> out;
  for (int y = 1960; y <= 2100; y += 3)
    for (int m : {1, 2, 6, 7, 12})
      out.push_back({y, m, (y * 7 + m) % 28 + 1, (y + m) % 24, (y * m) % 60, ((y * 13) % 600) / 10.0});
  for (auto eve :
       {Civil{1972, 6, 30, 23, 59, 59.5}, Civil{2016, 12, 31, 23, 59, 59.9}, Civil{2016, 12, 31, 23, 59, 60.5},
        Civil{1998, 12, 31, 12, 0, 0}, Civil{1961, 7, 31, 23, 59, 59.99}, Civil{1968, 1, 31, 18, 30, 0}})
    out.push_back(eve);
  return out;
}

double sum(double a, double b) { return a + b; }

TEST(Oracle, LeapSecondTableAndCalendar) {
  for (const auto& c : civil_times_1960_2100()) {
    for (double fd : {0.0, 0.25, 0.999}) {
      double ref = 0;
      eraDat(c.y, c.m, c.d, fd, &ref);
      EXPECT_NEAR(qt::get_tai_utc_offset(c.y, c.m, c.d, fd), ref, 1e-12) << c.y << "-" << c.m << "-" << c.d;
    }
    double djm0, djm;
    ASSERT_EQ(eraCal2jd(c.y, c.m, c.d, &djm0, &djm), 0);
    EXPECT_EQ(static_cast<double>(qt::mjd_from_calendar(c.y, c.m, c.d)), djm);
  }
  for (double d1 : {2451545.0, 2400000.5, 2488069.9999999, -68569.5, 0.0})
    for (double d2 : {0.0, 0.3, -0.7, 0.49999999999, 1234.5678}) {
      int iy, im, id;
      double fd;
      if (eraJd2cal(d1, d2, &iy, &im, &id, &fd) != 0) continue;
      auto c = qt::julian_to_calendar(d1, d2);
      ASSERT_TRUE(c) << d1 << " " << d2;
      EXPECT_EQ(c->year, iy);
      EXPECT_EQ(c->month, im);
      EXPECT_EQ(c->day, id);
      EXPECT_EQ(c->fraction, fd) << d1 << " " << d2;
    }
}

TEST(Oracle, UtcTaiTtTcgRoundTrips) {
  for (const auto& c : civil_times_1960_2100()) {
    double u1, u2;
    ASSERT_GE(eraDtf2d("UTC", c.y, c.m, c.d, c.h, c.mi, c.s, &u1, &u2), 0);
    auto utc = qt::utc_from_calendar(c.y, static_cast<std::uint8_t>(c.m), static_cast<std::uint8_t>(c.d),
                                     static_cast<std::uint8_t>(c.h), static_cast<std::uint8_t>(c.mi), c.s);
    SCOPED_TRACE(utc.display());
    EXPECT_EQ(utc.jd1(), u1);
    EXPECT_NEAR(utc.jd2(), u2, TOL_DAYS);

    double a1, a2, t1, t2, g1, g2;
    ASSERT_GE(eraUtctai(u1, u2, &a1, &a2), 0);
    auto tai = *utc.to_tai();
    EXPECT_NEAR(sum(tai.jd1(), -a1) + sum(tai.jd2(), -a2), 0.0, TOL_DAYS);

    eraTaitt(a1, a2, &t1, &t2);
    auto tt = *tai.to_tt();
    EXPECT_NEAR((tt.jd1() - t1) + (tt.jd2() - t2), 0.0, TOL_DAYS);

    eraTttcg(t1, t2, &g1, &g2);
    auto tcg = *tai.to_tcg();
    EXPECT_NEAR((tcg.jd1() - g1) + (tcg.jd2() - g2), 0.0, TOL_DAYS);
    auto tai_from_tcg = *tcg.to_tai();
    EXPECT_NEAR((tai_from_tcg.jd1() - tai.jd1()) + (tai_from_tcg.jd2() - tai.jd2()), 0.0, TOL_DAYS);

    double b1, b2;
    ASSERT_GE(eraTaiutc(a1, a2, &b1, &b2), 0);
    auto back = *tai.to_utc();
    EXPECT_NEAR((back.jd1() - b1) + (back.jd2() - b2), 0.0, TOL_DAYS);
    EXPECT_NEAR((back.jd1() - utc.jd1()) + (back.jd2() - utc.jd2()), 0.0, TOL_DAYS);

    double dut1 = 0.1 + 0.5 * std::sin(c.y * 0.7 + c.m);  // |dut1| < 0.9 s like the real thing
    auto ut1 = *utc.to_ut1_with_dut1(dut1);
    auto utc2 = *ut1.to_utc_with_dut1(dut1);
    if (c.y >= 1972) {
      double r1, r2, v1, v2;
      ASSERT_GE(eraUtcut1(u1, u2, dut1, &r1, &r2), 0);
      EXPECT_NEAR((ut1.jd1() - r1) + (ut1.jd2() - r2), 0.0, TOL_DAYS);
      ASSERT_GE(eraUt1utc(r1, r2, dut1, &v1, &v2), 0);
      EXPECT_NEAR((utc2.jd1() - v1) + (utc2.jd2() - v2), 0.0, TOL_DAYS);
    } else if (c.d < 28) {
      // Before 1972 TAI − UTC drifts within the day; it is taken at the instant itself, so
      // UT1 − UTC is exactly dut1 (the reference takes it at 0h and is off by the drift).
      // Days that end in a step are left out: their fraction is stretched.
      EXPECT_NEAR((ut1.jd1() - utc.jd1()) + (ut1.jd2() - utc.jd2()), dut1 * SEC, TOL_DAYS);
      EXPECT_NEAR((utc2.jd1() - utc.jd1()) + (utc2.jd2() - utc.jd2()), 0.0, TOL_DAYS);
    }
  }
}

TEST(Oracle, TdbMinusTtSeries) {
  auto greenwich = qt::greenwich_location();
  auto [u, v] = *greenwich.to_geocentric_km();
  for (const auto& c : civil_times_1960_2100()) {
    auto tt = qt::tt_from_calendar(c.y, static_cast<std::uint8_t>(c.m), static_cast<std::uint8_t>(c.d),
                                   static_cast<std::uint8_t>(c.h), static_cast<std::uint8_t>(c.mi), c.s);
    for (double ut : {0.0, 0.37, 0.9}) {
      double ref = eraDtdb(tt.jd1(), tt.jd2(), ut, greenwich.longitude(), u, v);
      EXPECT_NEAR(*qt::compute_tdb_tt_offset(tt, ut, greenwich), ref, 1e-15) << tt.display();
    }
    auto tdb = *tt.to_tdb_greenwich();
    auto tt_back = *tdb.to_tt_greenwich();
    EXPECT_NEAR((tt_back.jd1() - tt.jd1()) + (tt_back.jd2() - tt.jd2()), 0.0, TOL_DAYS);
  }
}

}  // namespace
