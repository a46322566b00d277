// The observer on the true equator of date, horizon coordinates against ERFA, and the apparent
// topocentric state from a kernel.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../quorin-ephemeris/tests/spk_writer.hpp"
#include "kernel_fixture.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/sidereal.hpp"
#include "quorin_validation/topocentric.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace {

namespace qv = quorin_validation;
using quorin_core::Location;
using quorin_core::Vector3;

using kernel_fixture::straight_line_km_s;
using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;
using quorin_core::TWO_PI;

double gast_of(const quorin_time::UT1& ut1, const quorin_time::TT& tt) {
  return quorin_time::GAST::from_ut1_and_tt(ut1, tt)->angle.radians();
}

TEST(ObserverPosition, GreenwichMeridianAndPole) {
  // Find the moment near J2000 at which Greenwich apparent sidereal time is 0.
  const quorin_time::TT tt(J2000, 0.0);
  double ut1_fraction = 0.0;
  // Each round shifts the UT1 fraction by GAST, wrapped into (-π, π], divided by the sidereal turn
  // per UT day, 2π × 1.0027378…; four rounds bring GAST within 1e-13 of zero.
  for (int k = 0; k < 4; ++k) {
    const double theta = std::remainder(gast_of({J2000, ut1_fraction}, tt), TWO_PI);
    ut1_fraction -= theta / (TWO_PI * 1.00273781191135448);
  }
  const quorin_time::UT1 ut1(J2000, ut1_fraction);
  ASSERT_NEAR(std::remainder(gast_of(ut1, tt), TWO_PI), 0.0, 1e-13);
  const auto origin = qv::observer_position_tet_km(*Location::from_degrees(0, 0, 0), ut1, tt);
  ASSERT_TRUE(origin);
  // With GAST zero, latitude 0 and longitude 0, the observer lies on the x axis at the WGS84
  // equatorial radius.
  EXPECT_NEAR(origin->x, 6378.137, 1e-9);
  EXPECT_NEAR(origin->y, 0.0, 1e-9);
  EXPECT_EQ(origin->z, 0.0);
  // At the pole the sidereal angle does not matter.
  const auto pole = qv::observer_position_tet_km(*Location::from_degrees(90, 0, 0), ut1, tt);
  ASSERT_TRUE(pole);
  // At the pole z is the WGS84 polar radius and x and y vanish.
  EXPECT_NEAR(pole->z, 6356.752314245179, 1e-9);
  EXPECT_NEAR(std::hypot(pole->x, pole->y), 0.0, 1e-9);
}

TEST(ObserverPosition, WgsPlaceTurnedBySiderealTime) {
  const quorin_time::UT1 ut1(2460409.5, 0.7312);
  const quorin_time::TT tt(2460409.5, 0.7312 + 69.2 / SECONDS_PER_DAY);
  const double theta = gast_of(ut1, tt);
  // The places include a negative height and a height of 8848 m.
  for (const auto& [lat, lon, h] : {std::tuple{51.4779, -0.0015, 46.0}, std::tuple{-33.9, 18.4, 1200.0},
                                    std::tuple{64.1, -21.9, -30.0}, std::tuple{0.0, 179.9, 8848.0}}) {
    const Location where = *Location::from_degrees(lat, lon, h);
    const auto ours = qv::observer_position_tet_km(where, ut1, tt);
    ASSERT_TRUE(ours);
    double xyz[3];
    // eraGd2gc with ellipsoid 1 (WGS84) gives Earth-fixed metres; turning them by GAST about z and
    // dividing by 1000 must match the kilometres returned.
    ASSERT_EQ(eraGd2gc(1, where.longitude(), where.latitude(), h, xyz), 0);
    const double c = std::cos(theta), s = std::sin(theta);
    EXPECT_NEAR(ours->x, (xyz[0] * c - xyz[1] * s) / 1000.0, 1e-9) << lat;
    EXPECT_NEAR(ours->y, (xyz[0] * s + xyz[1] * c) / 1000.0, 1e-9) << lat;
    EXPECT_NEAR(ours->z, xyz[2] / 1000.0, 1e-9) << lat;
  }
  // A date the sidereal time refuses.
  const auto bad =
      qv::observer_position_tet_km(*Location::from_degrees(0, 0, 0), {J2000 + 30 * DAYS_PER_JULIAN_CENTURY, 0.0},
                                   {J2000 + 30 * DAYS_PER_JULIAN_CENTURY, 0.0});
  ASSERT_FALSE(bad);
  // The sidereal-time failure reaches the caller as an Inner error whose text starts with "GAST:
  // ".
  const auto* inner = bad.error().get_if<qv::OracleError::Inner>();
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->text.starts_with("GAST: InvalidEpoch(")) << inner->text;
}

TEST(HorizonCoordinates, AgainstErfaAndOnTheMeridian) {
  const double last = 1.234;
  for (double lat : {-1.2, -0.3, 0.0, 0.7, 1.4})
    for (double ha : {-2.9, -1.0, 0.0, 0.4, 3.0})
      for (double dec : {-1.1, -0.2, 0.25, 1.3}) {
        // The vector is built from hour angle and declination via ra = LAST − ha and scaled by 7,
        // so its length must not affect the result.
        const double ra = last - ha;
        const Vector3 v{std::cos(dec) * std::cos(ra) * 7.0, std::cos(dec) * std::sin(ra) * 7.0, std::sin(dec) * 7.0};
        const auto [alt, az] = qv::alt_az_from_topocentric(v, lat, last);
        double e_az, e_el;
        eraHd2ae(ha, dec, lat, &e_az, &e_el);
        EXPECT_NEAR(alt, e_el, 1e-12);
        // Azimuths are compared modulo 2π but must also lie in [0, 2π).
        EXPECT_NEAR(std::remainder(az - e_az, TWO_PI), 0.0, 1e-12);
        EXPECT_GE(az, 0.0);
        EXPECT_LT(az, TWO_PI);
      }
  // On the meridian: due south below the pole's altitude, due north above it.
  const double lat = 0.8;
  // At latitude 0.8 a meridian object at declination 0.2 culminates south of the zenith (azimuth
  // π); at 1.2 it lies north of it (azimuth 0).
  EXPECT_NEAR(qv::alt_az_from_topocentric({std::cos(0.2), 0, std::sin(0.2)}, lat, 0.0).second, M_PI, 1e-15);
  EXPECT_EQ(qv::alt_az_from_topocentric({std::cos(1.2), 0, std::sin(1.2)}, lat, 0.0).second, 0.0);
  // A zero vector gives a NaN altitude.
  EXPECT_TRUE(std::isnan(qv::alt_az_from_topocentric({0, 0, 0}, lat, 0.0).first));
}

// A kernel with the Sun, the Earth-Moon barycentre and the Earth on straight lines; the body
// (Mars, 4) far away.
TEST(TopocentricState, ObserverTakenOffTheApparentState) {
  const double jd = 2460409.75;
  // Segments are Sun and Earth-Moon barycentre about 0, Earth about 3, and Mars about 0, each
  // moving in a straight line in km/s.
  const spk_writer::TempFile file(
      spk_writer::build({straight_line_km_s(10, 0, jd, {-1e5, 5e4, 0}, {}),
                         straight_line_km_s(3, 0, jd, {9e7, -1.1e8, -4.8e7}, {25, 18, 8}),
                         straight_line_km_s(399, 3, jd, {3000, 1000, -200}, {0.01, 0.02, 0}),
                         straight_line_km_s(4, 0, jd, {-2e8, 1.5e8, 7e7}, {-10, -15, -6})})
          .bytes);
  const auto oracle = qv::Oracle::create(file.path());
  ASSERT_TRUE(oracle) << oracle.error().display();
  const Location where = *Location::from_degrees(-12.05, -77.04, 150.0);

  const auto geo = oracle->corrected_state(4, 399, jd, qv::Frame::TrueEquatorEquinoxOfDate, {true, true, true});
  const auto topo = qv::apparent_topocentric_state(*oracle, 4, jd, where, 0.0);
  ASSERT_TRUE(geo && topo);
  // With ΔT = 0, UT1 is TT itself.
  const auto tt = *quorin_time::TDB(jd, 0.0).to_tt_greenwich();
  const auto o = *qv::observer_position_tet_km(where, quorin_time::UT1(tt.jd), tt);
  // The topocentric position is exactly the geocentric one minus the observer's place, and the
  // velocity is left unchanged.
  EXPECT_EQ(topo->position, (Vector3{geo->position.x - o.x, geo->position.y - o.y, geo->position.z - o.z}));
  EXPECT_EQ(topo->velocity, geo->velocity);

  // Opening the kernel by path must give the same state as the oracle built above.
  const auto with_kernel = qv::apparent_topocentric_with_kernel(file.path(), 4, jd, where, 0.0);
  ASSERT_TRUE(with_kernel);
  EXPECT_EQ(*with_kernel, *topo);

  // Horizon coordinates: the same vector with the local apparent sidereal time.
  const double dt = 69.0;
  const auto altaz = qv::apparent_alt_az(*oracle, 4, jd, where, dt);
  ASSERT_TRUE(altaz);
  // UT1 is TT minus ΔT seconds; LAST is GAST turned to the observer's longitude.
  const quorin_time::UT1 ut1(tt.jd1(), tt.jd2() - dt / SECONDS_PER_DAY);
  const auto t = *qv::apparent_topocentric_state(*oracle, 4, jd, where, dt);
  const double last = quorin_time::GAST::from_ut1_and_tt(ut1, tt)->to_last(where).angle.radians();
  EXPECT_EQ(*altaz, qv::alt_az_from_topocentric(t.position, where.latitude(), last));
}

TEST(TopocentricState, ErrorsPassThrough) {
  const Location where = *Location::from_degrees(10, 20, 0);
  // The built-in theories give no light-time-corrected state.
  const auto none = qv::apparent_topocentric_with_kernel(std::nullopt, 4, 2460409.5, where, 69.0);
  ASSERT_FALSE(none);
  // Without a kernel the built-in theory's refusal comes back as an Inner error.
  EXPECT_EQ(none.error(), qv::OracleError::inner("VSOP2013 backend does not yet support light-time correction"));
  const auto missing =
      qv::apparent_topocentric_with_kernel(std::filesystem::path("/nonexistent/k.bsp"), 4, 2460409.5, where, 69.0);
  ASSERT_FALSE(missing);
  // A path that does not exist yields a KernelLoad error.
  EXPECT_NE(missing.error().get_if<qv::OracleError::KernelLoad>(), nullptr);
}

}  // namespace
