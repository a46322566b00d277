/*
 * Validates an observer's latitude, longitude and height, and converts the position on the WGS84
 * ellipsoid into its distance from the Earth's axis and its distance from the equatorial plane.
 * from_degrees checks the ranges in degrees, converts to radians and then defers to create, which
 * checks them again in radians. The two conversions return the same pair, one in kilometres and
 * one in metres.
 */
#include "quorin_core/location.hpp"

#include <cmath>
#include <limits>

#include "quorin_core/angle.hpp"

namespace quorin_core {
namespace {

std::unexpected<AstroError> invalid(const char* message) {
  return std::unexpected(AstroError::math_error("location_validation", MathErrorKind::InvalidInput, message));
}

std::unexpected<AstroError> critical_latitude() {
  return std::unexpected(AstroError::math_error("geocentric_conversion", MathErrorKind::DivisionByZero,
                                                "Latitude too close to critical value causing division by zero"));
}

constexpr double EPSILON = std::numeric_limits<double>::epsilon();

}  // namespace

std::expected<Location, AstroError> Location::create(double latitude, double longitude, double height) {
  if (!std::isfinite(latitude)) return invalid("Latitude must be finite");
  if (!std::isfinite(longitude)) return invalid("Longitude must be finite");
  if (!std::isfinite(height)) return invalid("Height must be finite");
  if (std::fabs(latitude) > HALF_PI) return invalid("Latitude outside valid range [-π/2, π/2]");
  if (std::fabs(longitude) > PI) return invalid("Longitude outside valid range [-π, π]");
  // Height is in metres, and the bounds −12000 and 100000 are themselves accepted.
  if (height < -12000.0 || height > 100000.0) return invalid("Height outside reasonable range [-12000, 100000] meters");
  return Location(latitude, longitude, height);
}

std::expected<Location, AstroError> Location::from_degrees(double latitude_deg, double longitude_deg, double height_m) {
  if (!std::isfinite(latitude_deg)) return invalid("Latitude degrees must be finite");
  if (!std::isfinite(longitude_deg)) return invalid("Longitude degrees must be finite");
  if (std::fabs(latitude_deg) > 90.0) return invalid("Latitude outside valid range [-90, 90] degrees");
  if (std::fabs(longitude_deg) > 180.0) return invalid("Longitude outside valid range [-180, 180] degrees");
  return create(latitude_deg * DEG_TO_RAD, longitude_deg * DEG_TO_RAD, height_m);
}

std::expected<std::pair<double, double>, AstroError> Location::to_geocentric_km() const {
  double s = std::sin(latitude_), c = std::cos(latitude_);
  // w = 1 − e²sin²φ and n = a/√w. The result is ((n+h)cosφ, ((1−e²)n+h)sinφ).
  double w = 1.0 - WGS84_E2 * s * s;
  // A w at or below machine epsilon is refused before it would be divided by its square root.
  if (w <= EPSILON) return critical_latitude();
  double n = WGS84_A_KM / std::sqrt(w);
  // Height is stored in metres, so it is scaled to kilometres to match WGS84_A_KM.
  double h_km = height_ / 1000.0;
  return std::pair{c * (n + h_km), s * (WGS84_ONE_MINUS_E2 * n + h_km)};
}

std::expected<std::pair<double, double>, AstroError> Location::to_geocentric_meters() const {
  double s = std::sin(latitude_), c = std::cos(latitude_);
  // This w, (1−e²)sin²φ + cos²φ, equals the kilometre form's 1 − e²sin²φ algebraically but rounds
  // differently. The two results therefore need not agree to the last bit once scaled.
  double w = WGS84_ONE_MINUS_E2 * s * s + c * c;
  if (w <= EPSILON) return critical_latitude();
  double n = WGS84_A_M / std::sqrt(w);
  return std::pair{c * (n + height_), s * (WGS84_ONE_MINUS_E2 * n + height_)};
}

}  // namespace quorin_core
