// Error texts, distances and ICRS positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coords_helpers.hpp"
#include "quorin_coords/distance.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::ARCSEC_TO_RAD;

namespace qc = quorin_coords;
using quorin_core::PI;
using quorin_core::TWO_PI;
using quorin_core::Vector3;

namespace {

using coords_test::pc;

}  // namespace

TEST(CoordError, TextForms) {
  // Each CoordError factory puts a fixed prefix in display(), and a nested time or core error adds
  // its own display text after a colon, so changing either prefix breaks these exact-string
  // checks.
  EXPECT_EQ(qc::CoordError::external_library("TAI to UTC", "x").display(), "External error: TAI to UTC: x");
  EXPECT_EQ(qc::CoordError::observer_required().display(), "Observer location required for topocentric coordinates");
  EXPECT_EQ(qc::CoordError::unsupported_operation("x").display(), "Coordinate operation not supported: x");
  EXPECT_EQ(qc::CoordError::epoch_conversion(quorin_time::TimeError::parse("bad")).display(),
            "Epoch conversion failed: Parse error: bad");
  // An AstroError converts implicitly to a CoordError, which keeps the inner message behind its
  // own prefix and reports the kind CoreCalculation.
  qc::CoordError core = quorin_core::AstroError::calculation_error("ctx", "msg");
  EXPECT_EQ(core.kind(), qc::CoordError::Kind::CoreCalculation);
  EXPECT_EQ(core.display(), "Core astronomical calculation failed: Calculation error in ctx: msg");
}

TEST(Distance, ConstructorsAndChecks) {
  // Distance constructors return an expected-like result: zero, infinity, negatives and NaN give
  // an error, while the smallest positive subnormal is accepted, so the check is strictly greater
  // than zero and finite, with no lower bound.
  EXPECT_EQ(qc::Distance::from_parsecs(0).error().display(),
            "Invalid distance: Distance must be positive and finite, got 0");
  EXPECT_EQ(qc::Distance::from_parsecs(INFINITY).error().display(),
            "Invalid distance: Distance must be positive and finite, got inf");
  EXPECT_EQ(qc::Distance::from_parsecs(-1).error().display(),
            "Invalid distance: Distance must be positive and finite, got -1");
  EXPECT_FALSE(qc::Distance::from_parsecs(NAN));
  EXPECT_TRUE(qc::Distance::from_parsecs(std::numeric_limits<double>::denorm_min()));

  EXPECT_EQ(qc::Distance::from_parallax_arcsec(0).error().display(),
            "Invalid distance: Parallax must be positive and finite, got 0 arcsec");
  // Parallax in arcseconds converts as 1/p, so 0.5 arcsec gives exactly 2 pc; milliarcseconds are
  // divided by 1000 first, so 10 mas gives 100 pc.
  EXPECT_EQ(qc::Distance::from_parallax_arcsec(0.5)->parsecs(), 2.0);
  EXPECT_EQ(qc::Distance::from_parallax_milliarcsec(10)->parsecs(), 100.0);
  // The angle form takes radians, so one arcsecond expressed in radians gives 1 pc up to rounding.
  EXPECT_NEAR(qc::Distance::from_parallax_angle(quorin_core::ARCSEC_TO_RAD)->parsecs(), 1.0, 1e-12);
  // The reciprocal of a subnormal parallax overflows.
  EXPECT_EQ(qc::Distance::from_parallax_arcsec(1e-310).error().display(),
            "Invalid distance: Distance must be positive and finite, got inf");

  // The exact equality shows that from_au multiplies by ARCSEC_TO_RAD rather than dividing by
  // AU_PER_PARSEC; the two differ in the last bits.
  EXPECT_EQ(qc::Distance::from_au(qc::AU_PER_PARSEC)->parsecs(), qc::AU_PER_PARSEC * ARCSEC_TO_RAD);
  // Exact equality pins the kilometre and light-year conversions to these literal multipliers, so
  // a change of constant fails here.
  EXPECT_EQ(qc::Distance::from_kilometers(1e14)->parsecs(), 1e14 * 3.24077929e-14);
  EXPECT_EQ(qc::Distance::from_light_years(1)->parsecs(), 0.3066013937);
  // A modulus of 0 maps to 10 pc and back to 0; results that overflow to infinity or underflow to
  // zero are rejected by the same positive-and-finite check as the plain constructor.
  EXPECT_EQ(qc::Distance::from_distance_modulus(0)->parsecs(), 10.0);
  EXPECT_EQ(pc(10).distance_modulus(), 0.0);
  EXPECT_FALSE(qc::Distance::from_distance_modulus(NAN));
  EXPECT_FALSE(qc::Distance::from_distance_modulus(1e6));   // overflows
  EXPECT_FALSE(qc::Distance::from_distance_modulus(-2000));  // underflows to 0
}

TEST(Distance, Arithmetic) {
  // Each operator runs the constructor check on its result, so a zero or negative difference and
  // division by zero (3/0 gives inf) come back as errors quoting the bad value.
  EXPECT_EQ((pc(1) + pc(2))->parsecs(), 3.0);
  EXPECT_EQ((pc(3) - pc(1))->parsecs(), 2.0);
  EXPECT_EQ((pc(3) - pc(3)).error().display(), "Invalid distance: Distance must be positive and finite, got 0");
  EXPECT_EQ((pc(1) - pc(3)).error().display(), "Invalid distance: Distance must be positive and finite, got -2");
  EXPECT_EQ((pc(3) * 2.0)->parsecs(), 6.0);
  EXPECT_FALSE(pc(3) * -1.0);
  EXPECT_EQ((pc(3) / 2.0)->parsecs(), 1.5);
  EXPECT_EQ((pc(3) / 0.0).error().display(), "Invalid distance: Distance must be positive and finite, got inf");
}

TEST(Distance, TextForm) {
  // display picks the unit by size and prints three decimals: 0.0005 pc shows as 103.132 AU, 1000
  // pc switches to kpc, and 2.5e6 pc to Mpc; 999.9996 prints as 1000.000 pc because the unit is
  // chosen from the unrounded value.
  const std::pair<double, const char*> cases[] = {
      {0.0005, "103.132 AU"}, {0.001, "0.001 pc"},     {999.9996, "1000.000 pc"},
      {1000, "1.000 kpc"},    {999999, "999.999 kpc"}, {2500000, "2.500 Mpc"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(pc(v).display(), text) << v;
}

TEST(ICRSPosition, ConstructionChecks) {
  // create wraps RA into [0, 2π): −0.5 becomes 2π − 0.5 and 7.0 becomes 7.0 − 2π. Declination is
  // range-checked, not wrapped: 1.6 rad (91.67°) fails as a CoreCalculation error, while exactly
  // π/2 passes.
  EXPECT_EQ(qc::ICRSPosition::create(-0.5, 0)->ra(), TWO_PI - 0.5);
  EXPECT_EQ(qc::ICRSPosition::create(7.0, 0)->ra(), 7.0 - TWO_PI);
  auto high = qc::ICRSPosition::create(0, 1.6);
  ASSERT_FALSE(high);
  EXPECT_EQ(high.error().kind(), qc::CoordError::Kind::CoreCalculation);
  EXPECT_EQ(high.error().display(),
            "Core astronomical calculation failed: Math error in validate_declination (OutOfRange): Dec 91.67° out of "
            "range [-90°, +90°]");
  EXPECT_EQ(qc::ICRSPosition::create(NAN, 0).error().kind(), qc::CoordError::Kind::CoreCalculation);
  EXPECT_TRUE(qc::ICRSPosition::create(0, quorin_core::HALF_PI));

  // Hours convert at 15° per hour, so 6 h gives 90° in radians.
  auto h = qc::ICRSPosition::from_hours_degrees(6, -30);
  EXPECT_EQ(h->ra(), 6 * 15.0 * quorin_core::DEG_TO_RAD);
  EXPECT_EQ(h->dec(), -30 * quorin_core::DEG_TO_RAD);
  auto d = qc::ICRSPosition::from_degrees_with_distance(90, 10, pc(5));
  EXPECT_EQ(d->distance(), pc(5));
  // Positions built without a distance report an empty distance().
  EXPECT_FALSE(qc::ICRSPosition::from_degrees(0, 0)->distance());
}

TEST(ICRSPosition, Vectors) {
  // from_unit_vector normalizes its input, so (0, 0, 2) is accepted as the north pole with RA 0;
  // only a zero vector or NaN component fails. RA is wrapped, so (0, −1, 0) gives 3π/2.
  EXPECT_EQ(qc::ICRSPosition::from_unit_vector({0, 0, 0}).error().display(), "Invalid coordinate: Zero vector");
  auto pole = qc::ICRSPosition::from_unit_vector({0, 0, 2});
  EXPECT_EQ(pole->ra(), 0.0);
  EXPECT_EQ(pole->dec(), quorin_core::HALF_PI);
  EXPECT_EQ(qc::ICRSPosition::from_unit_vector({0, -1, 0})->ra(), 1.5 * PI);
  EXPECT_FALSE(qc::ICRSPosition::from_unit_vector({NAN, 0, 0}));

  // Position vectors are in AU: a length of AU_PER_PARSEC along x gives 1 pc at RA 0, Dec 0.
  auto p = qc::ICRSPosition::from_position_vector({qc::AU_PER_PARSEC, 0, 0});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->ra(), 0.0);
  EXPECT_EQ(p->dec(), 0.0);
  EXPECT_NEAR(p->distance()->parsecs(), 1.0, 1e-14);  // the two constants are reciprocal to 15 digits
  EXPECT_EQ(qc::ICRSPosition::from_position_vector({0, 0, 0}).error().display(),
            "Invalid coordinate: Zero position vector");

  // position_vector needs a distance and returns AU components, so 1 pc toward RA 0, Dec 0 gives
  // exactly (AU_PER_PARSEC, 0, 0).
  EXPECT_EQ(qc::ICRSPosition::create(0, 0)->position_vector().error().display(),
            "Invalid coordinate: Distance required for position vector");
  EXPECT_EQ(*qc::ICRSPosition::with_distance(0, 0, pc(1))->position_vector(), Vector3(qc::AU_PER_PARSEC, 0, 0));

  // Round trip through a position vector.
  auto q = *qc::ICRSPosition::from_degrees_with_distance(123.4, -56.7, pc(42));
  auto back = *qc::ICRSPosition::from_position_vector(*q.position_vector());
  EXPECT_NEAR(back.ra(), q.ra(), 1e-14);
  EXPECT_NEAR(back.dec(), q.dec(), 1e-14);
  EXPECT_NEAR(back.distance()->parsecs(), 42.0, 1e-12);
}

TEST(ICRSPosition, SeparationAndText) {
  auto a = *qc::ICRSPosition::from_degrees(10, 20);
  // Separation of a point from itself is exactly zero. The antipode (RA + 180°, Dec negated) gives
  // π, and a 0.001° step is resolved to 1e-17 rad, so the formula stays accurate at both small and
  // large angles.
  EXPECT_EQ(a.angular_separation(a), 0.0);
  EXPECT_NEAR(a.angular_separation(*qc::ICRSPosition::from_degrees(190, -20)), PI, 1e-15);
  EXPECT_NEAR(a.angular_separation(*qc::ICRSPosition::from_degrees(10, 20.001)), 0.001 * quorin_core::DEG_TO_RAD,
              1e-17);

  // display prints degrees with six decimals and adds d= only when a distance is set.
  EXPECT_EQ(qc::ICRSPosition::create(PI / 2, 0)->display(), "ICRS(RA=90.000000°, Dec=0.000000°)");
  EXPECT_EQ(qc::ICRSPosition::with_distance(PI / 2, 0, pc(1))->display(),
            "ICRS(RA=90.000000°, Dec=0.000000°, d=1.000 pc)");
}
