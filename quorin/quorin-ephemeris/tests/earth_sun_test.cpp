#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/constants.hpp"
#include "quorin_ephemeris/earth.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_ephemeris/sun.hpp"

using quorin_core::J2000;

namespace quorin_ephemeris {
namespace {

using quorin_core::Vector3;
using quorin_time::JulianDate;

Vector3 negated(const Vector3& v) { return {-v.x, -v.y, -v.z}; }

const JulianDate DATES[] = {{J2000, 0.0}, {2440000.5, 0.3}, {2470000.5, -0.123}};

TEST(SunAndEarth, SunIsTheNegatedEarthExactly) {
  const Vsop2013Earth earth{};
  const Vsop2013Sun sun{};
  for (const JulianDate& date : DATES) {
    EXPECT_EQ(*sun.geocentric_position(date), negated(*earth.heliocentric_position(date)));
    const StateVector e = *earth.heliocentric_state(date);
    const StateVector s = *sun.geocentric_state(date);
    EXPECT_EQ(s.position, negated(e.position));
    EXPECT_EQ(s.velocity, negated(e.velocity));
  }
}

// The state comes from one evaluation for the three dates; the velocity may differ from the
// central difference of three separate positions by what rounding of 1e-14 in them allows.
TEST(SunAndEarth, EarthStateIsTheCentralDifferenceOfEarthPositions) {
  constexpr double step = quorin_core::DAYS_PER_SECOND;
  for (ElpFit fit : {ElpFit::Llr, ElpFit::De405}) {
    const Vsop2013Earth earth{ElpMpp02Moon{fit}, {}};
    for (const JulianDate& date : DATES) {
      const StateVector s = *earth.heliocentric_state(date);
      const Vector3 before = *earth.heliocentric_position({date.jd1, date.jd2 - step});
      const Vector3 after = *earth.heliocentric_position({date.jd1, date.jd2 + step});
      EXPECT_EQ(s.position, *earth.heliocentric_position(date));
      const Vector3 want((after.x - before.x) * 43200.0, (after.y - before.y) * 43200.0,
                         (after.z - before.z) * 43200.0);
      // The separate dates jd ± 1 s round to 4.7e-10 day near 2.4 million, which moves their
      // difference by up to 2e-5 of the velocity; the state's own step is exact (its precision is
      // held to a quadruple-precision reference in the planet tests).
      const double speed = std::sqrt(want.x * want.x + want.y * want.y + want.z * want.z);
      const double tolerance = 2.0 * 43200.0 * 1e-14 * 1.02 + 2.1e-5 * speed;
      EXPECT_NEAR(s.velocity.x, want.x, tolerance);
      EXPECT_NEAR(s.velocity.y, want.y, tolerance);
      EXPECT_NEAR(s.velocity.z, want.z, tolerance);
    }
  }
}

TEST(SunAndEarth, EarthLiesOppositeTheMoonFromTheBarycentre) {
  const Vsop2013Earth earth{};
  for (const JulianDate& date : DATES) {
    const Vector3 e = *earth.heliocentric_position(date);
    const Vector3 b = *Vsop2013Emb{}.heliocentric_position(date);
    const Vector3 moon = *ElpMpp02Moon{}.geocentric_position_icrs(date);
    const Vector3 d{e.x - b.x, e.y - b.y, e.z - b.z};
    const double offset = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const double moon_distance = std::sqrt(moon.x * moon.x + moon.y * moon.y + moon.z * moon.z);
    EXPECT_NEAR(offset, MOON_MASS_FRACTION * moon_distance / AU_KM, 1e-15);
    EXPECT_NEAR(offset, 3.1e-5, 0.3e-5);
    // Antiparallel to the Moon's direction.
    EXPECT_NEAR((d.x * moon.x + d.y * moon.y + d.z * moon.z) / (offset * moon_distance), -1.0, 1e-12);
  }
}

}  // namespace
}  // namespace quorin_ephemeris
