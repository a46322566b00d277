#include "quorin_ephemeris/planets.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_ephemeris/earth.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::J2000;

namespace {

using namespace quorin_ephemeris;
using quorin_core::Vector3;
using quorin_time::JulianDate;

constexpr Vsop2013Body ALL_BODIES[] = {Vsop2013Body::Mercury, Vsop2013Body::Venus,   Vsop2013Body::Emb,
                                       Vsop2013Body::Mars,    Vsop2013Body::Jupiter, Vsop2013Body::Saturn,
                                       Vsop2013Body::Uranus,  Vsop2013Body::Neptune, Vsop2013Body::Pluto};

using quorin_core::vec::norm;

TEST(ElementsToCartesian, BarycentreAndMarsAtJ2000) {
  const JulianDate j2000{J2000, 0.0};
  struct Case {
    Vsop2013Body body;
    Vector3 want;
    double longitude_deg, latitude_deg, distance;
  };
  const Case cases[] = {
      {Vsop2013Body::Emb, {-0.177159009, 0.967219309, -0.000000949}, 100.37943, -0.00006, 0.983310},
      {Vsop2013Body::Mars, {1.390716427, -0.013415736, -0.034467265}, 359.44731, -1.41965, 1.391208},
  };
  for (const Case& c : cases) {
    const auto p = elements_to_cartesian(vsop2013_elements(c.body, j2000));
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, c.want.x, 5e-10);
    EXPECT_NEAR(p->y, c.want.y, 5e-10);
    EXPECT_NEAR(p->z, c.want.z, 5e-10);
    const double r = norm(*p);
    EXPECT_NEAR(r, c.distance, 5e-7);
    EXPECT_NEAR(quorin_core::normalize_two_pi(std::atan2(p->y, p->x)) * quorin_core::RAD_TO_DEG, c.longitude_deg, 5e-6);
    EXPECT_NEAR(std::asin(p->z / r) * quorin_core::RAD_TO_DEG, c.latitude_deg, 5e-6);
  }
}

TEST(ElementsToCartesian, CircularOrbitAndNonConvergence) {
  // e = 0: atan2(0, 0) = 0, F starts at L and the first pass already has g = 0.
  const auto circle = elements_to_cartesian({2.0, 0.7, 0.0, 0.0, 0.0, 0.0});
  ASSERT_TRUE(circle.has_value());
  EXPECT_NEAR(circle->x, 2.0 * std::cos(0.7), 1e-15);
  EXPECT_NEAR(circle->y, 2.0 * std::sin(0.7), 1e-15);
  EXPECT_EQ(circle->z, 0.0);
  // No ellipse has e ≥ 1: Newton's method runs out its 50 passes and still returns a value.
  EXPECT_TRUE(elements_to_cartesian({1.0, 1.0, 0.9, 0.9, 0.1, 0.1}).has_value());
}

TEST(PlanetStates, VelocityIsTheExactCentralDifferenceAndPositionsMatchBitForBit) {
  constexpr double step = quorin_core::DAYS_PER_SECOND;
  for (const JulianDate& date : {JulianDate{J2000, 0.0}, JulianDate{2460000.5, 0.123456789}}) {
    for (Vsop2013Body body : ALL_BODIES) {
      SCOPED_TRACE(static_cast<int>(body));
      const Vector3 p = *vsop2013_heliocentric_position(body, date);
      const Vector3 minus = *vsop2013_heliocentric_position(body, {date.jd1, date.jd2 - step});
      const Vector3 plus = *vsop2013_heliocentric_position(body, {date.jd1, date.jd2 + step});
      const StateVector helio = *vsop2013_heliocentric_state(body, date);
      EXPECT_EQ(helio.position, p);
      EXPECT_EQ(helio.velocity,
                Vector3((plus.x - minus.x) * 43200.0, (plus.y - minus.y) * 43200.0, (plus.z - minus.z) * 43200.0));

      const Vector3 g = *vsop2013_geocentric_position(body, date);
      const Vector3 e = *earth_heliocentric_position(ElpFit::Llr, date);
      EXPECT_EQ(g, Vector3(p.x - e.x, p.y - e.y, p.z - e.z));
      const Vector3 gm = *vsop2013_geocentric_position(body, {date.jd1, date.jd2 - step});
      const Vector3 gp = *vsop2013_geocentric_position(body, {date.jd1, date.jd2 + step});
      const StateVector geo = *vsop2013_geocentric_state(body, date);
      EXPECT_EQ(geo.position, g);
      EXPECT_EQ(geo.velocity, Vector3((gp.x - gm.x) * 43200.0, (gp.y - gm.y) * 43200.0, (gp.z - gm.z) * 43200.0));
    }
  }
  // The typed bodies are the same operations.
  const JulianDate date{J2000, 0.3};
  EXPECT_EQ(*Vsop2013Saturn{}.geocentric_state(date), *vsop2013_geocentric_state(Vsop2013Body::Saturn, date));
}

TEST(PlanetStates, BarycentreSeenFromTheEarthIsTheMoonsShare) {
  for (const JulianDate& date : {JulianDate{J2000, 0.0}, JulianDate{2455000.5, 0.25}}) {
    const Vector3 g = *Vsop2013Emb{}.geocentric_position(date);
    const Vector3 moon = elp_ecliptic_to_equator(*ElpMpp02Moon{}.geocentric_position(date));
    const double mu = MOON_MASS_FRACTION;
    EXPECT_NEAR(g.x, mu * moon.x / AU_KM, 1e-15);
    EXPECT_NEAR(g.y, mu * moon.y / AU_KM, 1e-15);
    EXPECT_NEAR(g.z, mu * moon.z / AU_KM, 1e-15);
    EXPECT_GT(norm(g) * AU_KM, 4300.0);
    EXPECT_LT(norm(g) * AU_KM, 5000.0);
  }
}

TEST(PlanetStates, DatesFarFromJ2000StillGiveResults) {
  for (double jd : {625673.5, 4277183.5}) {  // about 3000 BC and AD 7000
    const auto s = Vsop2013Pluto{}.geocentric_state({jd, 0.0});
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(std::isfinite(s->position.x) && std::isfinite(s->velocity.z));
  }
}

}  // namespace
