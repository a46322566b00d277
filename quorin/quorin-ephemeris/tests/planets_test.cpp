#include "quorin_ephemeris/planets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// Dates spread irregularly over 1800–2200, with a day fraction.
std::vector<JulianDate> dates_1800_to_2200() {
  std::vector<JulianDate> dates;
  for (double jd = 2378496.5; jd < 2524593.5; jd += 997.13) dates.push_back({jd, 0.123456789});
  dates.push_back({J2000, 0.0});
  return dates;
}

// One evaluation for the three dates of a central difference may differ from three separate
// evaluations by rounding: each coordinate by 1e-14 of the position's size, and by a unit in
// the last place of the mean longitude before its reduction (the sum λ0 + ν·t + … rounds at
// thousands of radians for the inner planets: 9e-13 rad for Mercury in 2200), which any other
// order of the same arithmetic may flip. The velocity is the central difference of such
// positions, so it may differ by as much over the two seconds.
double rounding_tolerance(Vsop2013Body body, const JulianDate& date) {
  const double t = ((date.jd1 + date.jd2) - J2000) / quorin_core::DAYS_PER_JULIAN_MILLENNIUM;
  const double nu = body == Vsop2013Body::Pluto ? 25.34 : VSOP2013_FREQUENCIES[static_cast<std::size_t>(body)];
  return 1e-14 + 2.0 * 0x1p-52 * (quorin_core::TWO_PI + nu * std::fabs(t));
}

void expect_rounding_close(const Vector3& got, const Vector3& want, double scale) {
  const double tolerance = scale;
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

Vector3 central_difference(const Vector3& minus, const Vector3& plus) {
  return {(plus.x - minus.x) * 43200.0, (plus.y - minus.y) * 43200.0, (plus.z - minus.z) * 43200.0};
}

TEST(PlanetStates, StatesAgreeWithTheCentralDifferenceOfSeparatePositions) {
  constexpr double step = quorin_core::DAYS_PER_SECOND;
  for (const JulianDate& date : dates_1800_to_2200()) {
    const JulianDate three[3] = {{date.jd1, date.jd2 - step}, date, {date.jd1, date.jd2 + step}};
    Vector3 earth[3];
    for (std::size_t k = 0; k < 3; ++k) earth[k] = *earth_heliocentric_position(ElpFit::Llr, three[k]);
    const auto earth_around = *earth_positions_around(ElpFit::Llr, date);
    EXPECT_EQ(earth_around[1], earth[1]);
    const double earth_tolerance = rounding_tolerance(Vsop2013Body::Emb, date) * norm(earth[1]);
    for (std::size_t k : {0u, 2u}) expect_rounding_close(earth_around[k], earth[k], earth_tolerance);

    for (Vsop2013Body body : ALL_BODIES) {
      SCOPED_TRACE(::testing::Message() << "body " << static_cast<int>(body) << " at " << date.jd1);
      Vector3 p[3], g[3];
      for (std::size_t k = 0; k < 3; ++k) {
        p[k] = *vsop2013_heliocentric_position(body, three[k]);
        g[k] = *vsop2013_geocentric_position(body, three[k]);
        EXPECT_EQ(g[k], Vector3(p[k].x - earth[k].x, p[k].y - earth[k].y, p[k].z - earth[k].z));
      }
      const auto around = *vsop2013_heliocentric_positions_around(body, date);
      EXPECT_EQ(around[1], p[1]);
      const double tolerance = rounding_tolerance(body, date) * norm(p[1]);
      for (std::size_t k : {0u, 2u}) expect_rounding_close(around[k], p[k], tolerance);

      const StateVector helio = *vsop2013_heliocentric_state(body, date);
      EXPECT_EQ(helio.position, p[1]);
      expect_rounding_close(helio.velocity, central_difference(p[0], p[2]), 2.0 * 43200.0 * tolerance);
      const StateVector geo = *vsop2013_geocentric_state(body, date);
      EXPECT_EQ(geo.position, g[1]);
      expect_rounding_close(geo.velocity, central_difference(g[0], g[2]), 2.0 * 43200.0 * (tolerance + earth_tolerance));
    }
  }
  // The typed bodies are the same operations.
  const JulianDate date{J2000, 0.3};
  EXPECT_EQ(*Vsop2013Saturn{}.geocentric_state(date), *vsop2013_geocentric_state(Vsop2013Body::Saturn, date));
}

// A step too large for the shared evaluation (here a day) is evaluated date by date.
TEST(PlanetStates, LargeStepsAreEvaluatedDateByDate) {
  const JulianDate date{2460000.5, 0.25};
  const auto e = vsop2013_elements_around(Vsop2013Body::Mars, date, 1.0);
  EXPECT_EQ(e[0], vsop2013_elements(Vsop2013Body::Mars, {date.jd1, date.jd2 - 1.0}));
  EXPECT_EQ(e[1], vsop2013_elements(Vsop2013Body::Mars, date));
  EXPECT_EQ(e[2], vsop2013_elements(Vsop2013Body::Mars, {date.jd1, date.jd2 + 1.0}));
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
