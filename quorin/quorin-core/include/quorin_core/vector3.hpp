#pragma once
#include <cstddef>
#include <expected>
#include <string>
#include <utility>

#include "quorin_core/errors.hpp"

namespace quorin_core {

// Three f64 components in the caller's unit (AU, km, or none for a direction).
struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector3() = default;
  constexpr Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  std::expected<double, AstroError> get(std::size_t index) const;
  std::expected<void, AstroError> set(std::size_t index, double value);

  // 0, 1, 2 only; any other index is a caller's error and stops the program.
  double& operator[](std::size_t index);
  const double& operator[](std::size_t index) const;

  // (longitude, latitude) in radians; longitude in (-π, π].
  std::pair<double, double> to_spherical() const;
  static Vector3 from_spherical(double longitude, double latitude);

  // "Vector3({:.9}, {:.9}, {:.9})"
  std::string display() const;

  friend bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace quorin_core
