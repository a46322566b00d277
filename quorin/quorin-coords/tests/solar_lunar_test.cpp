// Solar and lunar orientation, heliographic and selenographic frames.
#include <gtest/gtest.h>

#include <cmath>

#include <erfa.h>

#include "lunar.hpp"
#include "quorin_coords/frames/heliographic.hpp"
#include "quorin_coords/frames/selenographic.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "solar.hpp"

using quorin_core::J2000;
using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;

namespace qc = quorin_coords;
namespace solar = quorin_coords::solar;
namespace lunar = quorin_coords::lunar;
using quorin_core::DEG_TO_RAD;
using quorin_core::PI;
using quorin_core::RAD_TO_DEG;
using quorin_core::TWO_PI;
using quorin_time::TT;

namespace {

// std::remainder maps a degree difference into [−180, 180], so angles on either side of 0°/360°
// compare as close; it is applied only to differences.
double wrap_deg(double d) { return std::remainder(d, 360.0); }

// P, B0 and L0 of the Sun from the IAU rotation model (pole α0 = 286.13°, δ0 = 63.87°,
// W = 84.176° + 14.1844° per day) and the reference Earth ephemeris, with the light time.
struct SunAxis {
  double p, b0, l0;  // degrees
};

// Builds an independent reference from ERFA: n is the solar pole as an ICRS unit vector, eraEpv00
// gives the heliocentric Earth position, and s is the unit vector from Earth to Sun.
SunAxis reference_sun_axis(double jd) {
  const double a0 = 286.13 * DEG_TO_RAD, d0 = 63.87 * DEG_TO_RAD;
  double n[3] = {std::cos(d0) * std::cos(a0), std::cos(d0) * std::sin(a0), std::sin(d0)};
  double pvh[2][3], pvb[2][3];
  eraEpv00(jd, 0.0, pvh, pvb);
  double dist = eraPm(pvh[0]);
  double s[3] = {-pvh[0][0] / dist, -pvh[0][1] / dist, -pvh[0][2] / dist};  // Earth to Sun
  double npb[3][3], sp[3], np[3], east[3], north[3], z[3] = {0, 0, 1}, r;
  // The precession-nutation matrix carries the pole and Sun direction to the true equator of date,
  // because P is measured from celestial north of date, not from ICRS north.
  eraPnm06a(jd, 0.0, npb);
  eraRxp(npb, s, sp);
  eraRxp(npb, n, np);
  // east = z × s′, normalized, lies in the sky plane; north = s′ × east completes the frame, and P
  // is the atan2 of the pole's east and north components, counted from north through east.
  eraPxp(z, sp, east);
  eraPn(east, &r, east);
  eraPxp(sp, east, north);
  SunAxis out;
  out.p = std::atan2(eraPdp(np, east), eraPdp(np, north)) * RAD_TO_DEG;
  // The Earth direction seen from the Sun is −s, so B0, the latitude of the disk centre, is the
  // arcsine of n·(−s).
  out.b0 = std::asin(-eraPdp(n, s)) * RAD_TO_DEG;
  // The rotation angle uses the time the light left the Sun: jd less the light time dist / c in
  // days.
  const double w = (84.176 + 14.1844 * (jd - J2000 - dist / SPEED_OF_LIGHT_AU_PER_DAY)) * DEG_TO_RAD;
  // q lies at α0 + 90° on the ICRS equator, the node of the solar equator; x is q turned by W
  // about n, and y = n × x, giving a right-handed frame fixed to the rotating Sun.
  double q[3] = {std::cos(a0 + PI / 2), std::sin(a0 + PI / 2), 0}, nq[3], x[3], y[3];
  eraPxp(n, q, nq);
  for (int i = 0; i < 3; ++i) x[i] = std::cos(w) * q[i] + std::sin(w) * nq[i];
  eraPxp(n, x, y);
  double e[3] = {-s[0], -s[1], -s[2]};
  // L0 is the longitude of the Earth direction e in that rotating frame.
  out.l0 = std::atan2(eraPdp(e, y), eraPdp(e, x)) * RAD_TO_DEG;
  return out;
}

}  // namespace

TEST(SolarOrientation, PublishedExample) {
  // 1992 October 13, 0h TD: P = 26.27°, B0 = 5.99°, L0 = 238.63° (published to 0.01°).
  const auto [b0, l0, p] = solar::compute_solar_orientation(TT(2448908.5, 0.0));
  EXPECT_NEAR(p * RAD_TO_DEG, 26.27, 0.006);
  EXPECT_NEAR(b0 * RAD_TO_DEG, 5.99, 0.006);
  EXPECT_NEAR(l0 * RAD_TO_DEG, 238.63, 0.02);
}

TEST(SolarOrientation, SweepOf2024AgainstRotationModel) {
  double prev_l0 = NAN;
  // A 1.37-day step samples the whole span at varied rotation phases.
  for (double jd = 2460310.5; jd < 2460676.5; jd += 1.37) {
    const TT t(jd, 0.0);
    const auto [b0, l0, p] = solar::compute_solar_orientation(t);
    const SunAxis ref = reference_sun_axis(jd);
    EXPECT_NEAR(p * RAD_TO_DEG, ref.p, 0.01) << jd;
    EXPECT_NEAR(b0 * RAD_TO_DEG, ref.b0, 0.01) << jd;
    // L0 is compared through wrap_deg because the model and the reference can fall on opposite
    // sides of 0°/360°.
    EXPECT_NEAR(wrap_deg(l0 * RAD_TO_DEG - ref.l0), 0.0, 0.06) << jd;
    EXPECT_LE(std::fabs(b0), 0.1265363707695889);
    EXPECT_LE(std::fabs(p), 26.32 * DEG_TO_RAD);
    // compute_solar_orientation returns L0 normalized to [0, 2π).
    EXPECT_TRUE(l0 >= 0.0 && l0 < TWO_PI);
    if (!std::isnan(prev_l0)) {
      // At about 13.2° per day, two samples 1.37 days apart differ by about −18.1°; wrap_deg
      // absorbs the jump through 0°.
      EXPECT_NEAR(wrap_deg((l0 - prev_l0) * RAD_TO_DEG), -1.37 * 13.2, 0.3);  // decreasing
    }
    prev_l0 = l0;
    // The single-value functions must return results bit-identical to the combined call.
    EXPECT_EQ(solar::compute_b0(t), b0);
    EXPECT_EQ(solar::compute_l0(t), l0);
    EXPECT_EQ(solar::compute_p(t), p);
  }
}

TEST(SolarModel, DistanceDirectionAndRotationNumber) {
  // sun_earth_distance is in AU.
  EXPECT_NEAR(solar::sun_earth_distance(TT(2460314.5, 0.0)), 0.983, 0.001);  // early January
  EXPECT_NEAR(solar::sun_earth_distance(TT(2460495.5, 0.0)), 1.017, 0.001);  // early July
  // The Sun's ICRS position is a direction only, without a distance, and a NaN date fails.
  auto sun = solar::get_sun_icrs(TT(J2000, 0.0));
  ASSERT_TRUE(sun);
  EXPECT_NEAR(sun->ra() * RAD_TO_DEG, 281.3, 0.05);
  EXPECT_NEAR(sun->dec() * RAD_TO_DEG, -23.0, 0.05);
  EXPECT_FALSE(sun->distance());
  EXPECT_FALSE(solar::get_sun_icrs(TT(NAN, 0.0)));

  // The rotation number counts up one rotation after 2398220.0 (1 there, 2 at 2398248.0); earlier
  // dates and NaN both give 1.
  EXPECT_EQ(solar::carrington_rotation_number(TT(2398220.0, 0.0)), 1u);
  EXPECT_EQ(solar::carrington_rotation_number(TT(2398248.0, 0.0)), 2u);
  EXPECT_EQ(solar::carrington_rotation_number(TT(2000000.0, 0.0)), 1u);
  EXPECT_EQ(solar::carrington_rotation_number(TT(NAN, 0.0)), 1u);
  EXPECT_EQ(solar::carrington_rotation_number(TT(1e20, 0.0)), 0u);  // saturates, then wraps in 32 bits
}

TEST(Heliographic, ConstructorsAndText) {
  // create takes latitude then longitude: longitude −0.5 wraps to 2π − 0.5, latitude 1.6 fails the
  // core range check, exactly π/2 passes, and an infinite longitude fails.
  EXPECT_EQ(qc::HeliographicCarrington::create(0.5, -0.5)->lon(), TWO_PI - 0.5);
  EXPECT_FALSE(qc::HeliographicCarrington::create(1.6, 0));
  EXPECT_EQ(qc::HeliographicCarrington::create(1.6, 0).error().kind(), qc::CoordError::Kind::CoreCalculation);
  EXPECT_TRUE(qc::HeliographicCarrington::create(PI / 2, 0));
  EXPECT_FALSE(qc::HeliographicCarrington::create(0, INFINITY));
  // from_degrees wraps 370° to 10° of longitude.
  EXPECT_NEAR(qc::HeliographicCarrington::from_degrees(10, 370)->lon(), 10 * DEG_TO_RAD, 1e-15);

  EXPECT_EQ(qc::HeliographicCarrington::create(0.1, 1)->display(),
            "HeliographicCarrington(lat=5.729578°, lon=57.295780°)");
  auto r = *qc::Distance::from_au(1);
  // The radius prints through Distance::display, so 1 AU falls in the AU range.
  EXPECT_EQ(qc::HeliographicCarrington::with_radius(0.1, 1, r)->display(),
            "HeliographicCarrington(lat=5.729578°, lon=57.295780°, r=1.000 AU)");
  const TT t(2460400.5, 0.0);
  // The disk centre has latitude B0 and Stonyhurst longitude 0, with no radius.
  auto dc = qc::HeliographicStonyhurst::disk_center(t);
  EXPECT_EQ(dc.lat(), solar::compute_b0(t));
  EXPECT_EQ(dc.lon(), 0.0);
  EXPECT_FALSE(dc.radius());
  EXPECT_EQ(dc.display().rfind("HeliographicStonyhurst(lat=", 0), 0u);
}

TEST(Heliographic, RoundTrips) {
  const TT t(2460400.5, 0.25);
  auto r = *qc::Distance::from_au(0.00465);
  auto c = *qc::HeliographicCarrington::with_radius(0.3, 4.0, r);
  auto s = c.to_stonyhurst(t);
  ASSERT_TRUE(s);
  // Stonyhurst longitude equals Carrington longitude minus L0 at the same time, and the radius
  // survives both directions.
  EXPECT_NEAR(wrap_deg((s->lon() + solar::compute_l0(t) - c.lon()) * RAD_TO_DEG), 0, 1e-12);
  auto back = s->to_carrington(t);
  EXPECT_NEAR(wrap_deg((back->lon() - c.lon()) * RAD_TO_DEG), 0, 1e-12);
  EXPECT_EQ(back->radius(), r);

  // to_icrs passes the radius on as the ICRS distance, and from_icrs recovers latitude, longitude
  // and radius.
  auto icrs = c.to_icrs(t);
  ASSERT_TRUE(icrs);
  EXPECT_EQ(icrs->distance(), r);
  auto again = qc::HeliographicCarrington::from_icrs(*icrs, t);
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->lat(), c.lat(), 1e-13);
  EXPECT_NEAR(wrap_deg((again->lon() - c.lon()) * RAD_TO_DEG), 0, 1e-11);
  EXPECT_EQ(again->radius(), r);
  // A direction without distance also round-trips through Stonyhurst to within 1e-11 degree.
  auto sh = qc::HeliographicStonyhurst::from_icrs(*qc::ICRSPosition::from_degrees(12, 34), t);
  auto sh_back = sh->to_icrs(t);
  EXPECT_NEAR(sh_back->ra() * RAD_TO_DEG, 12, 1e-11);
  EXPECT_NEAR(sh_back->dec() * RAD_TO_DEG, 34, 1e-11);
}

TEST(LunarOrientation, PublishedExampleAndRange) {
  // 1992 April 12, 0h TD: optical libration l = −1.206°, b = +4.194°; axis P = 15.08°.
  // The six-term Moon used here places the Moon to about 0.1°, which bounds the agreement.
  const TT t(2448724.5, 0.0);
  const auto [l, b] = lunar::compute_optical_libration(t);
  EXPECT_NEAR(l * RAD_TO_DEG, -1.206, 0.15);
  EXPECT_NEAR(b * RAD_TO_DEG, 4.194, 0.15);
  const auto o = lunar::compute_lunar_orientation(t);
  EXPECT_NEAR(o.position_angle * RAD_TO_DEG, 15.08, 0.1);
  // The sub-Earth point equals the optical libration, and all entry points, including the jd1/jd2
  // one, return identical pairs.
  EXPECT_EQ(o.sub_earth_lon, o.libration_lon);
  EXPECT_EQ(o.sub_earth_lat, o.libration_lat);
  EXPECT_EQ(lunar::compute_sub_earth_point(t), lunar::compute_optical_libration(t));
  EXPECT_EQ(lunar::compute_optical_libration_internal(t.jd1(), t.jd2()), lunar::compute_optical_libration(t));

  // Over a year the libration reaches its real size (about ±8° and ±7°); the axis stays
  // within about ±25° of north.
  double max_l = 0, max_b = 0;
  // Half-day steps over the year sample enough of the libration cycles for the peak values to
  // approach their real extremes.
  for (double jd = 2460310.5; jd < 2460676.5; jd += 0.5) {
    const TT d(jd, 0.0);
    const auto [ll, bb] = lunar::compute_optical_libration(d);
    max_l = std::fmax(max_l, std::fabs(ll) * RAD_TO_DEG);
    max_b = std::fmax(max_b, std::fabs(bb) * RAD_TO_DEG);
    EXPECT_LT(std::fabs(lunar::compute_lunar_orientation(d).position_angle) * RAD_TO_DEG, 25.0);
    auto moon = lunar::get_moon_icrs(d);
    ASSERT_TRUE(moon);
    // The Moon's ICRS position is a direction only, with declination within 29.5°.
    EXPECT_LT(std::fabs(moon->dec()) * RAD_TO_DEG, 29.5);
    EXPECT_FALSE(moon->distance());
  }
  EXPECT_GT(max_l, 7.0);
  EXPECT_LT(max_l, 8.5);
  EXPECT_GT(max_b, 6.5);
  EXPECT_LT(max_b, 7.0);
}

TEST(Selenographic, PositionsAndVisibility) {
  // create takes latitude then longitude and wraps longitude, so −0.1 becomes 2π − 0.1; latitude
  // −1.6 fails.
  EXPECT_EQ(qc::SelenographicPosition::create(0, -0.1)->lon(), TWO_PI - 0.1);
  EXPECT_FALSE(qc::SelenographicPosition::create(-1.6, 0));
  EXPECT_TRUE(qc::SelenographicPosition::from_degrees(90, 0));
  EXPECT_EQ(qc::SelenographicPosition::create(0.1, 1)->display(), "Selenographic(lat=5.729578°, lon=57.295780°)");

  const TT t(2448724.5, 0.0);
  const auto [l, b] = lunar::compute_optical_libration(t);
  // l is negative at this date, so the sub-Earth longitude shows the wrap as 2π + l, while the
  // latitude is b unchanged.
  ASSERT_LT(l, 0.0);
  auto sub = qc::SelenographicPosition::sub_earth_point(t);
  EXPECT_EQ(sub->lat(), b);
  EXPECT_EQ(sub->lon(), TWO_PI + l);
  EXPECT_TRUE(sub->is_visible_from_earth(t));
  // The sub-Earth point is visible and its antipode (−b, l + π) is not, which checks both sides of
  // the visibility test.
  auto anti = *qc::SelenographicPosition::create(-b, l + PI);
  EXPECT_FALSE(anti.is_visible_from_earth(t));

  auto eq0 = *qc::SelenographicPosition::create(0, 0);
  EXPECT_EQ(eq0.angular_separation(eq0), 0.0);
  // Separation is π both between opposite equator points and from pole to pole.
  EXPECT_NEAR(eq0.angular_separation(*qc::SelenographicPosition::create(0, PI)), PI, 1e-15);
  EXPECT_NEAR(
      qc::SelenographicPosition::create(PI / 2, 0)->angular_separation(*qc::SelenographicPosition::create(-PI / 2, 0)),
      PI, 1e-15);

  auto r = *qc::Distance::from_kilometers(1737.4);
  // Radius in kilometres; a longitude of 5.0 rad is already inside [0, 2π), so the round trip
  // through ICRS must return it unchanged along with latitude and radius.
  auto p = *qc::SelenographicPosition::with_radius(0.2, 5.0, r);
  auto icrs = p.to_icrs(t);
  ASSERT_TRUE(icrs);
  auto back = qc::SelenographicPosition::from_icrs(*icrs, t);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->lat(), 0.2, 1e-13);
  EXPECT_NEAR(back->lon(), 5.0, 1e-13);
  EXPECT_EQ(back->radius(), r);
}
