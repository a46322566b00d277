/*
 * Computes the equilibrium tide at an instant. tide_reading takes the Moon's and Sun's sky
 * positions, turns each altitude into a zenith distance and passes GM, distance and zenith
 * distance to equilibrium_height_m. The total is the plain sum of the two heights.
 */
#include "quorin_tides/tides.hpp"

#include <cmath>

#include "quorin_core/angle.hpp"

namespace quorin_tides {

double equilibrium_height_m(double gm, double distance_au, double zenith_deg) {
  // (R/r)² times GM/r makes the height fall as 1/r³.
  const double r = distance_au * AU_M;
  const double ratio = EARTH_RADIUS_M / r;
  const double c = std::cos(zenith_deg * quorin_core::DEG_TO_RAD);
  // The factor is 1 at z = 0° or 180°, −1/2 at 90° and zero where cos²z = 1/3; dividing by g turns
  // potential into metres.
  return ratio * ratio * (gm / r) * ((3.0 * c * c - 1.0) / 2.0) / STANDARD_GRAVITY;
}

TideReading tide_reading(const quorin_time::JulianDate& date, const quorin_core::Location& location) {
  using quorin_skywatch::SkyBody;
  TideReading out;
  out.moon = quorin_skywatch::sky_position(SkyBody::Moon, date, location);
  out.sun = quorin_skywatch::sky_position(SkyBody::Sun, date, location);
  out.moon_zenith_deg = 90.0 - out.moon.altitude_deg;
  out.sun_zenith_deg = 90.0 - out.sun.altitude_deg;
  out.moon_m = equilibrium_height_m(GM_MOON, out.moon.distance_au, out.moon_zenith_deg);
  out.sun_m = equilibrium_height_m(GM_SUN, out.sun.distance_au, out.sun_zenith_deg);
  out.total_m = out.moon_m + out.sun_m;
  return out;
}

}  // namespace quorin_tides
