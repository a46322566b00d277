#include "lunar.hpp"

#include <algorithm>
#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace quorin_coords::lunar {

using quorin_core::DEG_TO_RAD;
using quorin_core::normalize_two_pi;
using quorin_core::PI;
using quorin_core::TWO_PI;

namespace {

double centuries(double jd1, double jd2) { return ((jd1 - J2000) + jd2) / DAYS_PER_JULIAN_CENTURY; }

double reduce_signed(double x) {
  double r = std::fmod(x, TWO_PI);
  if (r > PI) return r - TWO_PI;
  if (r < -PI) return r + TWO_PI;
  return r;
}

struct Ecliptic {
  double lambda;  // longitude of the mean equinox of date, radians (not reduced)
  double beta;    // latitude, radians
};

// The six largest longitude terms and three latitude terms of the lunar theory.
Ecliptic moon_ecliptic(double t) {
  const double lp = normalize_two_pi((218.3164477 + 481267.88123421 * t) * DEG_TO_RAD);
  const double d = normalize_two_pi((297.8501921 + 445267.1114034 * t) * DEG_TO_RAD);
  const double m = normalize_two_pi((357.5291092 + 35999.0502909 * t) * DEG_TO_RAD);
  const double mp = normalize_two_pi((134.9633964 + 477198.8675055 * t) * DEG_TO_RAD);
  const double f = normalize_two_pi((93.272095 + 483202.0175233 * t) * DEG_TO_RAD);
  double lambda = lp;
  lambda += 6.289 * DEG_TO_RAD * std::sin(mp);
  lambda += 1.274 * DEG_TO_RAD * std::sin(2.0 * d - mp);
  lambda += 0.658 * DEG_TO_RAD * std::sin(2.0 * d);
  lambda += 0.214 * DEG_TO_RAD * std::sin(2.0 * mp);
  lambda -= 0.186 * DEG_TO_RAD * std::sin(m);
  lambda -= 0.114 * DEG_TO_RAD * std::sin(2.0 * f);
  double beta = 5.128 * DEG_TO_RAD * std::sin(f);
  beta += 0.281 * DEG_TO_RAD * std::sin(mp + f);
  beta += 0.278 * DEG_TO_RAD * std::sin(mp - f);
  return {lambda, beta};
}

// Argument of latitude F and longitude of the ascending node Ω (radians in [0, 2π)).
double argument_of_latitude(double t) {
  double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  return normalize_two_pi((93.272095 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000.0 + t4 / 863310000.0) *
                          DEG_TO_RAD);
}

double ascending_node(double t) {
  double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  return normalize_two_pi((125.0445479 - 1934.1362891 * t + 0.0020754 * t2 + t3 / 467441.0 - t4 / 60616000.0) *
                          DEG_TO_RAD);
}

}  // namespace

namespace {

// Right ascension and declination of the Moon on the mean equator of date (not validated).
std::pair<double, double> moon_equatorial(double t) {
  const Ecliptic e = moon_ecliptic(t);
  const double eps = (23.439291 - 0.0130042 * t) * DEG_TO_RAD;
  const double ra = normalize_two_pi(
      std::atan2(std::sin(e.lambda) * std::cos(eps) - std::tan(e.beta) * std::sin(eps), std::cos(e.lambda)));
  const double dec =
      std::asin(std::sin(e.beta) * std::cos(eps) + std::cos(e.beta) * std::sin(eps) * std::sin(e.lambda));
  return {ra, dec};
}

}  // namespace

CoordResult<ICRSPosition> get_moon_icrs(const quorin_time::TT& date) {
  const auto [ra, dec] = moon_equatorial(centuries(date.jd1(), date.jd2()));
  return ICRSPosition::create(ra, dec);
}

// Optical libration: the selenographic longitude and latitude of the Earth as seen from the
// Moon, from the Moon's ecliptic place and the orientation of the lunar equator (node Ω,
// inclination I, prime meridian along the mean longitude, so l = A − F).
std::pair<double, double> compute_optical_libration_internal(double jd1, double jd2) {
  const double t = centuries(jd1, jd2);
  const Ecliptic e = moon_ecliptic(t);
  const double f = argument_of_latitude(t);
  const double om = ascending_node(t);
  const double i = LUNAR_EQUATOR_INCLINATION;
  const double w = e.lambda - om;
  const double a = std::atan2(std::sin(w) * std::cos(e.beta) * std::cos(i) - std::sin(e.beta) * std::sin(i),
                              std::cos(w) * std::cos(e.beta));
  const double l = reduce_signed(a - f);
  const double b =
      reduce_signed(std::asin(-std::sin(w) * std::cos(e.beta) * std::sin(i) - std::sin(e.beta) * std::cos(i)));
  return {l, b};
}

std::pair<double, double> compute_optical_libration(const quorin_time::TT& date) {
  return compute_optical_libration_internal(date.jd1(), date.jd2());
}

std::pair<double, double> compute_sub_earth_point(const quorin_time::TT& date) {
  return compute_optical_libration_internal(date.jd1(), date.jd2());
}

LunarOrientation compute_lunar_orientation(const quorin_time::TT& date) {
  const auto [l, b] = compute_optical_libration(date);
  const double t = centuries(date.jd1(), date.jd2());
  const double om = ascending_node(t);
  const double eps = (23.439291 - 0.0130042 * t - 1.64e-7 * t * t + 5.04e-7 * t * t * t) * DEG_TO_RAD;
  const double i = LUNAR_EQUATOR_INCLINATION;
  // Position angle of the axis: ω is the direction of the lunar pole's projection seen from
  // the Earth's pole, P its angle from the north point of the disk (physical libration left out,
  // as in the libration above).
  const double x = std::sin(i) * std::sin(om);
  const double y = std::sin(i) * std::cos(om) * std::cos(eps) - std::cos(i) * std::sin(eps);
  const double omega = std::atan2(x, y);
  const double alpha = moon_equatorial(t).first;
  const double pa = std::asin(std::clamp(std::sqrt(x * x + y * y) * std::cos(alpha - omega) / std::cos(b), -1.0, 1.0));
  return {l, b, l, b, pa};
}

}  // namespace quorin_coords::lunar
