#include "quorin_coords/frames/itrs.hpp"

#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/location.hpp"
#include "terrestrial.hpp"

namespace quorin_coords {

namespace qc = quorin_core;
using quorin_time::TT;

ITRSPosition ITRSPosition::from_geodetic(double longitude, double latitude, double height, const TT& epoch) {
  constexpr double a = qc::Location::WGS84_A_M;
  constexpr double one_minus_e2 = qc::Location::WGS84_ONE_MINUS_E2;
  const double sp = std::sin(latitude), cp = std::cos(latitude);
  const double n = a / std::sqrt(one_minus_e2 * (sp * sp) + cp * cp);
  return ITRSPosition{(n + height) * cp * std::cos(longitude), (n + height) * cp * std::sin(longitude),
                      (one_minus_e2 * n + height) * sp, epoch};
}

std::tuple<double, double, double> ITRSPosition::to_geodetic() const {
  constexpr double a = qc::Location::WGS84_A_M;
  constexpr double b = WGS84_POLAR_RADIUS_M;
  constexpr double e2 = qc::Location::WGS84_E2;
  const double p = std::sqrt(x * x + y * y);
  // On the spin axis (to double precision: the latitude would round to ±π/2 anyway) the
  // iteration below divides by a vanishing N + h.
  if (p <= 1e-17 * std::fmax(std::fabs(z), a))
    return {0.0, z == 0.0 ? 0.0 : std::copysign(qc::HALF_PI, z), std::fabs(z) - b};
  const double lon = std::atan2(y, x);
  // Bowring's start, then fixed-point iterations on the latitude.
  const double theta = std::atan2(z * a, p * b);
  const double st = std::sin(theta), ct = std::cos(theta);
  double f = z + 42841.31151331357 * st * st * st;  // e'²·b
  double g = p - 42697.67270717997 * ct * ct * ct;  // e²·a
  double phi = 0.0, n = 0.0, h = 0.0;
  for (int k = 0; k < 5; ++k) {
    phi = std::atan2(f, g);
    const double sphi = std::sin(phi);
    n = a / std::sqrt(1.0 - e2 * (sphi * sphi));
    h = p / std::cos(phi) - n;
    f = z;
    g = p * (1.0 - e2 * n / (n + h));
  }
  // p / cos φ loses all precision towards the poles (metres of height a millimetre from the
  // axis); above 45° the height is taken from z instead.
  if (std::fabs(phi) > qc::PI / 4.0) h = z / std::sin(phi) - qc::Location::WGS84_ONE_MINUS_E2 * n;
  return {lon, std::atan2(f, g), h};
}

CoordResult<TIRSPosition> ITRSPosition::to_tirs(const TT& date, const eop::EopParameters& eop) const {
  return TIRSPosition::from_itrs(*this, date, eop);
}

std::string ITRSPosition::display() const { return terrestrial::cartesian_text("ITRS", {x, y, z}, epoch); }

}  // namespace quorin_coords
