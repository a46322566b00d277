/*
 * Reads a vertical-gnomon sundial at an instant. sundial_reading takes the Sun's sky position and
 * lets cast_shadow fill the shadow fields from its altitude and azimuth. It then forms the local
 * hour angle: IAU 1982 Greenwich mean sidereal time plus east longitude, less the Sun's right
 * ascension.
 */
#include "quorin_sundial/sundial.hpp"

#include <cmath>

#include "quorin_core/angle.hpp"

namespace quorin_sundial {
namespace {

// x mod m into [0, m); a tiny negative remainder that would round up to m is 0.
double wrap(double x, double m) {
  // fmod keeps the sign of x, so a negative remainder is lifted by m: wrap(−30, 360) = 330.
  double r = std::fmod(x, m);
  if (r < 0.0) {
    r += m;
    if (r == m) r = 0.0;
  }
  return r;
}

}  // namespace

namespace detail {

void cast_shadow(const quorin_skywatch::SkyPosition& sun, SundialReading& reading) {
  if (sun.altitude_deg > 1.0) {
    // The shadow points away from the Sun: azimuth 200° gives 20°, 90° gives 270°.
    reading.shadow_azimuth_deg = std::fmod(sun.azimuth_deg + 180.0, 360.0);
    // cot(altitude): 45° gives 1 height, just over 1° about 57.29; the 1° floor keeps it bounded.
    reading.shadow_length = 1.0 / std::tan(sun.altitude_deg * quorin_core::DEG_TO_RAD);
  } else {
    reading.shadow_azimuth_deg.reset();
    reading.shadow_length.reset();
  }
}

}  // namespace detail

SundialReading sundial_reading(const quorin_time::JulianDate& date, const quorin_core::Location& location) {
  SundialReading reading;
  reading.sun = quorin_skywatch::sky_position(quorin_skywatch::SkyBody::Sun, date, location);
  detail::cast_shadow(reading.sun, reading);

  const double hours = quorin_skywatch::gmst82_hours(date.jd1 + date.jd2);
  // longitude() is in radians, GMST in hours; both become degrees.
  const double lst = wrap(location.longitude() * quorin_core::RAD_TO_DEG + hours * 15.0, 360.0);
  // Shifting by 180 folds into [−180, 180): lst − ra = 350 gives wrap(530) − 180 = −10.
  double h = wrap(lst - reading.sun.ra_deg + 180.0, 360.0) - 180.0;
  // Moves the one excluded end so the range is (−180, 180].
  if (h == -180.0) h = 180.0;
  reading.hour_angle_deg = h;
  return reading;
}

}  // namespace quorin_sundial
