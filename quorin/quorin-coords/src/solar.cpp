#include "solar.hpp"

#include <cmath>

#include "base/numeric.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace quorin_coords::solar {

using quorin_core::DEG_TO_RAD;
using quorin_core::TWO_PI;

namespace {

double centuries(const quorin_time::TT& date) { return ((date.jd1() - J2000) + date.jd2()) / DAYS_PER_JULIAN_CENTURY; }

// Equation of the centre, degrees.
double centre_deg(double t, double m) {
  return (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m) + (0.019993 - 0.000101 * t) * std::sin(2.0 * m) +
         0.000289 * std::sin(3.0 * m);
}

double mean_anomaly(double t) { return (357.52911 + 35999.05029 * t - 0.0001537 * t * t) * DEG_TO_RAD; }

// Longitude of the Moon's mean ascending node (radians), which drives the nutation terms.
double node(double t) { return (125.04 - 1934.136 * t) * DEG_TO_RAD; }

// Apparent longitude (radians, not reduced): mean longitude plus the equation of the centre,
// with aberration and the principal nutation term.
double apparent_longitude(double t) {
  double l = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
  double c = centre_deg(t, mean_anomaly(t));
  return (l + c - 0.00569 - 0.00478 * std::sin(node(t))) * DEG_TO_RAD;
}

}  // namespace

CoordResult<ICRSPosition> get_sun_icrs(const quorin_time::TT& date) {
  const double t = centuries(date);
  const double lambda = apparent_longitude(t);
  const double eps = (23.439291 - 0.0130042 * t) * DEG_TO_RAD;
  const double ra = quorin_core::normalize_two_pi(std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda)));
  const double dec = std::asin(std::sin(eps) * std::sin(lambda));
  return ICRSPosition::create(ra, dec);
}

double sun_earth_distance(const quorin_time::TT& date) {
  const double t = centuries(date);
  const double m = mean_anomaly(t);
  const double e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t;
  const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * DEG_TO_RAD * std::sin(m) +
                   (0.019993 - 0.000101 * t) * DEG_TO_RAD * std::sin(2.0 * m) +
                   5.044001538263612e-6 * std::sin(3.0 * m);
  const double nu = m + c;
  return 1.000001018 * (1.0 - e * e) / (1.0 + e * std::cos(nu));
}

// The standard low-precision formulas for the Sun's physical ephemeris: B0 from the node K and
// inclination I of the solar equator; P as the sum of the tilt of the ecliptic pole against the
// celestial pole and of the solar pole against the ecliptic pole; L0 from the Carrington
// rotation at 360°/25.38 per day (sidereal), taken back by the node-to-Sun angle η.
std::tuple<double, double, double> compute_solar_orientation(const quorin_time::TT& date) {
  const double t = centuries(date);
  const double lambda = quorin_core::normalize_two_pi(apparent_longitude(t));
  const double eps0 = (84381.448 - 46.815 * t - 0.00059 * t * t + 0.001813 * t * t * t) * quorin_core::ARCSEC_TO_RAD;
  // True obliquity, with the principal nutation term matching the one in λ.
  const double eps = eps0 + 0.00256 * DEG_TO_RAD * std::cos(node(t));
  const double k = (75.76 + 1.3958333 * t) * DEG_TO_RAD;
  const double i = SOLAR_EQUATOR_INCLINATION;

  const double b0 = std::asin(std::sin(lambda - k) * std::sin(i));
  const double eta = std::atan2(-std::sin(lambda - k) * std::cos(i), -std::cos(lambda - k));
  const double p = std::atan(-std::cos(lambda) * std::tan(eps)) + std::atan(-std::cos(lambda - k) * std::tan(i));
  const double theta = ((date.jd1() - CARRINGTON_EPOCH_JD) + date.jd2()) * (360.0 / 25.38) * DEG_TO_RAD;
  double l0 = std::fmod(std::fmod(eta - theta, TWO_PI), TWO_PI);
  if (l0 < 0.0) l0 += TWO_PI;
  if (l0 >= TWO_PI) l0 = 0.0;  // a tiny negative remainder plus 2π rounds up to 2π
  return {b0, l0, p};
}

double compute_b0(const quorin_time::TT& date) { return std::get<0>(compute_solar_orientation(date)); }
double compute_l0(const quorin_time::TT& date) { return std::get<1>(compute_solar_orientation(date)); }
double compute_p(const quorin_time::TT& date) { return std::get<2>(compute_solar_orientation(date)); }

std::uint32_t carrington_rotation_number(const quorin_time::TT& date) {
  double n = std::floor(((date.jd1() - CARRINGTON_EPOCH_JD) + date.jd2()) / CARRINGTON_SYNODIC_PERIOD_DAYS);
  // Negative and NaN give 0, large values stop at the top of the range; then +1 wrapping.
  std::uint32_t k = n > 0.0 ? base::saturating_cast<std::uint32_t>(n) : 0;
  return k + 1u;
}

}  // namespace quorin_coords::solar
