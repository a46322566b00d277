// The session against the Swiss Ephemeris' built-in analytic ephemeris (geometric places on the
// true equator and equinox of date): ecliptic longitude, latitude and daily rates of the Sun,
// the Moon, the planets and the mean node over 1800-2200, and horizon coordinates for a few
// observers. The two ephemerides are independent fits, so agreement is a matter of arcseconds.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace {

using quorin_sky::Body;
using quorin_sky::EphemerisSession;
using quorin_sky::Instant;

using quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;
constexpr double ARCSEC = 1.0 / 3600.0;  // degrees

double wrap180(double deg) {
  double d = std::fmod(deg, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

class SwissEphemeris : public testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(nullptr); }
  static void TearDownTestSuite() { swe_close(); }

  static const EphemerisSession& session() {
    static const EphemerisSession s = *EphemerisSession::open({});
    return s;
  }
};

// Geometric ecliptic place of date: (lon, lat, distance in AU, and their daily rates).
struct SwissPlace {
  double v[6];
};
SwissPlace swiss(int body, double jd_tt, int32_t extra = 0) {
  SwissPlace out{};
  char err[256] = {0};
  const int32_t flags = SEFLG_MOSEPH | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL | extra;
  const int32_t rc = swe_calc(jd_tt, body, flags, out.v, err);
  EXPECT_GE(rc, 0) << err;
  return out;
}

struct Compared {
  Body body;
  int swiss_body;
  double angle_arcsec;   // on longitude and latitude
  double distance_rel;   // on the distance, relative
};

// Largest differences found over this sweep (longitude / latitude, arcseconds): Sun 0.08/0.04,
// Moon 1.5/1.1, Mercury 0.17/0.09, Venus 0.17/0.12, Mars 0.79/0.31, Jupiter 0.73/0.30, Saturn
// 0.58/0.31, Uranus 0.95/0.31, Neptune 2.7/0.25, Pluto 35/9.7, mean node 0.45. Pluto's theories
// drift apart by about 0.12" a year away from 1950 (the published check file of the full planetary
// theory shows the same drift against the other ephemeris), hence its own tolerance. The rates
// differ by up to 0.37"/day (1.2"/day for the Moon): the session's rates are derivatives of the
// state alone, while the other library's include the turning of the frame of date (precession
// and nutation, about 0.35"/day together).
TEST_F(SwissEphemeris, EclipticPlacesAndRatesOverFourCenturies) {
  const Compared bodies[] = {
      {Body::Sun, SE_SUN, 0.5, 1e-6},           {Body::Moon, SE_MOON, 3.0, 2e-5},
      {Body::Mercury, SE_MERCURY, 1.0, 5e-6},   {Body::Venus, SE_VENUS, 1.0, 5e-6},
      {Body::Mars, SE_MARS, 1.5, 5e-6},         {Body::Jupiter, SE_JUPITER, 1.5, 5e-6},
      {Body::Saturn, SE_SATURN, 1.5, 5e-6},     {Body::Uranus, SE_URANUS, 2.0, 5e-6},
      {Body::Neptune, SE_NEPTUNE, 4.0, 5e-6},   {Body::Pluto, SE_PLUTO, 45.0, 1e-4},
      {Body::MeanNode, SE_MEAN_NODE, 1.0, 0.0},
  };
  using quorin_core::AU_KM;
  for (int year = 1800; year <= 2200; year += 8) {
    const auto month = static_cast<std::uint8_t>(1 + (year * 7) % 12);
    const auto day = static_cast<std::uint8_t>(1 + (year * 13) % 28);
    const auto hour = static_cast<std::uint8_t>((year * 5) % 24);
    const Instant instant = *Instant::from_civil_utc(year, month, day, hour, 17, 42.5);
    const auto tt = instant.tt();
    ASSERT_TRUE(tt);
    const double jd_tt = tt->jd1() + tt->jd2();
    for (const Compared& c : bodies) {
      const auto ours = session().body_apparent(c.body, instant);
      ASSERT_TRUE(ours) << ours.error().display();
      const SwissPlace ref = swiss(c.swiss_body, jd_tt);
      const std::string where = std::string(quorin_sky::to_string(c.body)) + " at " + instant.to_iso8601();
      EXPECT_LT(std::fabs(wrap180(ours->ecliptic.lon_rad * RAD_TO_DEG - ref.v[0])), c.angle_arcsec * ARCSEC) << where;
      EXPECT_LT(std::fabs(ours->ecliptic.lat_rad * RAD_TO_DEG - ref.v[1]), c.angle_arcsec * ARCSEC) << where;
      if (c.body == Body::MeanNode) continue;  // the session gives the points no distance and no rates

      const double rate_arcsec = c.body == Body::Moon ? 2.5 : 1.0;
      EXPECT_NEAR(ours->rates.lon_rad_per_day * RAD_TO_DEG, ref.v[3], rate_arcsec * ARCSEC) << where;
      EXPECT_NEAR(ours->rates.lat_rad_per_day * RAD_TO_DEG, ref.v[4], rate_arcsec * ARCSEC) << where;
      EXPECT_NEAR(ours->ecliptic.distance_km / AU_KM, ref.v[2], c.distance_rel * ref.v[2]) << where;
      // Within half a metre per second, plus 1e-7 of the distance a day.
      EXPECT_NEAR(ours->rates.distance_km_per_day, ref.v[5] * AU_KM, 40.0 + 1e-7 * ours->ecliptic.distance_km) << where;
    }
  }
}

// The mean apogee is modelled differently by the two libraries; only a coarse agreement holds.
TEST_F(SwissEphemeris, MeanLilithCoarsely) {
  for (int year = 1800; year <= 2200; year += 25) {
    const Instant instant = *Instant::from_civil_utc(year, 6, 1, 0, 0, 0.0);
    const auto tt = instant.tt();
    ASSERT_TRUE(tt);
    const auto ours = session().body_apparent(Body::MeanLilith, instant);
    ASSERT_TRUE(ours);
    const SwissPlace ref = swiss(SE_MEAN_APOG, tt->jd1() + tt->jd2());
    EXPECT_LT(std::fabs(wrap180(ours->ecliptic.lon_rad * RAD_TO_DEG - ref.v[0])), 0.15) << year;
  }
}

// Horizon coordinates for observers on several continents. The other library is given the same
// ΔT, so both read the same TT and UT1; its azimuth counts from the south.
TEST_F(SwissEphemeris, HorizonCoordinatesOfObservers) {
  struct Observer {
    double lat_deg, lon_deg, height_m;
  };
  const Observer observers[] = {
      {51.48, -0.13, 20.0}, {-33.87, 151.21, 50.0}, {64.15, -21.94, 0.0}, {-0.18, -78.47, 2850.0}};
  struct Moment {
    std::int32_t year;
    std::uint8_t month, day, hour, minute;
  };
  const Moment moments[] = {{1920, 3, 3, 21, 15}, {1985, 6, 21, 12, 0}, {2000, 1, 1, 6, 30}, {2024, 4, 8, 18, 0}};
  const std::pair<Body, int> bodies[] = {
      {Body::Sun, SE_SUN}, {Body::Moon, SE_MOON}, {Body::Mars, SE_MARS}, {Body::MeanNode, -1}};

  for (const Moment& m : moments) {
    const Instant instant = *Instant::from_civil_utc(m.year, m.month, m.day, m.hour, m.minute, 0.0);
    const double jd_tt = instant.tt()->jd1() + instant.tt()->jd2();
    const double jd_ut1 = instant.ut1()->jd1() + instant.ut1()->jd2();
    swe_set_delta_t_userdef(instant.delta_t_seconds() / 86400.0);
    for (const Observer& o : observers) {
      const auto location = quorin_core::Location::from_degrees(o.lat_deg, o.lon_deg, o.height_m);
      ASSERT_TRUE(location);
      double geopos[3] = {o.lon_deg, o.lat_deg, o.height_m};
      swe_set_topo(o.lon_deg, o.lat_deg, o.height_m);
      for (const auto& [body, swiss_body] : bodies) {
        const auto ours = session().body_apparent(body, instant, *location);
        ASSERT_TRUE(ours) << ours.error().display();
        ASSERT_TRUE(ours->horizon);
        double xin[3];
        double xaz[3];
        if (swiss_body < 0) {
          xin[0] = ours->ecliptic.lon_rad * RAD_TO_DEG;
          xin[1] = 0.0;
          xin[2] = 1.0;
          swe_azalt(jd_ut1, SE_ECL2HOR, geopos, 0.0, 0.0, xin, xaz);
        } else {
          const SwissPlace topo = swiss(swiss_body, jd_tt, SEFLG_TOPOCTR | SEFLG_EQUATORIAL);
          std::copy(topo.v, topo.v + 3, xin);
          swe_azalt(jd_ut1, SE_EQU2HOR, geopos, 0.0, 0.0, xin, xaz);
        }
        const double azimuth_from_north = std::fmod(xaz[0] + 180.0, 360.0);
        const std::string where = std::string(quorin_sky::to_string(body)) + " at " + instant.to_iso8601() + " from " +
                                  std::to_string(o.lat_deg) + ", " + std::to_string(o.lon_deg);
        // Altitude and azimuth × cos(altitude), so that the check means the same near the zenith.
        EXPECT_NEAR(ours->horizon->altitude_rad * RAD_TO_DEG, xaz[1], 3.0 * ARCSEC) << where;
        EXPECT_LT(std::fabs(wrap180(ours->horizon->azimuth_rad * RAD_TO_DEG - azimuth_from_north)) *
                      std::cos(xaz[1] * DEG_TO_RAD),
                  3.0 * ARCSEC)
            << where;
      }
    }
  }
  swe_set_delta_t_userdef(SE_DELTAT_AUTOMATIC);
}

}  // namespace
