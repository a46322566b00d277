/*
 * Semi-arc geometry for a point at a given declination and observer latitude (radians), plus a
 * mundane position that puts the point's hour angle on a four-quadrant scale.
 */
#include "quorin_astrology/mundane.hpp"

#include <cmath>
#include <limits>

#include "quorin_core/angle.hpp"

namespace quorin_astrology::mundane {

using quorin_core::HALF_PI;
using quorin_core::PI;
using quorin_core::TWO_PI;

double ascensional_difference_rad(double declination, double latitude) {
  const double x = std::tan(declination) * std::tan(latitude);
  // The negated test also sends a NaN product here, so circumpolar and invalid inputs both return
  // NaN.
  if (!(std::fabs(x) <= 1.0)) return std::numeric_limits<double>::quiet_NaN();
  return std::asin(x);
}

double diurnal_semi_arc_rad(double declination, double latitude) {
  return HALF_PI + ascensional_difference_rad(declination, latitude);
}

double nocturnal_semi_arc_rad(double declination, double latitude) {
  return HALF_PI - ascensional_difference_rad(declination, latitude);
}

double natal_mundane_position(double ramc, double right_ascension, double declination, double latitude) {
  const double dsa = diurnal_semi_arc_rad(declination, latitude);
  const double nsa = nocturnal_semi_arc_rad(declination, latitude);
  if (std::isnan(dsa) || std::isnan(nsa)) return std::numeric_limits<double>::quiet_NaN();
  // Hour angle, west positive, in (−π, π].
  double h = std::fmod(ramc - right_ascension, TWO_PI);
  if (h < 0.0) h += TWO_PI;
  if (h >= TWO_PI) h -= TWO_PI;
  if (h > PI) h -= TWO_PI;
  // The scale puts the meridian above at 1, setting at 2, the lower meridian at 3 (since dsa + nsa
  // = π), and rising at 0, or approaching 4 from the east below the horizon.
  if (std::fabs(h) <= dsa) return h / dsa + 1.0;
  if (h > dsa) return (h - dsa) / nsa + 2.0;
  return (h + PI) / nsa + 3.0;
}

}  // namespace quorin_astrology::mundane
