#include "quorin_ephemeris/moon.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/angle.hpp"

namespace {

using namespace quorin_ephemeris;
using quorin_core::Vector3;
using quorin_time::JulianDate;

double norm(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(ElpArguments, LlrConstantsInRadians) {
  const ElpArgumentSet& a = elp_arguments(ElpFit::Llr);
  EXPECT_NEAR(a.w1[0], 3.810343920321909, 1e-15);
  EXPECT_NEAR(a.w1[1], 8399.684730207433, 1e-12);
  EXPECT_NEAR(a.args[0][0], 5.198466821554996, 1e-15);   // D
  EXPECT_NEAR(a.args[1][0], 1.62790524476459, 1e-15);    // F
  EXPECT_NEAR(a.args[2][0], 2.3555545722519002, 1e-15);  // l
  EXPECT_NEAR(a.args[3][0], -0.04312568174787823, 1e-15);  // l′
  // ζ is W1 with 5028.79695″ per century added to its mean motion.
  EXPECT_NEAR(a.args[12][1] - a.w1[1], 5028.79695 * quorin_core::ARCSEC_TO_RAD, 4e-12);
  EXPECT_EQ(a.args[12][0], a.w1[0]);
}

TEST(ElpMoon, J2000WithTheLlrFit) {
  const JulianDate j2000{2451545.0, 0.0};
  const ElpMpp02Moon moon{};
  const Vector3 p = *moon.geocentric_position(j2000);
  EXPECT_NEAR(p.x, -291608.4, 0.05);
  EXPECT_NEAR(p.y, -274979.7, 0.05);
  EXPECT_NEAR(p.z, 36271.5, 0.05);
  const double r = norm(p);
  EXPECT_NEAR(r, 402448.6, 0.05);
  EXPECT_NEAR(quorin_core::normalize_two_pi(std::atan2(p.y, p.x)) * quorin_core::RAD_TO_DEG, 223.3189, 5e-5);
  EXPECT_NEAR(std::asin(p.z / r) * quorin_core::RAD_TO_DEG, 5.1709, 5e-5);

  const Vector3 q = *moon.geocentric_position_icrs(j2000);
  EXPECT_NEAR(q.x, -291608.4, 0.05);
  EXPECT_NEAR(q.y, -266716.9, 0.05);
  EXPECT_NEAR(q.z, -76102.1, 0.05);
  EXPECT_EQ(q.x, p.x);
  EXPECT_NEAR(norm(q), r, 1e-9);

  const Vector3 de405 = *ElpMpp02Moon{ElpFit::De405}.geocentric_position(j2000);
  EXPECT_LT(norm({de405.x - p.x, de405.y - p.y, de405.z - p.z}), 0.1);
  EXPECT_GT(norm({de405.x - p.x, de405.y - p.y, de405.z - p.z}), 0.0);
}

TEST(ElpMoon, PositionsArePartsOfTheStates) {
  const ElpMpp02Moon moon{};
  for (const JulianDate& date : {JulianDate{2451545.0, 0.0}, JulianDate{2415020.5, 0.7}, JulianDate{2488069.5, -0.3}}) {
    const StateVector s = *moon.geocentric_state(date);
    EXPECT_EQ(s.position, *moon.geocentric_position(date));
    const StateVector e = *moon.geocentric_state_icrs(date);
    EXPECT_EQ(e.position, *moon.geocentric_position_icrs(date));
    EXPECT_EQ(e.position.x, s.position.x);
    EXPECT_EQ(e.velocity.x, s.velocity.x);
    EXPECT_NEAR(norm(e.position), norm(s.position), 1e-9);
    EXPECT_NEAR(norm(e.velocity), norm(s.velocity), 1e-9);
    const auto full = ElpMpp02Moon::evaluate(ElpFit::Llr, (date.jd1 - 2451545.0) + date.jd2);
    EXPECT_EQ(s.velocity, Vector3(full[3], full[4], full[5]));
  }
}

TEST(ElpMoon, SplitDatesWithTheSameDayCountAgree) {
  const ElpMpp02Moon moon{};
  EXPECT_EQ(*moon.geocentric_state({2451545.0, 0.5}), *moon.geocentric_state({2451545.5, 0.0}));
}

// The rates are the exact derivative of the series and of the ecliptic rotation. A five-point
// difference over ±0.04 day is good to about 1e-4 km/day even centuries from J2000 (where the
// unreduced mean longitude costs the positions their last bits); leaving out the rotation's own
// rate would cost about 1e-3 km/day there.
TEST(ElpMoon, VelocityIsTheDerivativeOfThePosition) {
  constexpr double h = 0.02;
  for (double days : {0.0, 1234.567, -36525.0 * 3.3, 36525.0 * 7.9}) {
    for (ElpFit fit : {ElpFit::Llr, ElpFit::De405}) {
      const auto s = ElpMpp02Moon::evaluate(fit, days);
      const Vector3 m2 = ElpMpp02Moon::evaluate_position(fit, days - 2 * h);
      const Vector3 m1 = ElpMpp02Moon::evaluate_position(fit, days - h);
      const Vector3 p1 = ElpMpp02Moon::evaluate_position(fit, days + h);
      const Vector3 p2 = ElpMpp02Moon::evaluate_position(fit, days + 2 * h);
      const auto diff = [&](double Vector3::*c) { return (m2.*c - 8 * (m1.*c) + 8 * (p1.*c) - p2.*c) / (12 * h); };
      EXPECT_NEAR(s[3], diff(&Vector3::x), 3e-4) << days;
      EXPECT_NEAR(s[4], diff(&Vector3::y), 3e-4) << days;
      EXPECT_NEAR(s[5], diff(&Vector3::z), 3e-4) << days;
    }
  }
}

}  // namespace
