/*
 * Checks the sky coordinate functions against geometry with known answers and against two outside
 * libraries. ERFA checks the hour-angle conversion and IAU 1982 sidereal time, and the Swiss
 * Ephemeris' Moshier theory checks whole positions. The header's promised ranges, the body order
 * and NaN handling are checked too. Angle comparisons go through angle_diff, so 359.9999 and 0
 * count as close.
 */
#include <erfa.h>
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <limits>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "quorin_time/scales.hpp"

using quorin_core::AU_KM;
using quorin_core::J2000;

namespace {

using namespace quorin_skywatch;
using quorin_core::DEG_TO_RAD;
using quorin_core::Location;
using quorin_core::RAD_TO_DEG;
using quorin_time::JulianDate;

// Sites are at zero height. The from_degrees result is dereferenced without a check, so only valid
// coordinates are passed here.
Location place(double lat, double lon) { return *Location::from_degrees(lat, lon, 0.0); }

// Difference of two angles in degrees, in (−180, 180].
double angle_diff(double a, double b) { return std::remainder(a - b, 360.0); }

// With δ = 0 and the local sidereal time set 90° before or after the right ascension, the hour
// angle is exactly ∓90°. There the point lies on the horizon due east or due west at any latitude,
// poles included.
TEST(EquatorialToHorizontal, EquatorPointsSixHoursFromTheMeridianLieEastAndWestAtEveryLatitude) {
  for (double lat : {-90.0, -66.5, -30.0, 0.0, 12.0, 45.0, 89.9, 90.0}) {
    for (double ra : {0.0, 123.4, 359.5}) {
      SCOPED_TRACE(testing::Message() << "lat " << lat << " ra " << ra);
      const auto [alt_e, az_e] = ecuatorial_a_horizontal(ra, 0.0, ra - 90.0, lat);  // H = −90°
      EXPECT_NEAR(alt_e, 0.0, 1e-9);
      EXPECT_NEAR(az_e, 90.0, 1e-9);
      const auto [alt_w, az_w] = ecuatorial_a_horizontal(ra, 0.0, ra + 90.0, lat);  // H = +90°
      EXPECT_NEAR(alt_w, 0.0, 1e-9);
      EXPECT_NEAR(az_w, 270.0, 1e-9);
    }
  }
}

// With LST equal to RA the hour angle is 0, so the altitude is 90 − |φ − δ|. The body faces south
// when δ < φ and north when δ > φ; for example, φ = 40 and δ = 60 give altitude 70 at azimuth 0.
TEST(EquatorialToHorizontal, UpperCulminationFacesSouthOrNorth) {
  struct Case {
    double lat, dec, azimuth;
  };
  for (const Case c :
       {Case{40.0, 10.0, 180.0}, Case{40.0, 60.0, 0.0}, Case{-30.0, -60.0, 180.0}, Case{-30.0, 10.0, 0.0}}) {
    const auto [alt, az] = ecuatorial_a_horizontal(200.0, c.dec, 200.0, c.lat);
    EXPECT_NEAR(alt, 90.0 - std::fabs(c.lat - c.dec), 1e-9) << c.lat << " " << c.dec;
    EXPECT_NEAR(angle_diff(az, c.azimuth), 0.0, 1e-9) << c.lat << " " << c.dec;
    EXPECT_GE(az, 0.0);
    EXPECT_LT(az, 360.0);
  }
}

// Both offsets reduce to the same hour angle. +180 wraps to −180 and is flipped to +180, and −180
// is flipped the same way, so the two results must be bit-identical.
TEST(EquatorialToHorizontal, HalfATurnEitherWayIsTheSameLowerCulmination) {
  const auto east = ecuatorial_a_horizontal(100.0, 70.0, 280.0, 50.0);  // LST − α = +180
  const auto west = ecuatorial_a_horizontal(100.0, 70.0, -80.0, 50.0);  // LST − α = −180
  EXPECT_EQ(east, west);
  EXPECT_NEAR(east.first, 30.0, 1e-9);  // φ + δ − 90
  // Due north; sin 180° is not exactly 0, and the remainder must not round up to 360.
  EXPECT_GE(east.second, 0.0);
  EXPECT_LT(east.second, 1e-9);
}

// Hour angles run from −175 to 175 in steps of 25, which keeps the grid off the ±180 seam. The
// ERFA azimuth is compared modulo 360.
TEST(EquatorialToHorizontal, AgreesWithErfaOverTheSky) {
  for (double lat = -85.0; lat <= 85.0; lat += 17.0) {
    for (double dec = -80.0; dec <= 80.0; dec += 20.0) {
      for (double ha = -175.0; ha <= 175.0; ha += 25.0) {
        const auto [alt, az] = ecuatorial_a_horizontal(30.0, dec, 30.0 + ha, lat);
        double e_az = 0.0, e_el = 0.0;
        eraHd2ae(ha * DEG_TO_RAD, dec * DEG_TO_RAD, lat * DEG_TO_RAD, &e_az, &e_el);
        EXPECT_NEAR(alt, e_el * RAD_TO_DEG, 1e-9) << lat << " " << dec << " " << ha;
        EXPECT_NEAR(angle_diff(az, e_az * RAD_TO_DEG), 0.0, 1e-8) << lat << " " << dec << " " << ha;
      }
    }
  }
}

// The dates reach centuries away from J2000, which checks that reducing to hours keeps the result
// in range. The tolerance is a thousandth of an arcsecond, both for GMST and for each local time
// formed with an east longitude.
TEST(SiderealTime, MatchesErfaIau1982AndStaysInRangeFarFromJ2000) {
  for (double jd : {J2000, 2451545.25, 2378496.7, 2460408.2, 2524593.9, 2816787.5, 1721425.5}) {
    const double ours = gmst82_hours(jd) * 15.0;
    const double erfa = eraGmst82(jd, 0.0) * RAD_TO_DEG;
    EXPECT_NEAR(angle_diff(ours, erfa) * 3600.0, 0.0, 1e-3) << jd;  // arcseconds
    for (double lon : {-179.9, -77.0, 0.0, 151.2, 180.0}) {
      const double lst = local_sidereal_deg(jd, lon);
      EXPECT_GE(lst, 0.0);
      EXPECT_LT(lst, 360.0);
      EXPECT_NEAR(angle_diff(lst, erfa + lon) * 3600.0, 0.0, 1e-3) << jd << " " << lon;
    }
  }
}

TEST(SkyPositions, TenBodiesInOrderEachAsItsOwnReading) {
  // One UTC instant and one site are used. Every body is read once in bulk and once on its own,
  // and the two readings must compare equal field by field.
  const JulianDate date = quorin_time::utc_from_calendar(2024, 7, 3, 21, 15, 0.0).jd;
  const Location lima = place(-12.0464, -77.0428);
  const SkyPositions all = sky_positions_all(date, lima);
  ASSERT_EQ(all.size(), 10u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The enum value of each entry equals its index, which ties the array order to ALL_SKY_BODIES.
    EXPECT_EQ(static_cast<std::size_t>(all[i].first), i);
    EXPECT_EQ(all[i].second, sky_position(all[i].first, date, lima));
    const SkyPosition& p = all[i].second;
    EXPECT_EQ(p.above_horizon, p.altitude_deg > 0.0);
    EXPECT_GE(p.ra_deg, 0.0);
    EXPECT_LT(p.ra_deg, 360.0);
    EXPECT_GE(p.azimuth_deg, 0.0);
    EXPECT_LT(p.azimuth_deg, 360.0);
  }
  EXPECT_EQ(all[0].first, SkyBody::Sun);
  EXPECT_EQ(all[9].first, SkyBody::Pluto);
  // The Sun is near 1.0167 AU in early July (aphelion).
  EXPECT_NEAR(all[0].second.distance_au, 1.0167, 1e-3);

  // The Moon's distance is its kilometre distance in AU, about 0.00257.
  const auto km = *quorin_ephemeris::ElpMpp02Moon{}.geocentric_position_icrs(date);
  // Dividing by AU_KM rather than multiplying by KM_TO_AU checks the conversion from the other
  // side, to within 1e-15 AU.
  const double moon_au = std::sqrt(km.x * km.x + km.y * km.y + km.z * km.z) / AU_KM;
  EXPECT_NEAR(all[1].second.distance_au, moon_au, 1e-15);
  EXPECT_NEAR(all[1].second.distance_au, 0.00257, 0.00016);
}

TEST(SkyPositions, NonFiniteDateGivesNaNBelowTheHorizon) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (SkyBody body : {SkyBody::Sun, SkyBody::Moon, SkyBody::Mars}) {
    // A NaN first date part makes the summed date NaN. The altitude must then be NaN, and because
    // NaN > 0 is false, above_horizon must be false.
    const SkyPosition p = sky_position(body, JulianDate{nan, 0.0}, place(10.0, 20.0));
    EXPECT_TRUE(std::isnan(p.altitude_deg));
    EXPECT_TRUE(std::isnan(p.azimuth_deg));
    EXPECT_FALSE(p.above_horizon);
  }
}

// Right ascension and declination against the Swiss Ephemeris' built-in analytic ephemeris
// (geometric, J2000/ICRS axes, same time argument); altitude and azimuth against its place run
// through ERFA's IAU 1982 sidereal time and hour-angle conversion.
TEST(SkyPositions, AgreeWithSwissEphemerisAndErfa) {
  swe_set_ephe_path(nullptr);
  const struct {
    SkyBody body;
    int swe;
    double tolerance_arcsec;
  } bodies[] = {{SkyBody::Sun, SE_SUN, 2.0},         {SkyBody::Moon, SE_MOON, 5.0},
                {SkyBody::Mercury, SE_MERCURY, 2.0}, {SkyBody::Venus, SE_VENUS, 3.0},
                {SkyBody::Mars, SE_MARS, 2.0},       {SkyBody::Jupiter, SE_JUPITER, 2.0},
                {SkyBody::Saturn, SE_SATURN, 2.0},   {SkyBody::Uranus, SE_URANUS, 3.0},
                {SkyBody::Neptune, SE_NEPTUNE, 5.0}, {SkyBody::Pluto, SE_PLUTO, 40.0}};
  const Location places[] = {place(-12.0464, -77.0428), place(59.9139, 10.7522), place(-33.8688, 151.2093)};
  // The flags ask for the Moshier analytic theory, equatorial coordinates on J2000/ICRS axes and a
  // purely geometric place: no nutation, light time, aberration or light deflection, which is what
  // sky_position computes.
  const int flags = SEFLG_MOSEPH | SEFLG_EQUATORIAL | SEFLG_J2000 | SEFLG_ICRS | SEFLG_NONUT | SEFLG_TRUEPOS |
                    SEFLG_NOABERR | SEFLG_NOGDEFL;
  for (double jd : {J2000, 2455000.3, 2460409.25, 2462000.8}) {
    for (const auto& b : bodies) {
      double xx[6];
      char err[AS_MAXCH] = "";
      // xx receives right ascension and declination in degrees and distance in AU in its first
      // three entries.
      ASSERT_GE(swe_calc(jd, b.swe, flags, xx, err), 0) << err;
      for (const Location& loc : places) {
        const SkyPosition p = sky_position(b.body, JulianDate{jd, 0.0}, loc);
        // The right-ascension difference is scaled by cos δ so that it measures arc on the sky,
        // which keeps it meaningful near the poles.
        EXPECT_NEAR(angle_diff(p.ra_deg, xx[0]) * 3600.0 * std::cos(xx[1] * DEG_TO_RAD), 0.0, b.tolerance_arcsec)
            << jd << " " << sky_body_name(b.body);
        EXPECT_NEAR((p.dec_deg - xx[1]) * 3600.0, 0.0, b.tolerance_arcsec) << jd << " " << sky_body_name(b.body);
        EXPECT_NEAR(p.distance_au, xx[2], 2e-5 * xx[2]);  // the two theories' radii differ by ~1e-5

        // The hour angle is in radians: ERFA's GMST plus the site's east longitude (already in
        // radians) minus the reference right ascension. Altitude and azimuth then allow twice the
        // body's tolerance.
        const double ha = eraGmst82(jd, 0.0) + loc.longitude() - xx[0] * DEG_TO_RAD;
        double az = 0.0, el = 0.0;
        eraHd2ae(ha, xx[1] * DEG_TO_RAD, loc.latitude(), &az, &el);
        EXPECT_NEAR((p.altitude_deg - el * RAD_TO_DEG) * 3600.0, 0.0, 2.0 * b.tolerance_arcsec);
        // cos(el) turns the azimuth difference into arc on the sky, which shrinks towards the
        // zenith.
        EXPECT_NEAR(angle_diff(p.azimuth_deg, az * RAD_TO_DEG) * 3600.0 * std::cos(el), 0.0, 2.0 * b.tolerance_arcsec);
      }
    }
  }
  swe_close();
}

}  // namespace
