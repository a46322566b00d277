// Earth state, aberration and light deflection, checked against the reference implementation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>

#include "aberration.hpp"
#include "coords_helpers.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector_ops.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace ab = quorin_coords::aberration;
using quorin_core::Vector3;
using quorin_time::TT;

namespace {

using quorin_core::vec::norm;
// No check for a zero vector; the tests only pass nonzero vectors here.
Vector3 unit(const Vector3& v) {
  double n = norm(v);
  return {v.x / n, v.y / n, v.z / n};
}
using coords_test::angle_between;

// TT dates from 1900 to 2100, with split dates of both kinds.
std::vector<TT> sweep() {
  std::vector<TT> out;
  // Covers −36520 to +36520 days from J2000 in steps of 1234.567, with J2000 in jd1.
  for (double d = -36520.0; d <= 36520.0; d += 1234.567) out.emplace_back(J2000, d);
  // An MJD-style split, followed by a date held almost entirely in jd1.
  out.emplace_back(2400000.5, 60000.25);
  out.emplace_back(2460310.75, 0.0);
  return out;
}

// All are unit vectors, including the poles, an axis, and a direction at 45° in x–y with a small
// z.
const Vector3 DIRECTION_VECTORS[] = {unit({1, 0, 0}), unit({0.3, -0.8, 0.5}), unit({-0.2, 0.1, -0.97}), unit({0, 0, 1}),
                                     unit({-1, 1, 0.01})};

}  // namespace

TEST(EarthState, KnownValuesAndRange) {
  auto s = ab::compute_earth_state(TT(J2000, 0.0));
  ASSERT_TRUE(s);
  // At J2000 the Earth–Sun distance is about 0.98333 au and the speed about 0.017491 au/day. The
  // pair holds the velocity first and the position second.
  EXPECT_NEAR(norm(s->second), 0.98333, 5e-6);
  EXPECT_NEAR(norm(s->first), 0.017491, 5e-7);

  // Exactly ±100 Julian centuries is accepted; just beyond that, NaN and infinity all give the
  // same range error.
  EXPECT_TRUE(ab::compute_earth_state(TT(J2000, DAYS_PER_JULIAN_CENTURY)));  // t = 100 exactly
  EXPECT_TRUE(ab::compute_earth_state(TT(J2000, -DAYS_PER_JULIAN_CENTURY)));
  for (const TT& t : {TT(J2000, 36525.001), TT(J2000, -36525.001), TT(NAN, 0.0), TT(J2000, INFINITY)})
    EXPECT_EQ(ab::compute_earth_state(t).error().display(), "Invalid coordinate: Epoch outside 1900-2100");
}

TEST(EarthState, MatchesReference) {
  for (const TT& t : sweep()) {
    double pvh[2][3], pvb[2][3];
    // eraEpv00 returns 0 inside 1900–2100. The position is compared with its heliocentric part and
    // the velocity with its barycentric part.
    ASSERT_EQ(eraEpv00(t.jd1(), t.jd2(), pvh, pvb), 0);
    auto s = ab::compute_earth_state(t);
    ASSERT_TRUE(s);
    const auto& [v, p] = *s;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i], pvh[0][i], 2e-15) << t.jd2();
      EXPECT_NEAR(v[i], pvb[1][i], 1e-17) << t.jd2();
    }
  }
}

TEST(Aberration, StepsMatchReference) {
  for (const TT& t : sweep()) {
    const auto [v, p] = *ab::compute_earth_state(t);
    const double s = norm(p);
    const Vector3 e = unit(p);
    // eraAb takes the velocity in units of c and the reciprocal Lorentz factor bm1;
    // apply_aberration takes the raw velocity in au/day.
    double vc[3] = {v.x / ab::SPEED_OF_LIGHT_AU_PER_DAY, v.y / ab::SPEED_OF_LIGHT_AU_PER_DAY,
                    v.z / ab::SPEED_OF_LIGHT_AU_PER_DAY};
    const double bm1 = std::sqrt(1.0 - (vc[0] * vc[0] + vc[1] * vc[1] + vc[2] * vc[2]));
    double ev[3] = {e.x, e.y, e.z};
    for (const Vector3& q : DIRECTION_VECTORS) {
      double pn[3] = {q.x, q.y, q.z}, ref[3];
      eraAb(pn, vc, s, bm1, ref);
      Vector3 got = ab::apply_aberration(q, v, s);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], ref[i], 1e-16);

      // eraLdsun takes the direction, the unit Sun→Earth vector and the distance in au, in the
      // same order as apply_light_deflection.
      eraLdsun(pn, ev, s, ref);
      got = ab::apply_light_deflection(q, e, s);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], ref[i], 1e-16);
    }
  }
}

TEST(Aberration, InversesRecoverTheDirection) {
  for (const TT& t : sweep()) {
    const auto [v, p] = *ab::compute_earth_state(t);
    const double s = norm(p);
    const Vector3 e = unit(p);
    for (const Vector3& q : DIRECTION_VECTORS) {
      // The inverse of aberration is held to 1e-12 rad, while deflection round-trips to about
      // machine precision.
      EXPECT_LT(angle_between(ab::remove_aberration(ab::apply_aberration(q, v, s), v, s), q), 1e-12);
      EXPECT_LT(angle_between(ab::remove_light_deflection(ab::apply_light_deflection(q, e, s), e, s), q),
                2e-15);  // "about 1e-15"
    }
    // The length of the given direction does not matter.
    Vector3 a = ab::apply_aberration(DIRECTION_VECTORS[1], v, s);
    // Scaling by 3 and by 0.2 checks that the inverses work from direction alone.
    EXPECT_LT(angle_between(ab::remove_aberration({3 * a.x, 3 * a.y, 3 * a.z}, v, s), DIRECTION_VECTORS[1]), 1e-12);
    Vector3 b = ab::apply_light_deflection(DIRECTION_VECTORS[1], e, s);
    EXPECT_LT(angle_between(ab::remove_light_deflection({0.2 * b.x, 0.2 * b.y, 0.2 * b.z}, e, s), DIRECTION_VECTORS[1]),
              2e-15);
  }
}

TEST(Aberration, DegenerateInputs) {
  const Vector3 zero{0, 0, 0}, e{1, 0, 0}, v{0.01, 0.005, 0.002};
  // No motion: no aberration, whatever the distance.
  EXPECT_EQ(ab::apply_aberration(e, zero, 0.5), e);
  EXPECT_EQ(ab::apply_aberration(e, zero, 1e9), e);
  // A length-2 input comes back as the unit vector, so remove_aberration returns a normalised
  // direction.
  EXPECT_EQ(ab::remove_aberration({2, 0, 0}, zero, 1.0), e);
  // Straight away from the Sun: no deflection.
  EXPECT_EQ(ab::apply_light_deflection(e, e, 1.0), e);
  // Straight towards the Sun: the limit keeps the factor finite.
  Vector3 toward = ab::apply_light_deflection({-1, 0, 0}, e, 1.0);
  // Only finiteness is asserted; the direction produced in this limit is not checked.
  EXPECT_TRUE(std::isfinite(toward.x) && std::isfinite(toward.y) && std::isfinite(toward.z));
  Vector3 near_sun = ab::remove_light_deflection(unit({-1, 1e-4, 0}), e, 1.0);
  EXPECT_TRUE(std::isfinite(near_sun.x) && std::isfinite(near_sun.y));
  // A zero direction stays zero.
  EXPECT_EQ(ab::remove_aberration(zero, v, 1.0), zero);
  // A zero input returns zero rather than NaN from normalising.
  EXPECT_EQ(ab::remove_light_deflection(zero, e, 1.0), zero);
}
