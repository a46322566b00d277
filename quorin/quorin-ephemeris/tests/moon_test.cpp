/*
 * Tests the lunar theory behind ElpMpp02Moon. It checks the fitted argument constants in radians
 * and compares the block-wise evaluation with literal_moon, a term-by-term rewrite of the series
 * that uses the C library's trigonometry. It also checks known J2000 coordinates on the ecliptic
 * and ICRS axes. Further checks show that positions equal the position part of states and that two
 * splits of one Julian date agree. Velocities are held to a five-point numerical derivative.
 * Several checks run for both fits, Llr and De405.
 */
#include "quorin_ephemeris/moon.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_ephemeris/elpmpp02.hpp"

namespace quorin_ephemeris {
namespace {

using quorin_core::Vector3;
using quorin_core::vec::norm;
using quorin_time::JulianDate;

TEST(ElpArguments, LlrConstantsInRadians) {
  // w1 and each args row hold polynomial coefficients in Julian centuries: index 0 is the phase in
  // radians and index 1 the rate in radians per century.
  const ElpArgumentSet& a = elp_arguments(ElpFit::Llr);
  EXPECT_NEAR(a.w1[0], 3.810343920321909, 1e-15);
  EXPECT_NEAR(a.w1[1], 8399.684730207433, 1e-12);
  EXPECT_NEAR(a.args[0][0], 5.198466821554996, 1e-15);   // D
  EXPECT_NEAR(a.args[1][0], 1.62790524476459, 1e-15);    // F
  EXPECT_NEAR(a.args[2][0], 2.3555545722519002, 1e-15);  // l
  EXPECT_NEAR(a.args[3][0], -0.04312568174787823, 1e-15);  // l′
  // ζ is W1 with 5028.79695″ per century added to its mean motion.
  EXPECT_NEAR(a.args[12][1] - a.w1[1], 5028.79695 * quorin_core::ARCSEC_TO_RAD, 4e-12);
  // ζ shares W1's constant term bit for bit; only the rate differs.
  EXPECT_EQ(a.args[12][0], a.w1[0]);
}

// The theory written out term by term: each term's argument polynomial formed from its
// multipliers, then its value and rate; the main and perturbation sums; the rotation to the
// J2000 ecliptic and its derivative, with the C library's sines and cosines.
std::array<double, 6> literal_moon(ElpFit fit, double days) {
  // t counts Julian centuries from J2000. tp holds t⁰ to t⁴, so each polynomial below is a dot
  // product with tp.
  const ElpArgumentSet& a = elp_arguments(fit);
  const double t = days / quorin_core::DAYS_PER_JULIAN_CENTURY;
  const double tp[5] = {1.0, t, t * t, t * t * t, t * t * t * t};
  // value is the quartic in t and rate is its derivative per century. For example, c = {1, 2, 0,
  // 0, 0} at t = 0.5 gives a value of 2 and a rate of 2.
  auto value = [&](const double(&c)[5]) {
    return c[0] * tp[0] + c[1] * tp[1] + c[2] * tp[2] + c[3] * tp[3] + c[4] * tp[4];
  };
  auto rate = [&](const double(&c)[5]) {
    return c[1] * tp[0] + 2.0 * c[2] * tp[1] + 3.0 * c[3] * tp[2] + 4.0 * c[4] * tp[3];
  };
  double sum[3], sum_rate[3];
  // s = 0, 1, 2 are the longitude, latitude and distance series, as their use in lambda, beta and
  // r below shows.
  for (std::size_t s = 0; s < 3; ++s) {
    double main_sum = 0.0, main_rate = 0.0;
    const ElpMainSeries& main = elpmpp02_tables::MAIN[s];
    // main.i holds the multipliers column by column: four blocks of main.count entries for the
    // arguments args[0] to args[3]. Term n's argument polynomial is their weighted sum.
    for (std::size_t n = 0; n < main.count; ++n) {
      double c[5];
      for (std::size_t k = 0; k < 5; ++k)
        c[k] = main.i[n] * a.args[0][k] + main.i[main.count + n] * a.args[1][k] +
               main.i[2 * main.count + n] * a.args[2][k] + main.i[3 * main.count + n] * a.args[3][k];
      double arg = value(c);
      // For the distance series the π/2 shift turns each sine into a cosine, and the rate line
      // then differentiates that cosine correctly.
      if (s == 2) arg += quorin_core::HALF_PI;
      main_sum += main.a[n] * std::sin(arg);
      main_rate += main.a[n] * std::cos(arg) * rate(c);
    }
    double pert_sum = 0.0, pert_rate = 0.0;
    // Each perturbation group picks its arguments through columns, stores multipliers column-major
    // as for the main series, adds a phase per term, and multiplies every term by t raised to
    // g.power.
    for (const ElpPertGroup& g : elpmpp02_tables::PERT[s].groups) {
      for (std::size_t n = 0; n < g.count; ++n) {
        double c[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        for (std::size_t col = 0; col < g.n_columns; ++col)
          for (std::size_t k = 0; k < 5; ++k) c[k] += g.i[col * g.count + n] * a.args[g.columns[col]][k];
        const double arg = value(c) + g.phase[n];
        const double k = g.power;
        // The term is a·tᵖ·sin(arg). By the product rule its rate is a·tᵖ·cos(arg)·arg′ +
        // p·a·tᵖ⁻¹·sin(arg). The second part is skipped at p = 0, where tp[p − 1] does not exist.
        pert_sum += g.a[n] * tp[g.power] * std::sin(arg);
        pert_rate += g.a[n] * tp[g.power] * std::cos(arg) * rate(c);
        if (g.power >= 1) pert_rate += k * g.a[n] * tp[g.power - 1] * std::sin(arg);
      }
    }
    sum[s] = main_sum + pert_sum;
    sum_rate[s] = main_rate + pert_rate;
  }
  // The longitude and latitude sums are in arcseconds and become radians by division by rho. ra0
  // scales the distance series.
  const double rho = quorin_core::RAD_TO_ARCSEC, ra0 = 0.9999999498265191;
  const double w1[5] = {a.w1[0], a.w1[1], a.w1[2], a.w1[3], a.w1[4]};
  // The longitude is the W1 polynomial plus the longitude series. The latitude is the latitude
  // series alone.
  const double lambda = value(w1) + sum[0] / rho, beta = sum[1] / rho, r = ra0 * sum[2];
  const double dlambda = rate(w1) + sum_rate[0] / rho, dbeta = sum_rate[1] / rho, dr = ra0 * sum_rate[2];
  const double X = r * std::cos(beta) * std::cos(lambda), Y = r * std::cos(beta) * std::sin(lambda),
               Z = r * std::sin(beta);
  // drc is d(r·cos β). With it, dX = drc·cos λ − r·cos β·sin λ·dλ, and the last part equals dλ·Y,
  // which lets Y be reused.
  const double drc = dr * std::cos(beta) - r * dbeta * std::sin(beta);
  const double dX = drc * std::cos(lambda) - dlambda * Y, dY = drc * std::sin(lambda) + dlambda * X;
  const double dZ = dr * std::sin(beta) + r * dbeta * std::cos(beta);
  // The P and Q polynomials reach t⁵, one power past tp, so t5 is formed here.
  const double t2 = tp[2], t3 = tp[3], t4 = tp[4], t5 = t4 * t;
  const double P = 1.0180391e-5 * t + 4.7020439e-7 * t2 - 5.417367e-10 * t3 - 2.507948e-12 * t4 + 4.63486e-15 * t5;
  const double Q = -1.13469002e-4 * t + 1.2372674e-7 * t2 + 1.265417e-9 * t3 - 1.371808e-12 * t4 - 3.20334e-15 * t5;
  const double dP = 1.0180391e-5 + 9.4040878e-7 * t - 1.6252101e-9 * t2 - 1.0031792e-11 * t3 + 2.31743e-14 * t4;
  const double dQ = -1.13469002e-4 + 2.4745348e-7 * t + 3.796251e-9 * t2 - 5.487232e-12 * t3 - 1.60167e-14 * t4;
  // sq = 2√(1 − P² − Q²). Its derivative is −2(P·dP + Q·dQ)/√(…), which equals −4(P·dP + Q·dQ)/sq.
  const double sq = 2.0 * std::sqrt(1.0 - P * P - Q * Q), dsq = -4.0 * (P * dP + Q * dQ) / sq;
  // The position is the rotation matrix built from P, Q and sq times (X, Y, Z). The velocity is
  // the matrix's derivative times the position plus the matrix times the velocity. Dividing by
  // days per century turns rates per century into rates per day.
  return {(1.0 - 2.0 * P * P) * X + 2.0 * P * Q * Y + P * sq * Z,
          2.0 * P * Q * X + (1.0 - 2.0 * Q * Q) * Y - Q * sq * Z,
          -(P * sq) * X + Q * sq * Y + (1.0 - 2.0 * P * P - 2.0 * Q * Q) * Z,
          ((-4.0 * P * dP) * X + (1.0 - 2.0 * P * P) * dX + 2.0 * (dP * Q + P * dQ) * Y + 2.0 * P * Q * dY +
           (dP * sq + P * dsq) * Z + P * sq * dZ) /
              quorin_core::DAYS_PER_JULIAN_CENTURY,
          (2.0 * (dP * Q + P * dQ) * X + 2.0 * P * Q * dX + (-4.0 * Q * dQ) * Y + (1.0 - 2.0 * Q * Q) * dY -
           (dQ * sq + Q * dsq) * Z - Q * sq * dZ) /
              quorin_core::DAYS_PER_JULIAN_CENTURY,
          (-(dP * sq + P * dsq) * X - (P * sq) * dX + (dQ * sq + Q * dsq) * Y + Q * sq * dY +
           (-4.0 * P * dP - 4.0 * Q * dQ) * Z + (1.0 - 2.0 * P * P - 2.0 * Q * Q) * dZ) /
              quorin_core::DAYS_PER_JULIAN_CENTURY};
}

// The block-wise evaluation (its sines and cosines possibly from vector functions good to one
// unit in the last place) agrees to rounding: 1e-14 of the position and of the velocity, and a
// unit in the last place of the mean longitude W1, thousands of radians centuries from J2000.
TEST(ElpMoon, TheTermByTermEvaluationToRounding) {
  // The dates are J2000, half a day later, 1.7 centuries before (plus 0.3 day) and 2.2 centuries
  // after.
  for (double days :
       {0.0, 0.5, -quorin_core::DAYS_PER_JULIAN_CENTURY * 1.7 + 0.3, quorin_core::DAYS_PER_JULIAN_CENTURY * 2.2}) {
    for (ElpFit fit : {ElpFit::Llr, ElpFit::De405}) {
      SCOPED_TRACE(days);
      const auto want = literal_moon(fit, days);
      const auto got = ElpMpp02Moon::evaluate(fit, days);
      const auto& w1 = elp_arguments(fit).w1;
      // W1 is estimated at the date from its linear part. For example, 2.2 centuries gives about
      // 3.81 + 8399.68 × 2.2 ≈ 18483 rad, and two units of 2⁻⁵² of that are about 8.2e-12. That
      // term far outweighs 1e-14 there, and is near zero at J2000.
      const double w1_now = w1[0] + w1[1] * days / quorin_core::DAYS_PER_JULIAN_CENTURY;
      const double relative = 1e-14 + 2.0 * 0x1p-52 * std::fabs(w1_now);
      const double r = norm({want[0], want[1], want[2]}), v = norm({want[3], want[4], want[5]});
      // The tolerance is relative to the position's norm for indices 0–2 and to the velocity's
      // norm for indices 3–5.
      for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], relative * (i < 3 ? r : v)) << i;
      // The position-only entry point must reproduce the state's position bit for bit.
      EXPECT_EQ(ElpMpp02Moon::evaluate_position(fit, days), Vector3(got[0], got[1], got[2]));
    }
  }
}

TEST(ElpMoon, J2000WithTheLlrFit) {
  const JulianDate j2000{quorin_core::J2000, 0.0};
  const ElpMpp02Moon moon{};
  // The expected values are geocentric kilometres on the ecliptic axes. They are checked to 0.05
  // km, with longitude and latitude in degrees.
  const Vector3 p = *moon.geocentric_position(j2000);
  EXPECT_NEAR(p.x, -291608.4, 0.05);
  EXPECT_NEAR(p.y, -274979.7, 0.05);
  EXPECT_NEAR(p.z, 36271.5, 0.05);
  const double r = norm(p);
  EXPECT_NEAR(r, 402448.6, 0.05);
  EXPECT_NEAR(quorin_core::normalize_two_pi(std::atan2(p.y, p.x)) * quorin_core::RAD_TO_DEG, 223.3189, 5e-5);
  EXPECT_NEAR(std::asin(p.z / r) * quorin_core::RAD_TO_DEG, 5.1709, 5e-5);

  // On the ICRS axes, x is unchanged bit for bit and the norm is kept, so the two frames differ by
  // a rotation about x.
  const Vector3 q = *moon.geocentric_position_icrs(j2000);
  EXPECT_NEAR(q.x, -291608.4, 0.05);
  EXPECT_NEAR(q.y, -266716.9, 0.05);
  EXPECT_NEAR(q.z, -76102.1, 0.05);
  EXPECT_EQ(q.x, p.x);
  EXPECT_NEAR(norm(q), r, 1e-9);

  // The De405 fit moves the J2000 position by less than 0.1 km, but not by zero.
  const Vector3 de405 = *ElpMpp02Moon{ElpFit::De405}.geocentric_position(j2000);
  EXPECT_LT(norm({de405.x - p.x, de405.y - p.y, de405.z - p.z}), 0.1);
  EXPECT_GT(norm({de405.x - p.x, de405.y - p.y, de405.z - p.z}), 0.0);
}

TEST(ElpMoon, PositionsArePartsOfTheStates) {
  const ElpMpp02Moon moon{};
  for (const JulianDate& date :
       {JulianDate{quorin_core::J2000, 0.0}, JulianDate{2415020.5, 0.7}, JulianDate{2488069.5, -0.3}}) {
    // The dates are J2000 and two dates split with a nonzero day fraction on either side.
    const StateVector s = *moon.geocentric_state(date);
    EXPECT_EQ(s.position, *moon.geocentric_position(date));
    const StateVector e = *moon.geocentric_state_icrs(date);
    EXPECT_EQ(e.position, *moon.geocentric_position_icrs(date));
    EXPECT_EQ(e.position.x, s.position.x);
    EXPECT_EQ(e.velocity.x, s.velocity.x);
    EXPECT_NEAR(norm(e.position), norm(s.position), 1e-9);
    EXPECT_NEAR(norm(e.velocity), norm(s.velocity), 1e-9);
    // The day count is jd1 − J2000 first, then plus jd2. The bit-for-bit check of the velocity
    // holds only if the state used the same count.
    const auto full = ElpMpp02Moon::evaluate(ElpFit::Llr, (date.jd1 - quorin_core::J2000) + date.jd2);
    EXPECT_EQ(s.velocity, Vector3(full[3], full[4], full[5]));
  }
}

TEST(ElpMoon, SplitDatesWithTheSameDayCountAgree) {
  const ElpMpp02Moon moon{};
  // Both splits give the day count 0.5 exactly: (J2000 − J2000) + 0.5 and (2451545.5 − J2000) +
  // 0.0. So their states must match.
  EXPECT_EQ(*moon.geocentric_state({quorin_core::J2000, 0.5}), *moon.geocentric_state({2451545.5, 0.0}));
}

// The rates are the exact derivative of the series and of the ecliptic rotation. A five-point
// difference over ±0.04 day is good to about 1e-4 km/day even centuries from J2000 (where the
// unreduced mean longitude costs the positions their last bits); leaving out the rotation's own
// rate would cost about 1e-3 km/day there.
TEST(ElpMoon, VelocityIsTheDerivativeOfThePosition) {
  // With h = 0.02 day the stencil reaches ±0.04 day.
  constexpr double h = 0.02;
  // The test points are J2000, an arbitrary day, 3.3 centuries before and 7.9 centuries after. The
  // far ones are where the positions lose their last bits.
  for (double days :
       {0.0, 1234.567, -quorin_core::DAYS_PER_JULIAN_CENTURY * 3.3, quorin_core::DAYS_PER_JULIAN_CENTURY * 7.9}) {
    for (ElpFit fit : {ElpFit::Llr, ElpFit::De405}) {
      const auto s = ElpMpp02Moon::evaluate(fit, days);
      const Vector3 m2 = ElpMpp02Moon::evaluate_position(fit, days - 2 * h);
      const Vector3 m1 = ElpMpp02Moon::evaluate_position(fit, days - h);
      const Vector3 p1 = ElpMpp02Moon::evaluate_position(fit, days + h);
      const Vector3 p2 = ElpMpp02Moon::evaluate_position(fit, days + 2 * h);
      // This is the five-point stencil (f(−2h) − 8f(−h) + 8f(h) − f(2h))/(12h), accurate to order
      // h⁴. The pointer to member selects x, y or z.
      const auto diff = [&](double Vector3::* c) { return (m2.*c - 8 * (m1.*c) + 8 * (p1.*c) - p2.*c) / (12 * h); };
      // The tolerance is in kilometres per day. It is just above the 1e-4 the stencil reaches and
      // below the 1e-3 that leaving out the rotation's rate would cost.
      EXPECT_NEAR(s[3], diff(&Vector3::x), 3e-4) << days;
      EXPECT_NEAR(s[4], diff(&Vector3::y), 3e-4) << days;
      EXPECT_NEAR(s[5], diff(&Vector3::z), 3e-4) << days;
    }
  }
}

}  // namespace
}  // namespace quorin_ephemeris
