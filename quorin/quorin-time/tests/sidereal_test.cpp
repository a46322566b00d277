/*
 * Tests cover the sidereal layer. A SiderealAngle holds hours reduced to [0, 24) and may also keep
 * radians that are not reduced. The Earth rotation angle, GMST and GAST are built from a UT1 and a
 * TT date. The local forms add the longitude of a Location. An ObservatoryContext bundles UT1, TT
 * and a location. GMST range-checks UT1, while GAST and the equation-of-equinoxes conversions
 * apply the nutation epoch guard to TT. A sweep over 1800–2200 compares the rotation angle, GMST,
 * GAST and the equation of the equinoxes with ERFA's eraEra00, eraGmst06, eraGst06a, eraNut06a and
 * eraObl06.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>

#include "base/float_text.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/sidereal.hpp"

namespace qt = quorin_time;
namespace qc = quorin_core;

namespace {

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::PI;
const qt::UT1 UT1_J2000(2451545.0, 0.0);
const qt::TT TT_J2000(2451545.0, 0.0);

// Dereferences the expected result directly, so a call with coordinates that Location rejects
// would be undefined rather than a test failure.
qc::Location place(double lat, double lon, double h) { return *qc::Location::from_degrees(lat, lon, h); }

// Hours wrap into [0, 24), so −1 h becomes 23 h. From degrees, 370° reduces to 10°, which is 10/15
// = 0.666667 h. 2π radians gives 0 h and −π/2 gives 18 h. The plain constructors leave
// exact_radians empty.
TEST(SiderealAngle, Constructors) {
  EXPECT_EQ(qt::SiderealAngle::from_hours(-1.0).hours, 23.0);
  EXPECT_FALSE(qt::SiderealAngle::from_hours(-1.0).exact_radians);
  EXPECT_EQ(qt::SiderealAngle::from_degrees(370.0).display(), "0.666667h");
  EXPECT_EQ(qt::SiderealAngle::from_radians(2 * PI).hours, 0.0);
  EXPECT_EQ(qt::SiderealAngle::from_radians(-PI / 2).hours, 18.0);

  // The exact constructor keeps 7.0 unreduced and radians() returns it, while hours is still
  // reduced: 7·12/π ≈ 26.738 h minus 24 gives 2.738030 h.
  auto exact = qt::SiderealAngle::from_radians_exact(7.0);
  EXPECT_EQ(exact.exact_radians, 7.0);
  EXPECT_EQ(exact.radians(), 7.0);
  EXPECT_NEAR(exact.hours, 7.0 * 12.0 / PI - 24.0, 1e-14);
  EXPECT_EQ(exact.display(), "2.738030h");
  // Without the exact value the radians come from the hours.
  EXPECT_EQ(qt::SiderealAngle::from_hours(6.0).radians(), 6.0 * PI / 12.0);
  // The typed wrappers reduce the same way (−15° is −1 h, which wraps to 23 h), and their display
  // puts the type name before the angle's text.
  EXPECT_EQ(qt::GAST::from_degrees(-15.0).angle.hours, 23.0);
  EXPECT_EQ(qt::GMST::from_radians(PI).display(), "GMST 12.000000h");
}

// The angle depends on the sum of the two parts, so either order of a single-part date gives the
// same bits. The 2451544.5 + 0.5 split may round differently and is only compared to 1e-15. A NaN
// date gives NaN, not an error.
TEST(EarthRotationAngle, J2000AndItsSplits) {
  EXPECT_EQ(*qt::earth_rotation_angle({2451545.0, 0.0}), 4.894961212823756);
  EXPECT_EQ(*qt::earth_rotation_angle({0.0, 2451545.0}), 4.894961212823756);
  EXPECT_NEAR(*qt::earth_rotation_angle({2451544.5, 0.5}), 4.894961212823756, 1e-15);
  EXPECT_TRUE(std::isnan(*qt::earth_rotation_angle({NAN, 0.0})));
}

TEST(Gmst, J2000AndTheUt1Range) {
  auto g = qt::GMST::j2000();
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->angle.radians(), 4.8949612831508, 1e-13);
  EXPECT_NEAR(g->angle.hours, 18.697374827, 5e-10);
  // GMST keeps its computed radians as exact_radians, so radians() returns them rather than a
  // value recomputed from the hours.
  EXPECT_EQ(g->angle.exact_radians, g->angle.radians());
  // The difference from the rotation angle is the constant term, 0.014506″.
  EXPECT_NEAR(g->angle.radians() - 4.894961212823756, 0.014506 * qc::ARCSEC_TO_RAD, 1e-15);

  // A UT1 of 1e13 days fails as a CalculationError quoting its distance from J2000 (1e13 − 2451545
  // = 9999997548455 days). Huge values are printed in short form, and NaN and −∞ are rejected as
  // well.
  auto big = qt::GMST::from_ut1_and_tt(qt::UT1(1e13, 0.0), TT_J2000);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().display(), "Calculation error: Time value out of valid range: 9999997548455 days from J2000");
  EXPECT_EQ(qt::GMST::from_ut1_and_tt(qt::UT1(-1e300, 0.0), TT_J2000).error().display(),
            "Calculation error: Time value out of valid range: -1e300 days from J2000");
  auto nan = qt::GMST::from_ut1_and_tt(qt::UT1(2451545.0, NAN), TT_J2000);
  ASSERT_FALSE(nan);
  EXPECT_EQ(nan.error().display(), "Calculation error: Time value out of valid range: NaN days from J2000");
  auto inf = qt::GMST::from_ut1_and_tt(qt::UT1(-INFINITY, 0.0), TT_J2000);
  EXPECT_FALSE(inf);
}

TEST(Gast, NutationGuardAndJ2000) {
  // TT 21 centuries from J2000 is past the nutation limit, so GAST fails with InvalidEpoch, and
  // the message shows one decimal.
  auto far = qt::GAST::from_ut1_and_tt(UT1_J2000, qt::TT(2451545.0 + 21 * DAYS_PER_JULIAN_CENTURY, 0.0));
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().display(), "Invalid epoch: Epoch too far from J2000.0 for nutation model: 21.0 centuries");
  // The guard is on TT only: a UT1 date far away is just another rotation angle.
  EXPECT_TRUE(qt::GAST::from_ut1_and_tt(qt::UT1(2451545.0 + 40 * DAYS_PER_JULIAN_CENTURY, 0.0), TT_J2000));

  auto g = qt::GAST::j2000();
  ASSERT_TRUE(g);
  // At J2000 the result agrees with eraGst06a to 1e-15, and display is "GAST " plus the
  // SiderealAngle text of the reference angle.
  double ref = eraGst06a(2451545.0, 0.0, 2451545.0, 0.0);
  EXPECT_NEAR(g->angle.radians(), ref, 1e-15);
  EXPECT_EQ(g->display(), "GAST " + qt::SiderealAngle::from_radians(ref).display());
}

TEST(LocalSiderealTime, FromModelsAndConversions) {
  const auto loc = place(51.477928, -0.001475, 46.0);
  const qt::UT1 ut1(2460000.5, 0.3125);
  // TT is UT1 plus 69.2 s, given as a day fraction on the second part.
  const qt::TT tt(2460000.5, 0.3125 + 69.2 / 86400.0);

  auto gmst = *qt::GMST::from_ut1_and_tt(ut1, tt);
  auto lmst = *qt::LMST::from_ut1_tt_and_location(ut1, tt, loc);
  // LMST and LAST keep exact radians equal to normalize_two_pi(GMST or GAST radians + longitude).
  // Building LAST from LMST plus the equation of the equinoxes gives an identical value.
  EXPECT_EQ(lmst.angle.exact_radians, qc::normalize_two_pi(gmst.angle.radians() + loc.longitude()));
  EXPECT_EQ(lmst.location, loc);
  auto gast = *qt::GAST::from_ut1_and_tt(ut1, tt);
  auto last = *qt::LAST::from_ut1_tt_and_location(ut1, tt, loc);
  EXPECT_EQ(last.angle.exact_radians, qc::normalize_two_pi(gast.angle.radians() + loc.longitude()));
  EXPECT_EQ(*qt::LAST::from_lmst_and_equation_of_equinoxes(ut1, tt, loc), last);

  // Conversions drop the exact radians and work in hours.
  auto converted = gast.to_last(loc);
  EXPECT_FALSE(converted.angle.exact_radians);
  EXPECT_NEAR(converted.angle.hours, last.angle.hours, 1e-13);
  EXPECT_NEAR(converted.to_gast().angle.hours, gast.angle.hours, 1e-13);
  EXPECT_EQ(qt::GAST(converted), converted.to_gast());
  EXPECT_NEAR(gmst.to_lmst(loc).to_gmst().angle.hours, gmst.angle.hours, 1e-13);
  EXPECT_EQ(qt::GMST(lmst), lmst.to_gmst());

  // Removing Δψ·cos εA leaves only the complementary terms (a few milliarcseconds).
  auto via_ee = last.to_gmst(tt);
  ASSERT_TRUE(via_ee);
  // The tolerance is 0.005″ expressed in hours (÷15 to seconds of time, ÷3600 to hours).
  EXPECT_NEAR(via_ee->angle.hours, gmst.angle.hours, 0.005 / 15.0 / 3600.0);
  // The result must differ from GMST by more than 1e-12 h, which confirms that the complementary
  // terms are left in.
  EXPECT_GT(std::fabs(via_ee->angle.hours - gmst.angle.hours), 1e-12);
  auto lm = last.to_lmst(tt);
  ASSERT_TRUE(lm);
  EXPECT_NEAR(lm->angle.hours, lmst.angle.hours, 0.005 / 15.0 / 3600.0);
  EXPECT_EQ(lm->location, loc);

  // LAST→GMST and LAST→LMST need nutation at TT, so they inherit the 20-century guard and fail
  // with InvalidEpoch.
  const qt::TT far(2451545.0 + 21 * DAYS_PER_JULIAN_CENTURY, 0.0);
  EXPECT_EQ(last.to_gmst(far).error().kind(), qt::TimeError::Kind::InvalidEpoch);
  EXPECT_EQ(last.to_lmst(far).error().kind(), qt::TimeError::Kind::InvalidEpoch);
}

TEST(LocalSiderealTime, ConversionRulesAndText) {
  // A longitude of −π/2 is −6 h. GAST 3 h becomes LAST −3 h, which wraps to 21 h. Exact radians on
  // the input are dropped, and LMST 1 h maps back to GMST 7 h.
  const auto west = *qc::Location::create(0.0, -PI / 2, 0.0);
  auto last = qt::GAST::from_hours(3.0).to_last(west);
  EXPECT_EQ(last.angle.hours, 21.0);
  auto exact = qt::GAST(qt::SiderealAngle::from_radians_exact(3.0 * PI / 12.0)).to_last(west);
  EXPECT_FALSE(exact.angle.exact_radians);
  EXPECT_EQ(exact.angle.hours, 21.0);
  EXPECT_EQ(qt::LMST::from_hours(1.0, west).to_gmst().angle.hours, 7.0);

  const auto greenwich = place(51.477928, 0.0, 46.0);
  // The text shows hours to six decimals and latitude and longitude to four decimals with a degree
  // sign. −30° is −2 h, which wraps to 22 h.
  EXPECT_EQ(qt::LAST::from_hours(6.123456, greenwich).display(), "LAST 6.123456h at (51.4779°, 0.0000°)");
  EXPECT_EQ(qt::LMST::from_degrees(-30.0, place(-24.6275, -70.4044, 2635)).display(),
            "LMST 22.000000h at (-24.6275°, -70.4044°)");
}

TEST(ObservatoryContext, TimesHourAngleAndText) {
  // "keck" and "mauna_kea" name one location. The lookup is case-sensitive, so "Keck" fails as a
  // CalculationError naming the unknown observatory.
  const auto keck = *qt::ObservatoryContext::observatory_location("keck");
  EXPECT_EQ(*qt::ObservatoryContext::observatory_location("mauna_kea"), keck);
  EXPECT_EQ(keck, place(19.8283, -155.4783, 4145));
  EXPECT_EQ(*qt::ObservatoryContext::observatory_location("greenwich"), qc::Location::greenwich());
  EXPECT_TRUE(qt::ObservatoryContext::observatory_location("vlt"));
  EXPECT_TRUE(qt::ObservatoryContext::observatory_location("palomar"));
  auto bad = qt::ObservatoryContext::observatory_location("Keck");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "Calculation error: Unknown observatory: Keck");

  // A UT1 chosen so that the local apparent time at Greenwich is close to 1 h.
  const qt::UT1 ut1(2451545.0, 0.26188);
  const qt::TT tt(2451545.0, 0.26188 + 64.0 / 86400.0);
  const auto g = qc::Location::greenwich();
  // all_sidereal_times must equal the separate gmst() and last() calls on the same context.
  const qt::ObservatoryContext ctx(ut1, tt, g);
  auto all = ctx.all_sidereal_times();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->gmst, *ctx.gmst());
  EXPECT_EQ(all->last, *ctx.last());
  EXPECT_NEAR(all->last.angle.hours, 1.0, 0.01);
  // The hour angle is LAST hours minus the target's hours with no reduction: about 1 − 23 = −22.
  auto ha = ctx.hour_angle_to_target(23.0);
  ASSERT_TRUE(ha);
  EXPECT_EQ(*ha, all->last.angle.hours - 23.0);  // not reduced
  EXPECT_NEAR(*ha, -22.0, 0.01);
  // info gives latitude and longitude to four decimals and height in metres, then the UT1 and TT
  // sums through base::display_f64. display returns the same text.
  EXPECT_EQ(ctx.info(), "Observatory at (0.0000°, 0.0000°, 0m) - UT1: 2451545.26188, TT: " +
                            base::display_f64(tt.jd1() + tt.jd2()));
  EXPECT_EQ(ctx.display(), ctx.info());

  const qt::UT1 vlt_ut1(2451545.0, 0.0);
  const qt::TT vlt_tt(2451545.0, 0.0);
  const auto vlt = *qt::ObservatoryContext::observatory_location("vlt");
  // A whole-number date prints with no decimals, as "2451545".
  EXPECT_EQ(qt::ObservatoryContext(vlt_ut1, vlt_tt, vlt).info(),
            "Observatory at (-24.6275°, -70.4044°, 2635m) - UT1: 2451545, TT: 2451545");

  // The first failure wins: GMST's before GAST's.
  const qt::TT far(2451545.0 + 21 * DAYS_PER_JULIAN_CENTURY, 0.0);
  EXPECT_EQ(qt::ObservatoryContext(ut1, far, g).all_sidereal_times().error().kind(), qt::TimeError::Kind::InvalidEpoch);
  EXPECT_EQ(qt::ObservatoryContext(ut1, far, g).hour_angle_to_target(1.0).error().kind(),
            qt::TimeError::Kind::InvalidEpoch);
  // With UT1 out of range as well, the error is the CalculationError from GMST, not the
  // InvalidEpoch from GAST.
  const qt::UT1 huge(1e13, 0.0);
  EXPECT_EQ(qt::ObservatoryContext(huge, far, g).all_sidereal_times().error().kind(),
            qt::TimeError::Kind::CalculationError);
}

// UT1 dates 1800–2200 with TT a little later, in both usual splits.
struct Dates {
  qt::UT1 ut1;
  qt::TT tt;
};

// Dates run from 2378496.5 to 2524593.5 in steps of 1000.37 days, 147 in all.
std::vector<Dates> sweep_1800_2200() {
  std::vector<Dates> out;
  int i = 0;
  for (double jd = 2378496.5; jd <= 2524593.5; jd += 1000.37, ++i) {
    // (i % 7) × 20 − 10 seconds gives TT − UT1 from −10 s to 110 s; for example, i = 3 gives 50 s.
    const double dt = (i % 7 * 20.0 - 10.0) / 86400.0;  // TT − UT1 from −10 s to 110 s
    // Even steps split the date into whole day plus fraction. Odd steps use 2400000.5 as the first
    // part, so both splits are covered.
    if (i % 2 == 0) {
      const double whole = std::floor(jd);
      out.push_back({qt::UT1(whole, jd - whole), qt::TT(whole, jd - whole + dt)});
    } else {
      out.push_back({qt::UT1(2400000.5, jd - 2400000.5), qt::TT(2400000.5, jd - 2400000.5 + dt)});
    }
  }
  return out;
}

// The rotation angle, GMST and GAST are built as the reference builds them and agree to the last
// bit (the nutation differs from the reference's by about 3e-20 rad, far below the last place of
// GAST); the tolerance is one unit in the last place of an angle near 2π. The equation of the
// equinoxes is read back through hours, which costs a few units of 1e-16.
TEST(SiderealOracle, MatchesErfaFrom1800To2200) {
  for (const auto& d : sweep_1800_2200()) {
    const double u1 = d.ut1.jd1(), u2 = d.ut1.jd2(), t1 = d.tt.jd1(), t2 = d.tt.jd2();
    EXPECT_NEAR(*qt::earth_rotation_angle(d.ut1.julian_date()), eraEra00(u1, u2), 1e-15) << u1 << " + " << u2;

    auto gmst = qt::GMST::from_ut1_and_tt(d.ut1, d.tt);
    ASSERT_TRUE(gmst);
    EXPECT_NEAR(gmst->angle.radians(), eraGmst06(u1, u2, t1, t2), 1e-15) << u1 << " + " << u2;

    auto gast = qt::GAST::from_ut1_and_tt(d.ut1, d.tt);
    ASSERT_TRUE(gast);
    EXPECT_NEAR(gast->angle.radians(), eraGst06a(u1, u2, t1, t2), 1e-15) << u1 << " + " << u2;
    // The stored hours must match the radians × 12/π, which checks the two representations against
    // each other.
    EXPECT_NEAR(gast->angle.hours, gast->angle.radians() * 12.0 / PI, 1e-13);

    // Equation of the equinoxes, seen through LAST → LMST at longitude 0: Δψ·cos εA.
    double dpsi, deps;
    eraNut06a(t1, t2, &dpsi, &deps);
    const double ee = dpsi * std::cos(eraObl06(t1, t2));
    // LAST 12 h at longitude 0 converted to LMST subtracts the equation of the equinoxes, so 12 −
    // LMST hours, turned back to radians, must equal Δψ·cos εA from ERFA.
    const auto last = qt::LAST::from_hours(12.0, qc::Location::greenwich());
    auto lmst = last.to_lmst(d.tt);
    ASSERT_TRUE(lmst);
    EXPECT_NEAR((12.0 - lmst->angle.hours) * PI / 12.0, ee, 1e-15) << t1 << " + " << t2;
  }
}

}  // namespace
