/*
 * Tests the basic building blocks against exact expectations and against ERFA. Vector3 indexing
 * and spherical conversion, RotationMatrix3 elementary rotations, products, spherical transforms,
 * validity checks and printing are covered. So are the angle validators, the display and debug
 * forms of AstroError, and the ULP-based float checks with their abort messages. Location
 * validation is checked for the order of its checks, and its geodetic-to-geocentric conversion is
 * checked on WGS84. Most comparisons with the reference library use exact equality, so any change
 * in evaluation order shows up here.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include <erfa.h>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/errors.hpp"
#include "quorin_core/float_checks.hpp"
#include "quorin_core/location.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_core/vector3.hpp"

namespace qc = quorin_core;

namespace {

using quorin_core::PI;

// get and set return an error value on a bad index, and both messages share the 0-2 range text. A
// failed set must leave the vector untouched.
TEST(Vector3, GetAndSetCheckTheIndex) {
  qc::Vector3 v{1, 2, 3};
  EXPECT_EQ(*v.get(2), 3.0);
  auto e = v.get(3);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().display(), "Math error in Vector3::get (InvalidInput): index 3 out of bounds (valid range: 0-2)");
  EXPECT_EQ(
      e.error().debug(),
      R"x(MathError { operation: "Vector3::get", kind: InvalidInput, message: "index 3 out of bounds (valid range: 0-2)" })x");
  auto s = v.set(7, 9.0);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().display(), "Math error in Vector3::set (InvalidInput): index 7 out of bounds (valid range: 0-2)");
  EXPECT_EQ(v, (qc::Vector3{1, 2, 3}));
  ASSERT_TRUE(v.set(1, 9.0));
  EXPECT_EQ(v[1], 9.0);
}

// Unlike get and set, operator[] has no error value and stops the process with this message.
TEST(Vector3DeathTest, IndexOperatorStopsOnBadIndex) {
  qc::Vector3 v;
  EXPECT_DEATH((void)v[3], "Vector3 index out of bounds: 3");
}

// The zero vector gives (0, 0). A vector along −z gives latitude −π/2 with longitude 0. The −x
// axis gives longitude π, not −π.
TEST(Vector3, Spherical) {
  EXPECT_EQ((qc::Vector3{0, 0, 0}.to_spherical()), (std::pair{0.0, 0.0}));
  EXPECT_EQ((qc::Vector3{0, 0, -2}.to_spherical()), (std::pair{0.0, -PI / 2}));
  EXPECT_EQ((qc::Vector3{-1, 0, 0}.to_spherical().first), PI);
  // Same conventions as the reference implementation, for a spread of directions.
  for (double lon : {-3.0, -1.0, 0.3, 2.9})
    for (double lat : {-1.5, -0.2, 0.0, 0.7, 1.5}) {
      auto v = qc::Vector3::from_spherical(lon, lat);
      double ref[3];
      eraS2c(lon, lat, ref);
      EXPECT_EQ(v, (qc::Vector3{ref[0], ref[1], ref[2]}));
      double rl, rb;
      eraC2s(ref, &rl, &rb);
      EXPECT_EQ(v.to_spherical(), (std::pair{rl, rb}));
    }
}

TEST(Vector3, Display) {
  EXPECT_EQ((qc::Vector3{1, -0.5, 0}.display()), "Vector3(1.000000000, -0.500000000, 0.000000000)");
}

TEST(RotationMatrix3, ElementaryRotationsMatchReference) {
  qc::RotationMatrix3 z;
  // The rotation turns the frame, not the vector: after rotating z by π/2 the x axis lands on −y.
  // The x part is only near zero because cos(π/2) is not exactly zero in doubles.
  z.rotate_z(PI / 2);
  qc::Vector3 r = z * qc::Vector3{1, 0, 0};
  EXPECT_NEAR(r.x, 0, 1e-16);
  EXPECT_EQ(r.y, -1.0);
  EXPECT_EQ(r.z, 0.0);

  // A chain of rotations applied the same way as the reference library, bit for bit.
  qc::RotationMatrix3 m;
  double ref[3][3];
  eraIr(ref);
  // Each rotate_* call is paired with the ERFA call of the same angle, so the chained matrices
  // must agree in every bit.
  m.rotate_z(0.3), eraRz(0.3, ref);
  m.rotate_x(-1.1), eraRx(-1.1, ref);
  m.rotate_y(2.5), eraRy(2.5, ref);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], ref[i][j]) << i << j;
  EXPECT_TRUE(m.is_rotation_matrix(1e-12));
}

TEST(RotationMatrix3, ProductAndApply) {
  qc::RotationMatrix3 a, b;
  a.rotate_x(0.4);
  b.rotate_z(-0.9);
  // a * b is checked bit for bit against eraRxr, with a on the left.
  qc::RotationMatrix3 c = a * b;
  double ra[3][3], rb[3][3], rc[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ra[i][j] = a.m[i][j], rb[i][j] = b.m[i][j];
  eraRxr(ra, rb, rc);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(c.m[i][j], rc[i][j]);
  // b applied after: rotate_x on b equals a * b
  qc::RotationMatrix3 d = b;
  // rotate_x multiplies from the left. Rotating b by 0.4 about x gives R_x(0.4) · b, which is a *
  // b.
  d.rotate_x(0.4);
  EXPECT_EQ(c, d);
}

TEST(RotationMatrix3, TransformSphericalWithIdentity) {
  qc::RotationMatrix3 id;
  for (double lon : {-3.0, -0.5, 0.0, 1.0, PI})
    for (double lat : {-1.4, 0.0, 0.9}) {
      // The identity must return each direction unchanged, up to rounding in the spherical round
      // trip.
      auto [l, b] = id.transform_spherical(lon, lat);
      EXPECT_NEAR(l, lon, 1e-15);
      EXPECT_NEAR(b, lat, 1e-15);
    }
  // Longitude comes back in (−π, π]: an input of 3π/2 returns −π/2, while π above returns π.
  EXPECT_NEAR(id.transform_spherical(3 * PI / 2, 0.2).first, -PI / 2, 1e-15);
}

TEST(RotationMatrix3, IsRotationMatrix) {
  EXPECT_TRUE(qc::RotationMatrix3::identity().is_rotation_matrix(1e-12));
  // A scaled row breaks orthonormality and the reflection has determinant −1, so both are
  // rejected. A NaN entry must also fail rather than slip through a comparison.
  auto scaled = qc::RotationMatrix3::from_rows({{{1.001, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_FALSE(scaled.is_rotation_matrix(1e-12));
  auto reflected = qc::RotationMatrix3::from_rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
  EXPECT_FALSE(reflected.is_rotation_matrix(1e-12));
  auto nan = qc::RotationMatrix3::from_rows({{{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_FALSE(nan.is_rotation_matrix(1e-12));
}

TEST(RotationMatrix3, Display) {
  EXPECT_EQ(qc::RotationMatrix3::identity().display(),
            "RotationMatrix3:\n"
            "  [ 1.000000000  0.000000000  0.000000000]\n"
            "  [ 0.000000000  1.000000000  0.000000000]\n"
            "  [ 0.000000000  0.000000000  1.000000000]\n");
}

TEST(Angle, DisplayAndValidators) {
  // Angle display is in degrees with six decimals.
  EXPECT_EQ(qc::Angle{PI}.display(), "180.000000°");

  // With wrapping on, −0.5 becomes 2π − 0.5. With wrapping off, 3.5 is outside the range and is
  // rejected, while −π is accepted unchanged.
  EXPECT_DOUBLE_EQ(*qc::validate_longitude(-0.5, true), 2 * PI - 0.5);
  EXPECT_EQ(qc::validate_longitude(3.5, false).error().display(),
            "Math error in validate_longitude (OutOfRange): Lon out of range");
  EXPECT_EQ(qc::validate_longitude(NAN, true).error().display(),
            "Math error in validate_longitude (NotFinite): Lon not finite");
  EXPECT_EQ(*qc::validate_longitude(-PI, false), -PI);

  // The flag widens the declination range from ±90° to ±180°. 1.6 rad is 91.67°, so it fails
  // without the flag and passes with it. The ±π/2 limits themselves are accepted.
  EXPECT_EQ(qc::validate_declination(1.6, false).error().display(),
            "Math error in validate_declination (OutOfRange): Dec 91.67° out of range [-90°, +90°]");
  EXPECT_EQ(qc::validate_declination(-3.2, true).error().display(),
            "Math error in validate_declination (OutOfRange): Dec -183.35° out of range [-180°, +180°]");
  EXPECT_EQ(*qc::validate_declination(1.6, true), 1.6);
  EXPECT_EQ(*qc::validate_declination(PI / 2, false), PI / 2);
  EXPECT_EQ(*qc::validate_declination(-PI / 2, false), -PI / 2);
  // validate_latitude reports its failure under the validate_declination name.
  EXPECT_EQ(qc::validate_latitude(INFINITY).error(),
            qc::AstroError::math_error("validate_declination", qc::MathErrorKind::NotFinite, "Dec not Finite"));

  // Right ascension is reduced into the range of eraAnp and must match it exactly, so −π maps to
  // π.
  EXPECT_EQ(*qc::validate_right_ascension(-PI), PI);
  EXPECT_EQ(qc::validate_right_ascension(INFINITY).error().display(),
            "Math error in validate_right_ascension (NotFinite): RA Not Finite");
  // Same reduction as the reference library's normalisation into [0, 2π).
  for (double x : {-100.0, -2 * PI, -1e-300, 0.0, 7.0, 1e6})
    EXPECT_EQ(*qc::validate_right_ascension(x), eraAnp(x)) << x;
}

TEST(AstroError, DisplayAndDebugForms) {
  using E = qc::AstroError;
  // Display pads the month and day to two digits; debug prints them as plain numbers.
  EXPECT_EQ(E::invalid_date(2024, 3, 5, "bad").display(), "Invalid date 2024-03-05: bad");
  EXPECT_EQ(E::invalid_date(2024, 3, 5, "bad").debug(),
            R"(InvalidDate { year: 2024, month: 3, day: 5, message: "bad" })");
  EXPECT_EQ(E::external_library_error("f", -2, "m").display(), "External library error in f: status -2 - m");
  EXPECT_EQ(E::data_error("SPK", "read", "short").display(), "Data error (SPK - read): short");
  EXPECT_EQ(E::data_error("SPK", "read", "short").debug(),
            R"(DataError { file_type: "SPK", operation: "read", message: "short" })");
  // Debug quotes strings and escapes an inner quote as \", while display prints it raw.
  EXPECT_EQ(E::calculation_error("ctx", "m\"q").display(), "Calculation error in ctx: m\"q");
  EXPECT_EQ(E::calculation_error("ctx", "m\"q").debug(), R"(CalculationError { context: "ctx", message: "m\"q" })");
  EXPECT_EQ(E::external_library_error("f", 1, "m").debug(),
            R"(ExternalLibraryError { function: "f", status_code: 1, message: "m" })");
}

TEST(FloatChecks, UlpDistance) {
  // Adjacent doubles are 1 apart. +0 and −0 also count as 1 apart, and distances add across zero,
  // so the count follows the ordering of values through zero.
  EXPECT_EQ(qc::ulp_distance(1.0, std::nextafter(1.0, 2.0)), 1u);
  EXPECT_EQ(qc::ulp_distance(0.0, -0.0), 1u);
  EXPECT_EQ(qc::ulp_distance(-1.0, 1.0), qc::ulp_distance(-1.0, 0.0) + qc::ulp_distance(0.0, 1.0));
  qc::assert_ulp_le(1.0, std::nextafter(1.0, 2.0), 1, "x");
  // assert_float_eq accepts 0.0 and −0.0 with a limit of 0 ULP, even though ulp_distance counts
  // them 1 apart.
  qc::assert_float_eq(0.0, -0.0, 0);
}

TEST(FloatChecksDeathTest, StopWithExactMessages) {
  // The failure message gives the ULP count, the limit, and each value with its bit pattern in
  // hex. A non-finite input is reported before any ULP count.
  EXPECT_DEATH(qc::assert_ulp_le(1.0, std::nextafter(1.0, 2.0), 0, "x"),
               "x: ULP=1 exceeds 0, a=1 \\(0x3ff0000000000000\\) b=1.0000000000000002 \\(0x3ff0000000000001\\)");
  EXPECT_DEATH(qc::assert_float_eq(2.0, 3.0, 5), "ULP=[0-9]+ exceeds 5, a=2 \\(0x4000000000000000\\) b=3");
  EXPECT_DEATH(qc::assert_ulp_le(NAN, 1.0, 9, "ctx"), "non-finite value in ctx");
  EXPECT_DEATH(qc::assert_float_eq(1.0, INFINITY, 9), "assertion failed: a.is_finite\\(\\) && b.is_finite\\(\\)");
}

TEST(Location, ChecksInOrder) {
  struct Case {
    double lat, lon, h;
    const char* message;
  } cases[] = {
      {90.000001, 0, 0, "Latitude outside valid range [-90, 90] degrees"},
      {0, -180.5, 0, "Longitude outside valid range [-180, 180] degrees"},
      {0, 0, -12000.5, "Height outside reasonable range [-12000, 100000] meters"},
      {NAN, 0, INFINITY, "Latitude degrees must be finite"},
      {0, NAN, 0, "Longitude degrees must be finite"},
      {10, 10, INFINITY, "Height must be finite"},
  };
  for (const auto& c : cases) {
    auto r = qc::Location::from_degrees(c.lat, c.lon, c.h);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error(), qc::AstroError::math_error("location_validation", qc::MathErrorKind::InvalidInput, c.message));
  }
  // create takes radians and words its ranges in π, while from_degrees words them in degrees.
  EXPECT_EQ(qc::Location::create(1.6, 0, 0).error().display(),
            "Math error in location_validation (InvalidInput): Latitude outside valid range [-π/2, π/2]");
  EXPECT_EQ(qc::Location::create(0, -3.2, 0).error().display(),
            "Math error in location_validation (InvalidInput): Longitude outside valid range [-π, π]");
  EXPECT_EQ(qc::Location::create(0, NAN, 0).error().display(),
            "Math error in location_validation (InvalidInput): Longitude must be finite");

  auto corner = qc::Location::from_degrees(90, -180, 0);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->latitude(), PI / 2);
  EXPECT_EQ(corner->longitude(), -PI);
  EXPECT_TRUE(qc::Location::from_degrees(0, 0, 100000));
  EXPECT_EQ(qc::Location::greenwich(), *qc::Location::create(0, 0, 0));
}

TEST(Location, GeocentricDistances) {
  auto g = *qc::Location::from_degrees(51.477928, 0, 46);
  auto [u, z] = *g.to_geocentric_km();
  // Returns the distance from the rotation axis and the height above the equatorial plane, in km.
  // At the equator with zero height this is exactly 6378.137; at the pole it is the polar radius.
  EXPECT_NEAR(u, 3980.598719542352, 1e-9);
  EXPECT_NEAR(z, 4966.869380439362, 1e-9);

  auto [ue, ze] = *qc::Location::from_degrees(0, 0, 0)->to_geocentric_km();
  EXPECT_EQ(ue, 6378.137);
  EXPECT_EQ(ze, 0.0);
  auto [up, zp] = *qc::Location::from_degrees(90, 0, 0)->to_geocentric_km();
  EXPECT_NEAR(up, 0.0, 1e-9);
  EXPECT_NEAR(zp, 6356.752314245179, 1e-9);

  // Against the reference geodetic-to-geocentric conversion on WGS84.
  for (double lat : {-89.9, -45.0, -10.0, 0.0, 33.3, 51.477928, 89.0})
    for (double h : {-500.0, 0.0, 4200.0}) {
      auto loc = *qc::Location::from_degrees(lat, 12.0, h);
      double xyz[3];
      // WGS84 is passed as ellipsoid 1, and the distance from the axis is the hypotenuse of ERFA's
      // x and y.
      ASSERT_EQ(eraGd2gc(1 /* WGS84 */, loc.longitude(), loc.latitude(), h, xyz), 0);
      auto [um, zm] = *loc.to_geocentric_meters();
      EXPECT_NEAR(um, std::hypot(xyz[0], xyz[1]), 1e-8) << lat;
      EXPECT_NEAR(zm, xyz[2], 1e-8) << lat;
      auto [uk, zk] = *loc.to_geocentric_km();
      // The km form must be the metre form divided by 1000.
      EXPECT_NEAR(uk * 1000, um, 1e-8);
      EXPECT_NEAR(zk * 1000, zm, 1e-8);
    }
}

}  // namespace
