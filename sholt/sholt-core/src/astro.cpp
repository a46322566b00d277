/*
 * Computes the Sun's ecliptic longitude and the lunation fraction from days counted since fixed
 * epochs, adding a two-term correction to the Sun's mean longitude.
 */
#include <cmath>
#include <numbers>

#include "sholt_core/astro.hpp"

namespace sholt_core::astro {

std::pair<float, float> astro_from_jd(double jd) {
  const double d = jd - 2451545.0;
  const double g = (0.9856003 * d + 357.528) * std::numbers::pi / 180.0;
  double l = std::fmod((0.9856474 * d + 280.46) + 1.915 * std::sin(g) + 0.02 * std::sin(2.0 * g), 360.0);
  // fmod keeps the sign of its first argument, so dates before the epoch need this shift into [0,
  // 360).
  if (l < 0) l += 360.0;
  constexpr double lunation = 29.530588853;
  double m = std::fmod(jd - 2451550.1, lunation);
  if (m < 0) m += lunation;
  return {static_cast<float>(l), static_cast<float>(m / lunation)};
}

}  // namespace sholt_core::astro
