// Lunar points: the mean polynomials at J2000 and beyond the nutation's range, and the true
// (osculating) points of a Keplerian lunar orbit written into a kernel, whose node and apogee are
// known in advance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../../quorin-ephemeris/tests/spk_writer.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_validation/lunar_points.hpp"
#include "quorin_validation/sidereal.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace {

namespace qv = quorin_validation;
using quorin_core::Vector3;
using quorin_time::TT;

using quorin_core::DEG_TO_RAD;
using quorin_core::J2000;
using quorin_core::PI;
using quorin_core::SECONDS_PER_DAY;
using quorin_core::TWO_PI;
constexpr double GM = 403503.23562500003;

double wrap_pi(double a) { return std::remainder(a, TWO_PI); }

TEST(MeanLunarPoints, ValuesAtJ2000) {
  const TT tt(J2000, 0.0);
  const double dpsi = tt.nutation_iau2006a()->dpsi;
  EXPECT_NEAR(qv::mean_lunar_node_no_nutation(tt) / DEG_TO_RAD, 125.04455501, 1e-9);
  EXPECT_NEAR(qv::mean_lunar_node(tt), qv::mean_lunar_node_no_nutation(tt) + dpsi, 1e-15);
  EXPECT_NEAR(qv::mean_lilith(tt) - dpsi, 263.46812 * DEG_TO_RAD, 1e-5 * DEG_TO_RAD);
  // The descending node is half a turn away, after normalisation.
  for (double jd : {J2000, 2415020.0, 2488069.5, 2460000.25}) {
    const TT t(jd, 0.0);
    const double asc = qv::mean_lunar_node(t), desc = qv::mean_lunar_node_descending(t);
    EXPECT_DOUBLE_EQ(std::fabs(desc - asc), PI) << jd;
    for (double v : {asc, desc, qv::mean_lilith(t), qv::mean_lunar_node_no_nutation(t)}) {
      EXPECT_GE(v, 0.0);
      EXPECT_LT(v, TWO_PI);
    }
  }
}

TEST(MeanLunarPoints, BeyondTheNutationRange) {
  const TT far(J2000 + 21 * DAYS_PER_JULIAN_CENTURY, 0.0);
  ASSERT_FALSE(far.nutation_iau2006a());
  EXPECT_EQ(qv::mean_lunar_node(far), qv::mean_lunar_node_no_nutation(far));
  // The ecliptic longitude then uses the mean obliquity.
  const double eps = qv::mean_obliquity_iau2006(far);
  const double lon = 1.0;
  const Vector3 v{std::cos(lon), std::sin(lon) * std::cos(eps), std::sin(lon) * std::sin(eps)};
  EXPECT_NEAR(qv::ecliptic_lon_of_date(v, far), lon, 1e-15);
  const Vector3 south{0.0, -1.0, 0.0};
  EXPECT_GT(qv::ecliptic_lon_of_date(south, far), PI);
}

// A state in the ecliptic of date from orbital elements (Ω, i, ω, e, a) and the mean anomaly.
struct Orbit {
  double node, inclination, perigee_arg, e, a, mean_anomaly;

  std::pair<Vector3, Vector3> state() const {
    double ecc = mean_anomaly;
    for (int k = 0; k < 50; ++k) ecc = mean_anomaly + e * std::sin(ecc);
    const double p = a * (1 - e * e);
    const double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(ecc / 2), std::sqrt(1 - e) * std::cos(ecc / 2));
    const double r = p / (1 + e * std::cos(nu));
    const double h = std::sqrt(GM * p);
    const double x = r * std::cos(nu), y = r * std::sin(nu);
    const double vx = -GM / h * std::sin(nu), vy = GM / h * (e + std::cos(nu));
    return {rotate({x, y, 0}), rotate({vx, vy, 0})};
  }
  // Orbit plane (perigee on x) to the ecliptic: Rz(−Ω)·Rx(−i)·Rz(−ω).
  Vector3 rotate(const Vector3& v) const {
    const double cw = std::cos(perigee_arg), sw = std::sin(perigee_arg);
    const double ci = std::cos(inclination), si = std::sin(inclination);
    const double cn = std::cos(node), sn = std::sin(node);
    const Vector3 a1{cw * v.x - sw * v.y, sw * v.x + cw * v.y, v.z};
    const Vector3 a2{a1.x, ci * a1.y - si * a1.z, si * a1.y + ci * a1.z};
    return {cn * a2.x - sn * a2.y, sn * a2.x + cn * a2.y, a2.z};
  }
  double apogee_longitude() const {
    const Vector3 perigee = rotate({1, 0, 0});
    return std::atan2(perigee.y, perigee.x) + PI;
  }
};

// The same vector on ICRF axes: the inverse of the bias-precession-nutation matrix and of the
// turn by the true obliquity.
Vector3 ecliptic_of_date_to_icrf(const Vector3& v, const TT& tt) {
  const auto nut = *tt.nutation_iau2006a();
  const double eps = qv::mean_obliquity_iau2006(tt) + nut.deps;
  const Vector3 eq{v.x, v.y * std::cos(eps) - v.z * std::sin(eps), v.y * std::sin(eps) + v.z * std::cos(eps)};
  const double t = ((tt.jd1() - J2000) + tt.jd2()) / DAYS_PER_JULIAN_CENTURY;
  const auto m = quorin_core::npb_matrix_iau2006a(t, nut.dpsi, nut.deps).m;
  return {m[0][0] * eq.x + m[1][0] * eq.y + m[2][0] * eq.z, m[0][1] * eq.x + m[1][1] * eq.y + m[2][1] * eq.z,
          m[0][2] * eq.x + m[1][2] * eq.y + m[2][2] * eq.z};
}

// One linear type 2 record centred on the date: exactly the position there, and the velocity as
// the derivative.
spk_writer::Segment linear(std::int32_t target, std::int32_t center, double jd, const Vector3& p, const Vector3& v) {
  const double mid = (jd - J2000) * SECONDS_PER_DAY, radius = SECONDS_PER_DAY;
  return spk_writer::type2(target, center, mid - radius, 2 * radius,
                           {{mid, radius, {p.x, v.x * radius}, {p.y, v.y * radius}, {p.z, v.z * radius}}});
}

TEST(TrueLunarPoints, OsculatingElementsOfAKeplerOrbit) {
  const Orbit orbits[] = {{40 * DEG_TO_RAD, 5.1 * DEG_TO_RAD, 100 * DEG_TO_RAD, 0.055, 384400.0, 0.7},
                          {300 * DEG_TO_RAD, 5.3 * DEG_TO_RAD, 250 * DEG_TO_RAD, 0.045, 383000.0, 3.0},
                          {179 * DEG_TO_RAD, 4.9 * DEG_TO_RAD, 10 * DEG_TO_RAD, 0.065, 385000.0, 5.5}};
  const double jd = 2460409.25;
  const TT tt(jd, 0.0);
  for (const Orbit& o : orbits) {
    const auto [r, v] = o.state();
    // The Earth is placed off the barycentre to show that the geocentric difference is used.
    const Vector3 earth{-4000.0, 2500.0, 100.0}, earth_v{0.01, -0.012, 0.0};
    const Vector3 ri = ecliptic_of_date_to_icrf(r, tt), vi = ecliptic_of_date_to_icrf(v, tt);
    const spk_writer::TempFile file(
        spk_writer::build(
            {linear(399, 3, jd, earth, earth_v), linear(301, 3, jd, {ri.x + earth.x, ri.y + earth.y, ri.z + earth.z},
                                                        {vi.x + earth_v.x, vi.y + earth_v.y, vi.z + earth_v.z})})
            .bytes);
    const auto kernel = quorin_ephemeris::SpkFile::open(file.path());
    ASSERT_TRUE(kernel);

    const auto state = qv::moon_state_ecl_of_date(*kernel, tt, jd);
    ASSERT_TRUE(state);
    EXPECT_NEAR(state->position.x, r.x, 1e-6);
    EXPECT_NEAR(state->position.z, r.z, 1e-6);
    EXPECT_NEAR(state->velocity.y, v.y, 1e-12);

    const auto node = qv::true_lunar_node_geocentric(*kernel, tt, jd);
    const auto apogee = qv::true_lilith_geocentric(*kernel, tt, jd);
    const auto perigee = qv::true_lunar_perigee_geocentric(*kernel, tt, jd);
    ASSERT_TRUE(node && apogee && perigee);
    EXPECT_NEAR(wrap_pi(*node - o.node), 0.0, 1e-10);
    EXPECT_NEAR(wrap_pi(*apogee - o.apogee_longitude()), 0.0, 1e-8);
    EXPECT_NEAR(std::fabs(wrap_pi(*perigee - *apogee)), PI, 1e-15);
    for (double value : {*node, *apogee, *perigee}) {
      EXPECT_GE(value, 0.0);
      EXPECT_LT(value, TWO_PI);
    }
  }
}

TEST(TrueLunarPoints, KernelAndNutationFailures) {
  const double jd = 2460409.25;
  // The Moon is looked up first, relative to the barycentre.
  const spk_writer::TempFile earth_only(
      spk_writer::build({linear(399, 3, jd, {}, {}), linear(301, 399, jd, {}, {})}).bytes);
  const auto kernel = quorin_ephemeris::SpkFile::open(earth_only.path());
  ASSERT_TRUE(kernel);
  const auto node = qv::true_lunar_node_geocentric(*kernel, TT(jd, 0.0), jd);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), qv::OracleError(quorin_ephemeris::SpkError::segment_not_found(301, 3, jd)));
  EXPECT_EQ(node.error().display(), "SPK error: No segment found for body 301 relative to 3 at JD 2460409.25");
  EXPECT_EQ(qv::true_lunar_perigee_geocentric(*kernel, TT(jd, 0.0), jd).error(), node.error());

  // Beyond the nutation's range the kernel is read, then the nutation refuses.
  const double far = J2000 + 21 * DAYS_PER_JULIAN_CENTURY;
  const spk_writer::TempFile distant(
      spk_writer::build({linear(399, 3, far, {}, {}), linear(301, 3, far, {384400.0, 0, 0}, {0, 1.0, 0.1})}).bytes);
  const auto k2 = quorin_ephemeris::SpkFile::open(distant.path());
  ASSERT_TRUE(k2);
  const auto lilith = qv::true_lilith_geocentric(*k2, TT(far, 0.0), far);
  ASSERT_FALSE(lilith);
  const auto* inner = lilith.error().get_if<qv::OracleError::Inner>();
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->text.starts_with("nutation: InvalidEpoch(")) << inner->text;
}

}  // namespace
