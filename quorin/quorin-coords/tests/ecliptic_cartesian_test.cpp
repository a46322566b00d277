/*
 * Checks the fixed rotation between ecliptic Cartesian vectors and ICRS. The axes land where the
 * obliquity and equinox offset put them, and round trips keep both vectors and lengths.
 */
#include "quorin_coords/ecliptic_cartesian.hpp"
#include "quorin_core/vector_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using quorin_coords::EclipticCartesian;
using quorin_core::Vector3;
using quorin_core::vec::norm;

TEST(EclipticCartesian, AxesOnIcrs) {
  const double eps = EclipticCartesian::OBLIQUITY, phi = EclipticCartesian::EQUINOX_OFFSET;
  const Vector3 x = EclipticCartesian::to_icrs({1.0, 0.0, 0.0});
  // The x axis maps to (cos φ, sin φ, 0) exactly, with φ about −2.5152e-7 rad.
  EXPECT_EQ(x, Vector3(std::cos(phi), std::sin(phi), 0.0));
  EXPECT_NEAR(x.y, -2.5152e-7, 1e-11);
  const Vector3 z = EclipticCartesian::to_icrs({0.0, 0.0, 1.0});
  EXPECT_NEAR(z.x, -1.0005e-7, 1e-11);
  EXPECT_NEAR(z.y, -0.3977770, 5e-8);
  EXPECT_NEAR(z.z, 0.9174821, 5e-8);
  // The z axis maps to (sin ε sin φ, −sin ε cos φ, cos ε).
  EXPECT_NEAR(z.x, std::sin(eps) * std::sin(phi), 1e-22);
  EXPECT_NEAR(z.y, -std::sin(eps) * std::cos(phi), 1e-16);
  EXPECT_EQ(z.z, std::cos(eps));
}

TEST(EclipticCartesian, RoundTripKeepsVectorsAndLengths) {
  const Vector3 cases[] = {{1.0, 2.0, 3.0}, {-0.177159009, 0.967219309, -0.000000949}, {30.1, -2.5, 0.7}, {0, 0, 0}};
  for (const Vector3& v : cases) {
    const Vector3 icrs = EclipticCartesian::to_icrs(v);
    // Tolerance is 1e-15·(1+|v|), so the zero vector must map to zero within 1e-15.
    EXPECT_NEAR(norm(icrs), norm(v), 1e-15 * (1 + norm(v)));
    const Vector3 back = EclipticCartesian::from_icrs(icrs);
    EXPECT_NEAR(back.x, v.x, 1e-15 * (1 + norm(v)));
    EXPECT_NEAR(back.y, v.y, 1e-15 * (1 + norm(v)));
    EXPECT_NEAR(back.z, v.z, 1e-15 * (1 + norm(v)));
    // from_icrs on a vector not produced by to_icrs checks only that it keeps length.
    EXPECT_NEAR(norm(EclipticCartesian::from_icrs(v)), norm(v), 1e-15 * (1 + norm(v)));
  }
}

}  // namespace
