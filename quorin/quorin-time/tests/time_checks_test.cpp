// The civil-time chain against the reference to a picosecond, 1960 to 2100. The results agree far
// below one unit in the last place of a day fraction, so any change of method shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>

#include "civil.hpp"
#include "quorin_time/scales.hpp"

namespace qt = quorin_time;

namespace {

constexpr double TOL_SECONDS = 1e-12;

using time_test::Civil;

// Every year, four months, varied times of day; plus leap-second eves and the drift years.
std::vector<Civil> dates() {
  std::vector<Civil> out;
  for (int y = 1960; y <= 2100; ++y)
    for (int m : {1, 4, 7, 12})
      out.push_back({y, m, (y * 7 + m) % 28 + 1, (y + m) % 24, (y * m) % 60, ((y * 13) % 600) / 10.0});
  for (auto eve : {Civil{1972, 6, 30, 23, 59, 60.5}, Civil{2016, 12, 31, 23, 59, 60.999},
                   Civil{2016, 12, 31, 23, 59, 59.9}, Civil{1961, 7, 31, 23, 59, 59.99}, Civil{1968, 1, 31, 18, 30, 0}})
    out.push_back(eve);
  return out;
}

// The difference of two two-part dates, in seconds.
template <class A>
double seconds_apart(const A& ours, double r1, double r2) {
  return ((ours.jd1() - r1) + (ours.jd2() - r2)) * 86400.0;
}

TEST(TimeChecks, UtcTaiTtTcgTdbWithinAPicosecond) {
  for (const auto& c : dates()) {
    auto utc = qt::utc_from_calendar(c.y, static_cast<std::uint8_t>(c.m), static_cast<std::uint8_t>(c.d),
                                     static_cast<std::uint8_t>(c.h), static_cast<std::uint8_t>(c.mi), c.s);
    SCOPED_TRACE(utc.display());
    double u1, u2, a1, a2, t1, t2, g1, g2, b1, b2;
    ASSERT_GE(eraDtf2d("UTC", c.y, c.m, c.d, c.h, c.mi, c.s, &u1, &u2), 0);
    ASSERT_GE(eraUtctai(u1, u2, &a1, &a2), 0);
    eraTaitt(a1, a2, &t1, &t2);
    eraTttcg(t1, t2, &g1, &g2);
    ASSERT_GE(eraTaiutc(a1, a2, &b1, &b2), 0);

    auto tai = *utc.to_tai();
    auto tt = *tai.to_tt();
    auto tcg = *tai.to_tcg();
    EXPECT_NEAR(seconds_apart(utc, u1, u2), 0.0, TOL_SECONDS);
    EXPECT_NEAR(seconds_apart(tai, a1, a2), 0.0, TOL_SECONDS);
    EXPECT_NEAR(seconds_apart(tt, t1, t2), 0.0, TOL_SECONDS);
    EXPECT_NEAR(seconds_apart(tcg, g1, g2), 0.0, TOL_SECONDS);
    EXPECT_NEAR(seconds_apart(*tai.to_utc(), b1, b2), 0.0, TOL_SECONDS);
    // Round trips back to where they started.
    EXPECT_NEAR(seconds_apart(*tcg.to_tai(), tai.jd1(), tai.jd2()), 0.0, TOL_SECONDS);
    EXPECT_NEAR(seconds_apart(*tt.to_tdb_greenwich()->to_tt_greenwich(), tt.jd1(), tt.jd2()), 0.0, TOL_SECONDS);
  }
}

}  // namespace
