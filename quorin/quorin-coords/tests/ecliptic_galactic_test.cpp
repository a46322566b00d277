// Ecliptic and galactic frames, checked against the reference implementation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>

#include "coords_helpers.hpp"
#include "quorin_coords/frames/ecliptic.hpp"
#include "quorin_coords/frames/galactic.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

namespace qc = quorin_coords;
using quorin_core::DEG_TO_RAD;
using quorin_core::HALF_PI;
using quorin_core::PI;
using quorin_core::TWO_PI;
using quorin_time::TT;

namespace {

using coords_test::J2000_TT;
using coords_test::pc;

// Directions spread over the sphere, poles and the RA = 0 seam included.
std::vector<std::pair<double, double>> directions() {
  std::vector<std::pair<double, double>> out;
  // 11 declination rows (−85° to 85° in steps of 17°) times 16 RA columns (0° to 355.5° in steps
  // of 23.7°), giving 176 points before the three extras.
  for (double dec = -85.0; dec <= 85.0; dec += 17.0)
    for (double ra = 0.0; ra < 360.0; ra += 23.7) out.emplace_back(ra * DEG_TO_RAD, dec * DEG_TO_RAD);
  out.emplace_back(0.0, HALF_PI);
  out.emplace_back(1.0, -HALF_PI);
  // Just below 2π, to test wrapping at the RA seam.
  out.emplace_back(TWO_PI - 1e-12, 0.0);
  return out;
}

// TT dates across ±20 centuries, split both ways.
std::vector<TT> dates_within_twenty_centuries() {
  std::vector<TT> out;
  // About ±19.2 Julian centuries in 31 steps of 45678.9 days.
  for (double d = -700000.0; d <= 700000.0; d += 45678.9) out.emplace_back(quorin_core::J2000, d);
  out.emplace_back(2400000.5, 60000.25);
  // Here nearly the whole date sits in jd2.
  out.emplace_back(0.25, 2460310.5);
  return out;
}

}  // namespace

TEST(EclipticGalactic, ConstructionChecks) {
  auto e = qc::EclipticPosition::create(-0.1, 0.2, J2000_TT);
  ASSERT_TRUE(e);
  // A negative longitude wraps to 2π − 0.1; latitude is kept as given.
  EXPECT_EQ(e->lon(), TWO_PI - 0.1);
  EXPECT_EQ(e->lat(), 0.2);
  auto g = qc::GalacticPosition::create(-0.1, -0.2);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->l(), TWO_PI - 0.1);

  // Latitude 2 rad, NaN, infinity and just below −π/2 are all refused as core-calculation errors
  // by both frames.
  for (auto [lon, lat] : {std::pair{0.0, 2.0}, {NAN, 0.0}, {INFINITY, 0.0}, {0.0, NAN}, {0.0, -HALF_PI - 1e-9}}) {
    auto ee = qc::EclipticPosition::create(lon, lat, J2000_TT);
    ASSERT_FALSE(ee);
    EXPECT_EQ(ee.error().kind(), qc::CoordError::Kind::CoreCalculation);
    auto ge = qc::GalacticPosition::with_distance(lon, lat, pc(1));
    ASSERT_FALSE(ge);
    EXPECT_EQ(ge.error().kind(), qc::CoordError::Kind::CoreCalculation);
  }
  // The ecliptic latitude goes through the declination check, so its message speaks of Dec; 2 rad
  // shows as 114.59°.
  EXPECT_EQ(qc::EclipticPosition::create(0.0, 2.0, J2000_TT).error().display(),
            "Core astronomical calculation failed: Math error in validate_declination (OutOfRange): Dec 114.59° out of "
            "range [-90°, +90°]");
}

TEST(EclipticGalactic, TextForms) {
  EXPECT_EQ(qc::EclipticPosition::create(0, 0, J2000_TT)->display(),
            "Ecliptic(λ=0.000000°, β=0.000000°, epoch=J2000.0)");
  // 365.25 × 24.5 days after J2000 prints as J2024.5, and 2500 pc prints as 2.500 kpc.
  EXPECT_EQ(qc::EclipticPosition::with_distance(PI, -0.5, TT(quorin_core::J2000, 365.25 * 24.5), pc(2500))->display(),
            "Ecliptic(λ=180.000000°, β=-28.647890°, epoch=J2024.5, d=2.500 kpc)");
  EXPECT_EQ(qc::GalacticPosition::with_distance(0, 0, pc(1))->display(),
            "Galactic(l=0.000000°, b=0.000000°, d=1.000 pc)");
  EXPECT_EQ(qc::GalacticPosition::from_degrees(90, 45)->display(), "Galactic(l=90.000000°, b=45.000000°)");
}

TEST(Galactic, KnownDirections) {
  // l = b = 0 lands near RA 266.40°, Dec −28.94°.
  auto centre = qc::GalacticPosition::from_degrees(0, 0)->to_icrs(J2000_TT);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->ra() / DEG_TO_RAD, 266.40, 0.01);
  EXPECT_NEAR(centre->dec() / DEG_TO_RAD, -28.94, 0.01);
  // b = +90° lands near RA 192.8595°, Dec 27.1283°.
  auto pole = qc::GalacticPosition::create(0.0, HALF_PI)->to_icrs(J2000_TT);
  ASSERT_TRUE(pole);
  EXPECT_NEAR(pole->ra() / DEG_TO_RAD, 192.8595, 1e-4);
  EXPECT_NEAR(pole->dec() / DEG_TO_RAD, 27.1283, 1e-4);

  // Longitude π on the plane lies half a circle from l = b = 0.
  EXPECT_DOUBLE_EQ(qc::GalacticPosition::create(PI, 0)->angular_distance_from_gc(), PI);
  EXPECT_DOUBLE_EQ(qc::GalacticPosition::create(0, HALF_PI)->angular_distance_from_gc(), HALF_PI);
  EXPECT_DOUBLE_EQ(qc::GalacticPosition::create(1, 0)->angular_separation(*qc::GalacticPosition::create(1.5, 0)), 0.5);
}

// The frame rotation is fixed, so both ways agree with the reference to rounding.
TEST(Galactic, MatchesReferenceBothWays) {
  for (auto [ra, dec] : directions()) {
    SCOPED_TRACE(testing::Message() << "ra " << ra << " dec " << dec);
    auto icrs = qc::ICRSPosition::with_distance(ra, dec, pc(3.5));
    ASSERT_TRUE(icrs);
    auto gal = icrs->to_galactic();
    ASSERT_TRUE(gal);
    double l, b;
    // eraIcrs2g ignores distance, so only directions are compared; the distance is checked to be
    // carried over unchanged.
    eraIcrs2g(icrs->ra(), icrs->dec(), &l, &b);
    EXPECT_LT(qc::spherical_separation(gal->l(), gal->b(), l, b), 1e-15);
    EXPECT_GE(gal->l(), 0.0);
    EXPECT_LT(gal->l(), TWO_PI);
    EXPECT_EQ(gal->distance(), icrs->distance());

    // The same grid read as galactic coordinates, back to ICRS.
    auto g = qc::GalacticPosition::create(ra, dec);
    auto back = g->to_icrs(J2000_TT);
    ASSERT_TRUE(back);
    double r, d;
    eraG2icrs(ra, dec, &r, &d);
    EXPECT_LT(qc::spherical_separation(back->ra(), back->dec(), r, d), 1e-15);
    // A galactic position made without distance gives an ICRS position without one.
    EXPECT_FALSE(back->distance());
    EXPECT_LT(g->to_icrs(J2000_TT)->to_galactic()->angular_separation(*g), 4e-15);
  }
}

TEST(Ecliptic, MeanObliquity) {
  // At t = 0 the IAU 2006 mean obliquity is exactly its constant term of 84381.406″.
  EXPECT_EQ(qc::mean_obliquity_iau2006(0.0), 84381.406 * quorin_core::ARCSEC_TO_RAD);
  EXPECT_NEAR(qc::mean_obliquity_iau2006(0.0), 0.4090926006005829, 1e-16);
  for (const TT& t : dates_within_twenty_centuries()) {
    // jd1 − J2000 is taken before adding jd2, which keeps precision for both kinds of split.
    double centuries = (t.jd1() - quorin_core::J2000 + t.jd2()) / quorin_core::DAYS_PER_JULIAN_CENTURY;
    EXPECT_NEAR(qc::mean_obliquity_iau2006(centuries), eraObl06(t.jd1(), t.jd2()), 2e-16);
  }
}

// The matrix and conversions against the reference over ±20 centuries.
TEST(Ecliptic, MatchesReferenceOverDates) {
  const auto dirs = directions();
  for (const TT& t : dates_within_twenty_centuries()) {
    SCOPED_TRACE(testing::Message() << "TT " << t.jd1() << " + " << t.jd2());
    auto m = qc::ecm06_matrix(t);
    ASSERT_TRUE(m);
    double rm[3][3];
    eraEcm06(t.jd1(), t.jd2(), rm);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m->m[i][j], rm[i][j], 2e-15) << i << j;

    // Every seventh direction keeps the count low over the many dates.
    for (std::size_t k = 0; k < dirs.size(); k += 7) {
      auto [ra, dec] = dirs[k];
      auto icrs = qc::ICRSPosition::create(ra, dec);
      auto ecl = icrs->to_ecliptic(t);
      ASSERT_TRUE(ecl);
      EXPECT_EQ(ecl->epoch(), t);
      double el, eb;
      eraEqec06(t.jd1(), t.jd2(), ra, dec, &el, &eb);
      EXPECT_LT(qc::spherical_separation(ecl->lon(), ecl->lat(), el, eb), 3e-15);

      double r, d;
      eraEceq06(t.jd1(), t.jd2(), ra, dec, &r, &d);
      // The (ra, dec) pair is read as ecliptic (lon, lat) with a J2000 epoch; to_icrs still uses
      // t, matching eraEceq06 at t.
      auto back = qc::EclipticPosition::create(ra, dec, J2000_TT)->to_icrs(t);
      ASSERT_TRUE(back);
      EXPECT_LT(qc::spherical_separation(back->ra(), back->dec(), r, d), 3e-15);
    }
  }
}

TEST(Ecliptic, RoundTripUsesTheDateOfTheCall) {
  const TT date(quorin_core::J2000, 9000.5);
  auto icrs = qc::ICRSPosition::with_distance(1.2, -0.3, pc(42));
  auto ecl = icrs->to_ecliptic(date);
  ASSERT_TRUE(ecl);
  auto back = ecl->to_icrs(date);
  ASSERT_TRUE(back);
  EXPECT_LT(back->angular_separation(*icrs), 1e-15);
  EXPECT_EQ(back->distance(), icrs->distance());
  // The stored epoch is not used: a different date gives a different direction.
  auto other = ecl->to_icrs(J2000_TT);
  ASSERT_TRUE(other);
  EXPECT_GT(other->angular_separation(*icrs), 1e-4);
  // Angular separation ignores the epoch, so equal angles at different epochs give 0.
  EXPECT_DOUBLE_EQ(ecl->angular_separation(*qc::EclipticPosition::create(ecl->lon(), ecl->lat(), J2000_TT)), 0.0);
}

TEST(Ecliptic, TrueObliquity) {
  for (const TT& t : dates_within_twenty_centuries()) {
    auto e = qc::EclipticPosition::create(0, 0, t)->true_obliquity();
    ASSERT_TRUE(e);
    double dpsi, deps;
    eraNut06a(t.jd1(), t.jd2(), &dpsi, &deps);
    // True obliquity is the IAU 2006 mean obliquity plus the nutation in obliquity Δε.
    EXPECT_NEAR(*e, eraObl06(t.jd1(), t.jd2()) + deps, 1e-15);
  }
  // 21 centuries from J2000 fails inside the nutation step, and the message shows the centuries to
  // one decimal.
  auto far = qc::EclipticPosition::create(0, 0, TT(quorin_core::J2000 + 21 * quorin_core::DAYS_PER_JULIAN_CENTURY, 0.0))
                 ->true_obliquity();
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().display(),
            "Core astronomical calculation failed: Nutation calculation failed: Invalid epoch: Epoch too far from "
            "J2000.0 for nutation model: 21.0 centuries");
}
