#pragma once
#include <expected>
#include <string>

#include "quorin_core/constants.hpp"
#include "quorin_core/errors.hpp"

namespace quorin_core {

// An angle in radians.
struct Angle {
  double radians = 0.0;

  static constexpr Angle from_radians(double r) { return Angle{r}; }
  static constexpr Angle from_degrees(double d) { return Angle{d * DEG_TO_RAD}; }
  constexpr double degrees() const { return radians * RAD_TO_DEG; }

  // Degrees with six decimals and the degree sign: "180.000000°".
  std::string display() const;

  friend bool operator==(const Angle&, const Angle&) = default;
};

// x reduced into [0, 2π) (remainder with the sign of x, then shifted up when negative).
double normalize_two_pi(double x);

std::expected<double, AstroError> validate_right_ascension(double x);
std::expected<double, AstroError> validate_longitude(double x, bool normalise);
std::expected<double, AstroError> validate_declination(double x, bool extended);
std::expected<double, AstroError> validate_latitude(double x);

}  // namespace quorin_core
