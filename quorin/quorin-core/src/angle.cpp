/*
 * Formats an angle as degrees and checks raw radian values before they are used as right
 * ascensions, longitudes, declinations or latitudes. Each validator refuses non-finite input with
 * a NotFinite math error. A right ascension is always wrapped into [0, 2π). A longitude is wrapped
 * only when asked. A latitude reuses the declination check with the ±π/2 limit.
 */
#include "quorin_core/angle.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/float_text.hpp"

namespace quorin_core {

std::string Angle::display() const { return base::fixed_f64(radians * RAD_TO_DEG, 6) + "°"; }

// fmod keeps the sign of x, so a negative remainder is moved up by one turn: x = −π/2 gives r =
// −π/2, which is returned as 3π/2.
double normalize_two_pi(double x) {
  double r = std::fmod(x, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

std::expected<double, AstroError> validate_right_ascension(double x) {
  if (!std::isfinite(x))
    return std::unexpected(
        AstroError::math_error("validate_right_ascension", MathErrorKind::NotFinite, "RA Not Finite"));
  return normalize_two_pi(x);
}

std::expected<double, AstroError> validate_longitude(double x, bool normalise) {
  if (!std::isfinite(x))
    return std::unexpected(AstroError::math_error("validate_longitude", MathErrorKind::NotFinite, "Lon not finite"));
  // With normalise set, a longitude never fails on range. Without it, ±π themselves are accepted.
  if (normalise) return normalize_two_pi(x);
  if (std::fabs(x) > PI)
    return std::unexpected(AstroError::math_error("validate_longitude", MathErrorKind::OutOfRange, "Lon out of range"));
  return x;
}

std::expected<double, AstroError> validate_declination(double x, bool extended) {
  if (!std::isfinite(x))
    return std::unexpected(AstroError::math_error("validate_declination", MathErrorKind::NotFinite, "Dec not Finite"));
  // extended widens the limit to ±π. Both bounds themselves pass, and NaN has already been refused
  // before these comparisons.
  double limit = extended ? PI : HALF_PI;
  if (x < -limit || x > limit) {
    const char* range = extended ? "[-180°, +180°]" : "[-90°, +90°]";
    return std::unexpected(
        AstroError::math_error("validate_declination", MathErrorKind::OutOfRange,
                               fmt::format("Dec {}° out of range {}", base::fixed_f64(x * RAD_TO_DEG, 2), range)));
  }
  return x;
}

std::expected<double, AstroError> validate_latitude(double x) { return validate_declination(x, false); }

}  // namespace quorin_core
