/*
 * Checks the sundial module against its geometry: the 1° shadow threshold and the opposite
 * azimuth, and a zero hour angle at apparent noon found by bisection. It also compares the hour
 * angle with ERFA's eraGmst82, and the hour-line angles and layouts with closed forms for each
 * dial kind.
 */
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_sundial/dial.hpp"
#include "quorin_sundial/sundial.hpp"
#include "quorin_time/scales.hpp"

namespace {

using namespace quorin_sundial;
using quorin_core::Location;
using quorin_core::RAD_TO_DEG;
using quorin_time::JulianDate;

// Dereferences the from_degrees result unchecked, so each call passes coordinates in range.
Location place(double lat, double lon) { return *Location::from_degrees(lat, lon, 0.0); }
// remainder gives a signed difference in [−180, 180], so 359.9999 against 0 compares as −0.0001.
double angle_diff(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(Shadow, OnlyWhileTheSunStandsMoreThanOneDegreeHigh) {
  quorin_skywatch::SkyPosition sun{};
  sun.azimuth_deg = 200.0;
  SundialReading reading;

  // Exactly 1° gives no shadow, because the test is strictly greater.
  sun.altitude_deg = 1.0;
  detail::cast_shadow(sun, reading);
  EXPECT_FALSE(reading.shadow_azimuth_deg || reading.shadow_length);

  // The next double above 1° casts a shadow of cot(1°) ≈ 57.29 heights; azimuth 200 flips to 20.
  sun.altitude_deg = std::nextafter(1.0, 2.0);
  detail::cast_shadow(sun, reading);
  ASSERT_TRUE(reading.shadow_azimuth_deg && reading.shadow_length);
  EXPECT_NEAR(*reading.shadow_length, 57.29, 0.01);
  EXPECT_EQ(*reading.shadow_azimuth_deg, 20.0);

  sun.altitude_deg = 45.0;
  // A Sun due east at 45° puts the shadow due west at one gnomon height.
  sun.azimuth_deg = 90.0;
  detail::cast_shadow(sun, reading);
  EXPECT_NEAR(*reading.shadow_length, 1.0, 1e-12);
  EXPECT_EQ(*reading.shadow_azimuth_deg, 270.0);

  // Below the horizon the values left by the previous call are reset.
  sun.altitude_deg = -20.0;
  detail::cast_shadow(sun, reading);
  EXPECT_FALSE(reading.shadow_azimuth_deg || reading.shadow_length);
}

// The instant of local apparent noon near the given date, by bisection on the hour angle.
double apparent_noon(double jd_near, const Location& loc) {
  // Brackets ±0.25 day around the guess, so the hour angle runs through zero once: negative before
  // noon.
  double lo = jd_near - 0.25, hi = jd_near + 0.25;
  for (int i = 0; i < 60; ++i) {
    // A negative hour angle at mid means noon is later, so lo moves up. Sixty halvings shrink the
    // half-day bracket below the spacing of doubles near these dates.
    const double mid = (lo + hi) / 2.0;
    (sundial_reading(JulianDate{mid, 0.0}, loc).hour_angle_deg < 0.0 ? lo : hi) = mid;
  }
  return (lo + hi) / 2.0;
}

TEST(SundialReading, AtApparentNoonTheShadowPointsAwayFromTheSun) {
  // Oslo lies north of the Sun's declination in March, Sydney south of it; in December the Sun
  // stands south of Lima's zenith, so a southern-hemisphere shadow still points north.
  struct Case {
    double lat, lon, shadow;
  };
  const double date = quorin_time::utc_from_calendar(2024, 3, 20, 12, 0, 0.0).jd.value();
  for (const Case c : {Case{59.9139, 10.7522, 0.0}, Case{-33.8688, 151.2093, 180.0}}) {
    const Location loc = place(c.lat, c.lon);
    // Moves the 12 UT guess by −lon/360 day: 10.75° east is about 43 minutes earlier.
    const double noon = apparent_noon(date - c.lon / 360.0, loc);
    const SundialReading r = sundial_reading(JulianDate{noon, 0.0}, loc);
    EXPECT_NEAR(r.hour_angle_deg, 0.0, 1e-6);
    ASSERT_TRUE(r.shadow_azimuth_deg);
    // Noon shadow points north (0) where the Sun culminates south of the zenith, south (180) where
    // it culminates north.
    EXPECT_NEAR(angle_diff(*r.shadow_azimuth_deg, c.shadow), 0.0, 1e-4) << c.lat;
    // Dividing by RAD_TO_DEG turns degrees into radians for tan.
    EXPECT_NEAR(*r.shadow_length, 1.0 / std::tan(r.sun.altitude_deg / RAD_TO_DEG), 1e-12);
    // 0.1 day is about 36° of hour angle on either side of noon.
    EXPECT_LT(sundial_reading(JulianDate{noon - 0.1, 0.0}, loc).hour_angle_deg, 0.0);  // morning
    EXPECT_GT(sundial_reading(JulianDate{noon + 0.1, 0.0}, loc).hour_angle_deg, 0.0);  // afternoon
  }
  const Location lima = place(-12.0464, -77.0428);
  const double december = quorin_time::utc_from_calendar(2024, 12, 21, 17, 0, 0.0).jd.value();
  // 17 UT is near local noon at 77° W (77/15 ≈ 5.1 hours behind).
  const SundialReading r = sundial_reading(JulianDate{apparent_noon(december, lima), 0.0}, lima);
  ASSERT_TRUE(r.shadow_azimuth_deg);
  EXPECT_NEAR(angle_diff(*r.shadow_azimuth_deg, 0.0), 0.0, 1e-4);
}

TEST(SundialReading, HourAngleIsIau1982SiderealTimeLessTheSunsRightAscension) {
  // Longitude 180° puts local sidereal time at the far end of the wrap.
  const Location places[] = {place(59.9139, 10.7522), place(-12.0464, -77.0428), place(0.0, 180.0)};
  for (const Location& loc : places) {
    // Steps of 0.37 day land at a different time of day on each sample.
    for (double jd = 2460310.5; jd < 2460320.5; jd += 0.37) {
      const SundialReading r = sundial_reading(JulianDate{jd, 0.0}, loc);
      EXPECT_GT(r.hour_angle_deg, -180.0);
      EXPECT_LE(r.hour_angle_deg, 180.0);
      // eraGmst82 and longitude() are radians; angle_diff absorbs any difference of a whole turn.
      const double expected = (eraGmst82(jd, 0.0) + loc.longitude()) * RAD_TO_DEG - r.sun.ra_deg;
      EXPECT_NEAR(angle_diff(r.hour_angle_deg, expected), 0.0, 1e-7) << jd;
      // Shadow presence must follow the same strict 1° rule as cast_shadow.
      EXPECT_EQ(r.shadow_azimuth_deg.has_value(), r.sun.altitude_deg > 1.0);
    }
  }
}

TEST(HourLines, AnglesOnThePlate) {
  // atan2(sin 30°·sin 45°, cos 45°) = atan(0.5) ≈ 26.565°.
  EXPECT_NEAR(hour_line_angle_deg(DialKind::Horizontal, 30.0, 45.0), std::atan(0.5) * RAD_TO_DEG, 1e-12);
  EXPECT_NEAR(hour_line_angle_deg(DialKind::Horizontal, 30.0, 45.0), 26.57, 0.005);
  EXPECT_NEAR(hour_line_angle_deg(DialKind::Horizontal, 30.0, -45.0), -26.565, 0.001);
  // A vertical dial at latitude φ is a horizontal one at 90° − φ.
  EXPECT_NEAR(hour_line_angle_deg(DialKind::Vertical, 40.0, 30.0),
              hour_line_angle_deg(DialKind::Horizontal, 50.0, 30.0), 1e-12);
  for (double h = -90.0; h <= 90.0; h += 15.0) {
    // cos 0 = sin 90° = 1, so these dials mark the hour angle itself.
    EXPECT_NEAR(hour_line_angle_deg(DialKind::Vertical, 0.0, h), h, 1e-12);
    EXPECT_NEAR(hour_line_angle_deg(DialKind::Horizontal, 90.0, h), h, 1e-12);
    EXPECT_EQ(hour_line_angle_deg(DialKind::Equatorial, 37.0, h), h);
  }
}

TEST(HourLines, LayoutsOfThirteenLinesWithTheirGnomons) {
  struct Case {
    DialKind kind;
    double lat, gnomon;
  };
  for (const Case c : {Case{DialKind::Equatorial, 51.5, 90.0}, Case{DialKind::Equatorial, -33.0, 90.0},
                       Case{DialKind::Horizontal, 90.0, 90.0}, Case{DialKind::Horizontal, -35.0, 35.0},
                       Case{DialKind::Vertical, -35.0, 55.0}, Case{DialKind::Vertical, 60.0, 30.0}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << c.lat);
    const DialLayout layout = dial_layout(c.kind, c.lat);
    ASSERT_EQ(layout.hour_lines.size(), 13u);
    EXPECT_EQ(layout.kind, c.kind);
    EXPECT_EQ(layout.latitude_deg, c.lat);
    EXPECT_NEAR(layout.gnomon_angle_deg, c.gnomon, 1e-12);
    for (int k = 0; k <= 12; ++k) {
      const HourLine& line = layout.hour_lines[static_cast<std::size_t>(k)];
      EXPECT_EQ(line.hour_angle_deg, -90.0 + 15.0 * k);
      EXPECT_EQ(line.clock_hour, 6.0 + k);
      EXPECT_EQ(line.line_angle_deg, hour_line_angle_deg(c.kind, c.lat, line.hour_angle_deg));
    }
    if (c.kind == DialKind::Equatorial || c.lat == 90.0) {
      for (const HourLine& line : layout.hour_lines) EXPECT_NEAR(line.line_angle_deg, line.hour_angle_deg, 1e-12);
    }
    // The six-o'clock lines lie along the east-west line of the plate.
    EXPECT_NEAR(std::fabs(layout.hour_lines.front().line_angle_deg), 90.0, 1e-12);
    // fabs because a southern horizontal dial has sin φ < 0, turning +90 into −90.
    EXPECT_NEAR(std::fabs(layout.hour_lines.back().line_angle_deg), 90.0, 1e-12);
    // Index 6 is hour angle 0, the noon line.
    EXPECT_NEAR(layout.hour_lines[6].line_angle_deg, 0.0, 1e-12);
  }
}

}  // namespace
