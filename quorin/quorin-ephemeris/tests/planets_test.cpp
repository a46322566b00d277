/*
 * Tests the VSOP2013 planets. It converts elements to Cartesian positions at J2000 and checks
 * circular and non-convergent orbits. It sets the velocities of heliocentric and geocentric
 * states, including the Earth's, against ReferenceBody, a quadruple-precision term-by-term
 * evaluation differenced over ±1 s. It then checks elements changes for large steps, the
 * Earth–Moon barycentre seen from the Earth as the Moon's share, and dates millennia from J2000.
 * Heliocentric and geocentric positions are compared bit for bit with the state positions.
 */
#include "quorin_ephemeris/planets.hpp"

#include <gtest/gtest.h>

#include <quadmath.h>
#include <cmath>
#include <numbers>
#include <vector>

#include "quorin_coords/ecliptic_cartesian.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_ephemeris/earth.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "vsop2013_bodies.hpp"

using quorin_core::J2000;

namespace quorin_ephemeris {
namespace {

using quorin_core::Vector3;
using quorin_time::JulianDate;

using ephemeris_test::ALL_BODIES;

using quorin_core::vec::norm;

TEST(ElementsToCartesian, BarycentreAndMarsAtJ2000) {
  const JulianDate j2000{J2000, 0.0};
  // Each case gives a position in AU on the J2000 ecliptic, its longitude and latitude in degrees,
  // and its distance in AU.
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
    // elements_to_cartesian returns an optional, so the value is asserted present before use.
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
  // With q = p = 0 the orbit lies in the plane, so z is exactly zero.
  EXPECT_EQ(circle->z, 0.0);
  // No ellipse has e ≥ 1: Newton's method runs out its 50 passes and still returns a value.
  EXPECT_TRUE(elements_to_cartesian({1.0, 1.0, 0.9, 0.9, 0.1, 0.1}).has_value());
}

// Dates spread irregularly over 1800–2200, with a day fraction.
std::vector<JulianDate> dates_1800_to_2200() {
  std::vector<JulianDate> dates;
  // The start, 2378496.5, is followed by steps of 997.13 days while below 2524593.5. That gives
  // 147 dates, each with the fraction 0.123456789, and J2000 makes 148.
  for (double jd = 2378496.5; jd < 2524593.5; jd += 997.13) dates.push_back({jd, 0.123456789});
  dates.push_back({J2000, 0.0});
  return dates;
}

using Quad = __float128;

// The plain theory in quadruple precision, term by term: the reference the velocities are held to.
class ReferenceBody {
 public:
  // For each phase index, the constructor stores the phase at J2000 and its rate per millennium in
  // quadruple precision. Each is Σ mₐ·φₐ (or Σ mₐ·νₐ) over the 17 arguments, with the table's
  // doubles widened before multiplying.
  explicit ReferenceBody(Vsop2013Body body) : tables_(vsop2013_tables_of(body)) {
    const std::size_t n = tables_.phases->count;
    phase0_.assign(n, Quad(0));
    rate_.assign(n, Quad(0));
    for (const Vsop2013Variable& v : tables_.variables)
      for (std::size_t i = 0; i < v.n_series; ++i) {
        // A variable either stores its series through a powers table or as an array indexed by the
        // power of t.
        const Vsop2013Series& series = v.powers != nullptr ? *v.powers[i].series : v.series[i];
        for (std::size_t j = 0; j < series.count; ++j) {
          const Vsop2013Term term = series.term(j);
          Quad phase = Quad(0), rate = Quad(0);
          for (std::size_t a = 0; a < 17; ++a) {
            phase += term.m[a] * static_cast<Quad>(VSOP2013_PHASES[a]);
            rate += term.m[a] * static_cast<Quad>(VSOP2013_FREQUENCIES[a]);
          }
          // Terms are keyed by series.phase[j], so position() can evaluate each phase's sine and
          // cosine once for all series.
          phase0_[series.phase[j]] = phase;
          rate_[series.phase[j]] = rate;
        }
      }
  }

  // Ecliptic position (AU) at t millennia from J2000.
  std::array<Quad, 3> position(Quad t) const {
    // The sines and cosines are computed once per phase index and shared by the six variables.
    std::vector<Quad> sn(phase0_.size()), cs(phase0_.size());
    for (std::size_t j = 0; j < phase0_.size(); ++j) {
      const Quad phase = phase0_[j] + rate_[j] * t;
      sn[j] = sinq(phase);
      cs[j] = cosq(phase);
    }
    Quad el[6];
    for (std::size_t i = 0; i < 6; ++i) {
      const Vsop2013Variable& v = tables_.variables[i];
      el[i] = Quad(0);
      for (std::size_t n = 0; n < v.n_series; ++n) {
        const Vsop2013Series& series = v.powers != nullptr ? *v.powers[n].series : v.series[n];
        // The power of t comes from the powers table when there is one, and otherwise from the
        // series index.
        const unsigned power = v.powers != nullptr ? v.powers[n].power : static_cast<unsigned>(n);
        Quad sum = Quad(0);
        for (std::size_t j = 0; j < series.count; ++j)
          sum += series.s(j) * sn[series.phase[j]] + series.c(j) * cs[series.phase[j]];
        // Each variable is Σ over series of t^power · Σ (S·sin + C·cos).
        el[i] += powq(t, power) * sum;
      }
    }
    // The elements are, in order, a, λ, k, h, q, p. λ is reduced modulo 2π, where 8·atan(1) = 2π.
    const Quad a = el[0], L = fmodq(el[1], Quad(8) * atanq(Quad(1))), k = el[2], h = el[3], q = el[4], p = el[5];
    Quad F = L;
    // Newton's method solves Kepler's equation in eccentric longitude, L = F − k·sin F + h·cos F.
    // g is the residual and the divisor is the derivative 1 − k·cos F − h·sin F. The loop stops
    // after the step whose residual falls below 1e-30, or after 100 passes.
    for (int pass = 0; pass < 100; ++pass) {
      const Quad g = L - F + k * sinq(F) - h * cosq(F);
      F += g / (Quad(1) - k * cosq(F) - h * sinq(F));
      if (fabsq(g) < Quad(1e-30)) break;
    }
    const Quad sf = sinq(F), cf = cosq(F);
    // rho is r/a, and cw and sw are the cosine and sine of the true longitude. The factor u = 1/(1
    // + √(1 − k² − h²)) enters their expressions.
    const Quad rho = Quad(1) - k * cf - h * sf, delta = k * sf - h * cf;
    const Quad u = Quad(1) / (Quad(1) + sqrtq(Quad(1) - k * k - h * h));
    const Quad cw = (cf - k + u * delta * h) / rho, sw = (sf - h - u * delta * k) / rho;
    const Quad m = p * cw - q * sw, r = a * rho;
    // This rotates the orbital position onto the ecliptic, using q and p for the orbit's plane.
    return {r * (cw - Quad(2) * p * m), r * (sw + Quad(2) * q * m), -Quad(2) * r * sqrtq(Quad(1) - q * q - p * p) * m};
  }

  // The central difference over one second either side of t, in AU/day on the ICRS axes.
  Vector3 velocity(double t) const {
    // One second in millennia is 1/86400/365250. It is added in quadruple precision, so the step
    // is not rounded to the double spacing of t.
    const Quad dt = Quad(1) / 86400 / 365250;
    const auto after = position(static_cast<Quad>(t) + dt);
    const auto before = position(static_cast<Quad>(t) - dt);
    // The difference spans 2 s, and × 86400 s/day ÷ 2 gives × 43200, so the change in AU becomes
    // AU/day.
    const Vector3 change{static_cast<double>((after[0] - before[0]) * 43200),
                         static_cast<double>((after[1] - before[1]) * 43200),
                         static_cast<double>((after[2] - before[2]) * 43200)};
    // The ecliptic-to-ICRS rotation is linear, so rotating the difference equals differencing the
    // rotated positions.
    return quorin_coords::EclipticCartesian::to_icrs(change);
  }

 private:
  const Vsop2013BodyTables& tables_;
  std::vector<Quad> phase0_, rate_;
};

double relative_error(const Vector3& got, const Vector3& want) {
  // The error is the norm of the difference divided by the norm of want.
  return norm(Vector3{got.x - want.x, got.y - want.y, got.z - want.z}) / norm(want);
}

// Positions at the date are the plain evaluation's, bit for bit; velocities (the series' exact
// time derivative) are the central difference over ±1 s to 1e-9 (a one-second step taken from a
// Julian date near 2.4 million would be off by up to 4.7e-10 day, 2e-5 of the velocity).
TEST(PlanetStates, VelocitiesAreTheCentralDifferenceOverTwoSecondsToOnePartInABillion) {
  std::vector<ReferenceBody> reference;
  for (Vsop2013Body body : ALL_BODIES) reference.emplace_back(body);
  const std::vector<JulianDate> dates = dates_1800_to_2200();
  // Every third of the 148 dates is used, which keeps the quadruple-precision work short.
  for (std::size_t n = 0; n < dates.size(); n += 3) {
    const JulianDate& date = dates[n];
    // t is in Julian millennia. jd1 + jd2 is added first here, unlike the library's day counts.
    const double t = ((date.jd1 + date.jd2) - J2000) / quorin_core::DAYS_PER_JULIAN_MILLENNIUM;
    const Vector3 earth = *earth_heliocentric_position(ElpFit::Llr, date);
    const StateVector earth_state = *Vsop2013Earth{}.heliocentric_state(date);
    EXPECT_EQ(earth_state.position, earth);
    // This is the Moon's geocentric state in kilometres on the ecliptic. Its rate is turned to the
    // equator below.
    const auto moon = ElpMpp02Moon::evaluate(ElpFit::Llr, (date.jd1 - J2000) + date.jd2);
    const Vector3 moon_rate = elp_ecliptic_to_equator({moon[3], moon[4], moon[5]});
    const Vector3 emb_velocity = reference[static_cast<std::size_t>(Vsop2013Body::Emb)].velocity(t);
    const double mu = MOON_MASS_FRACTION / AU_KM;
    // The Earth's velocity is the barycentre's velocity minus MOON_MASS_FRACTION times the Moon's
    // geocentric velocity. Dividing by AU_KM turns km/day into AU/day.
    const Vector3 earth_velocity{emb_velocity.x - mu * moon_rate.x, emb_velocity.y - mu * moon_rate.y,
                                 emb_velocity.z - mu * moon_rate.z};
    EXPECT_LE(relative_error(earth_state.velocity, earth_velocity), 1e-9) << "Earth at " << date.jd1;

    for (Vsop2013Body body : ALL_BODIES) {
      SCOPED_TRACE(::testing::Message() << "body " << static_cast<int>(body) << " at " << date.jd1);
      const Vector3 p = *vsop2013_heliocentric_position(body, date);
      const StateVector helio = *vsop2013_heliocentric_state(body, date);
      EXPECT_EQ(helio.position, p);
      const Vector3 velocity = reference[static_cast<std::size_t>(body)].velocity(t);
      EXPECT_LE(relative_error(helio.velocity, velocity), 1e-9);

      const StateVector geo = *vsop2013_geocentric_state(body, date);
      // The geocentric position is the heliocentric position minus the Earth's, bit for bit, with
      // the Earth from the Llr fit.
      EXPECT_EQ(geo.position, (Vector3{p.x - earth.x, p.y - earth.y, p.z - earth.z}));
      EXPECT_EQ(geo.position, *vsop2013_geocentric_position(body, date));
      const Vector3 geo_velocity{velocity.x - earth_velocity.x, velocity.y - earth_velocity.y,
                                 velocity.z - earth_velocity.z};
      EXPECT_LE(relative_error(geo.velocity, geo_velocity), 1e-9);
    }
  }
  // The typed bodies are the same operations.
  const JulianDate date{J2000, 0.3};
  // The Saturn object must give the same state as the function taking Vsop2013Body::Saturn.
  EXPECT_EQ(*Vsop2013Saturn{}.geocentric_state(date), *vsop2013_geocentric_state(Vsop2013Body::Saturn, date));
}

// A step too large for the shared evaluation (here a day) is evaluated date by date; the elements
// at the date are the plain ones either way.
TEST(PlanetStates, LargeStepsAreEvaluatedDateByDate) {
  const JulianDate date{2460000.5, 0.25};
  // The steps are one day and one second.
  for (double step : {1.0, quorin_core::DAYS_PER_SECOND}) {
    const Vsop2013ElementsChange e = vsop2013_elements_change(Vsop2013Body::Mars, date, step);
    EXPECT_EQ(e.at, vsop2013_elements(Vsop2013Body::Mars, date));
    const Vsop2013Elements before = vsop2013_elements(Vsop2013Body::Mars, {date.jd1, date.jd2 - step});
    const Vsop2013Elements after = vsop2013_elements(Vsop2013Body::Mars, {date.jd1, date.jd2 + step});
    // The separate dates round to 4.7e-10 day.
    const double tolerance = 1e-9 / step;
    // The 1e-18 absolute allowance covers elements whose change is near zero, where a purely
    // relative tolerance would vanish.
    EXPECT_NEAR(e.change.a, after.a - before.a, tolerance * std::fabs(after.a - before.a) + 1e-18);
    EXPECT_NEAR(e.change.lambda, after.lambda - before.lambda, tolerance * std::fabs(after.lambda - before.lambda));
    EXPECT_NEAR(e.change.k, after.k - before.k, tolerance * std::fabs(after.k - before.k) + 1e-18);
    EXPECT_NEAR(e.change.p, after.p - before.p, tolerance * std::fabs(after.p - before.p) + 1e-18);
  }
}

TEST(PlanetStates, BarycentreSeenFromTheEarthIsTheMoonsShare) {
  for (const JulianDate& date : {JulianDate{J2000, 0.0}, JulianDate{2455000.5, 0.25}}) {
    // The barycentre seen from the Earth should be MOON_MASS_FRACTION times the Moon's geocentric
    // vector, in AU, on the equatorial axes.
    const Vector3 g = *Vsop2013Emb{}.geocentric_position(date);
    const Vector3 moon = elp_ecliptic_to_equator(*ElpMpp02Moon{}.geocentric_position(date));
    const double mu = MOON_MASS_FRACTION;
    EXPECT_NEAR(g.x, mu * moon.x / AU_KM, 1e-15);
    EXPECT_NEAR(g.y, mu * moon.y / AU_KM, 1e-15);
    EXPECT_NEAR(g.z, mu * moon.z / AU_KM, 1e-15);
    // Scaled to kilometres, the offset must lie between 4300 and 5000 km.
    EXPECT_GT(norm(g) * AU_KM, 4300.0);
    EXPECT_LT(norm(g) * AU_KM, 5000.0);
  }
}

TEST(PlanetStates, DatesFarFromJ2000StillGiveResults) {
  for (double jd : {625673.5, 4277183.5}) {  // about 3000 BC and AD 7000
    const auto s = Vsop2013Pluto{}.geocentric_state({jd, 0.0});
    ASSERT_TRUE(s.has_value());
    // The state must exist and be finite so far from J2000.
    EXPECT_TRUE(std::isfinite(s->position.x) && std::isfinite(s->velocity.z));
  }
}

}  // namespace
}  // namespace quorin_ephemeris
