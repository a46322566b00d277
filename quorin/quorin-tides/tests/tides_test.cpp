/*
 * Checks equilibrium_height_m against known tide sizes and the shape of the bulge. It then checks
 * tide_reading at the point under the Moon against sky positions computed on their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/constants.hpp"
#include "quorin_tides/tides.hpp"
#include "quorin_time/scales.hpp"

using quorin_core::AU_KM;
using quorin_core::RAD_TO_DEG;

namespace {

using namespace quorin_tides;
using quorin_core::Location;
using quorin_time::JulianDate;

// The Moon's mean distance, 384400 km, in AU.
constexpr double MOON_MEAN_DISTANCE_AU = 384400.0 / AU_KM;

TEST(EquilibriumTide, MoonAndSunAtTheZenith) {
  const double moon = equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, 0.0);
  // (6378137/3.844e8)² ≈ 2.753e-4, times GM/r ≈ 12754 m²/s², is ≈ 3.511; over g that is ≈ 0.358 m.
  EXPECT_NEAR(moon, 0.36, 0.005);
  const double sun = equilibrium_height_m(GM_SUN, 1.0, 0.0);
  // The Sun's bulge is a little under half the Moon's.
  EXPECT_NEAR(sun / moon, 0.46, 0.005);
}

TEST(EquilibriumTide, HighUnderAndOppositeTheBodyLowAlongTheHorizon) {
  const double zenith = equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, 0.0);
  EXPECT_GT(equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, 10.0), 0.0);
  // cos²z is the same at 180° as at 0°, so the far side bulges as much.
  EXPECT_NEAR(equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, 180.0), zenith, 1e-15);
  EXPECT_NEAR(equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, 90.0), -zenith / 2.0, 1e-15);
  // Where 3cos²z = 1, so the height changes sign there.
  const double node = std::acos(1.0 / std::sqrt(3.0)) * RAD_TO_DEG;  // 54.7356°
  EXPECT_NEAR(equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, node), 0.0, 1e-12);
  EXPECT_GT(equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, node - 0.1), 0.0);
  EXPECT_LT(equilibrium_height_m(GM_MOON, MOON_MEAN_DISTANCE_AU, node + 0.1), 0.0);
  EXPECT_GT(equilibrium_height_m(GM_SUN, 1.0, 170.0), 0.0);
}

TEST(TideReading, UnderTheMoon) {
  const JulianDate date = quorin_time::utc_from_calendar(2024, 5, 4, 3, 30, 0.0).jd;
  // Stand where the Moon is overhead: latitude its declination, longitude its right ascension
  // less the Greenwich sidereal time.
  const auto moon = quorin_skywatch::sky_position(quorin_skywatch::SkyBody::Moon, date, Location::greenwich());
  const double lst = quorin_skywatch::local_sidereal_deg(date.value(), 0.0);
  // remainder puts the longitude in [−180, 180], where sidereal time equals the Moon's right
  // ascension.
  const double lon = std::remainder(moon.ra_deg - lst, 360.0);
  const Location under = *Location::from_degrees(moon.dec_deg, lon, 0.0);

  const TideReading r = tide_reading(date, under);
  // The Moon stands overhead to within 1e-6°.
  EXPECT_NEAR(r.moon_zenith_deg, 0.0, 1e-6);
  EXPECT_EQ(r.moon_zenith_deg, 90.0 - r.moon.altitude_deg);
  EXPECT_EQ(r.sun_zenith_deg, 90.0 - r.sun.altitude_deg);
  // Exact equality: the same inputs must give the same position.
  EXPECT_EQ(r.moon, quorin_skywatch::sky_position(quorin_skywatch::SkyBody::Moon, date, under));
  EXPECT_EQ(r.sun, quorin_skywatch::sky_position(quorin_skywatch::SkyBody::Sun, date, under));
  EXPECT_EQ(r.total_m, r.moon_m + r.sun_m);
  // Scaled to the mean distance (the height goes as 1/r³), about 0.36 m.
  const double scale = std::pow(r.moon.distance_au / MOON_MEAN_DISTANCE_AU, 3.0);
  EXPECT_NEAR(r.moon_m * scale, 0.36, 0.005);
  EXPECT_NEAR(r.sun_m, equilibrium_height_m(GM_SUN, r.sun.distance_au, r.sun_zenith_deg), 1e-15);
}

}  // namespace
