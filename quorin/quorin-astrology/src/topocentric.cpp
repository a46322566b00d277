/*
 * Shifts a body's ecliptic longitude and latitude from the Earth's centre to an observer's place.
 * It converts to equatorial coordinates, applies a parallax correction, and converts back.
 */
#include "quorin_astrology/topocentric.hpp"

#include <cmath>

#include "quorin_core/angle.hpp"

namespace quorin_astrology::topocentric {

namespace {

// The Earth's equatorial radius in astronomical units.
constexpr double EARTH_RADIUS_AU = 4.26345225e-5;

double reduce(double x) {
  const double r = std::fmod(x, quorin_core::TWO_PI);
  return r < 0.0 ? r + quorin_core::TWO_PI : r;
}

}  // namespace

std::pair<double, double> topocentric_ecliptic(double longitude, double latitude, double distance_au,
                                               double place_latitude, double ramc, double obliquity) {
  // Points without a distance (lunar points, a mirrored node) and far bodies are left as they are.
  if (distance_au <= 0.0 || distance_au > 50.0) return {reduce(longitude), latitude};
  const double se = std::sin(obliquity), ce = std::cos(obliquity);
  const double dec = std::asin(std::cos(latitude) * se * std::sin(longitude) + std::sin(latitude) * ce);
  const double ra = reduce(std::atan2(std::sin(longitude) * ce - std::tan(latitude) * se, std::cos(longitude)));
  // This is the body's hour angle, taken from the RAMC and the body's right ascension.
  const double h = ramc - ra;
  // p is the horizontal parallax in radians. A distance of 0.00257 AU gives p ≈ 0.0166, about
  // 0.95°; at 50 AU it is under a millionth of a radian.
  const double p = EARTH_RADIUS_AU / distance_au;
  // place_latitude is used directly as the observer's latitude, with the observer placed at one
  // equatorial radius from the centre.
  const double w = std::cos(dec) - p * std::cos(place_latitude) * std::cos(h);
  const double d_ra = std::atan2(-p * std::cos(place_latitude) * std::sin(h), w);
  const double dec2 = std::atan2(std::cos(d_ra) * (std::sin(dec) - p * std::sin(place_latitude)), w);
  const double ra2 = ra + d_ra;
  const double lat2 = std::asin(std::sin(dec2) * ce - std::cos(dec2) * se * std::sin(ra2));
  const double lon2 =
      reduce(std::atan2(ce * std::cos(dec2) * std::sin(ra2) + std::sin(dec2) * se, std::cos(ra2) * std::cos(dec2)));
  // Longitude is reduced into [0, 2π); latitude comes from asin and so lies in [−π/2, π/2].
  return {lon2, lat2};
}

}  // namespace quorin_astrology::topocentric
