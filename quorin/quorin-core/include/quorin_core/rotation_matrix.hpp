#pragma once
#include <array>
#include <string>
#include <utility>

#include "quorin_core/vector3.hpp"

namespace quorin_core {

// 3×3 matrix stored row by row, applied as M·v. Elementary rotations follow the IAU
// convention: a positive angle rotates the axes anticlockwise seen from the axis' positive end,
// and each rotate_* pre-multiplies, so rotate_z(a) then rotate_x(b) yields Rx(b)·Rz(a)·M.
struct RotationMatrix3 {
  std::array<std::array<double, 3>, 3> m{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};

  static constexpr RotationMatrix3 identity() { return RotationMatrix3{}; }
  static constexpr RotationMatrix3 from_rows(std::array<std::array<double, 3>, 3> rows) {
    RotationMatrix3 r;
    r.m = rows;
    return r;
  }

  double get(std::size_t row, std::size_t col) const { return m[row][col]; }

  void rotate_x(double angle);
  void rotate_y(double angle);
  void rotate_z(double angle);

  RotationMatrix3 multiply(const RotationMatrix3& other) const;
  Vector3 apply(const Vector3& v) const;

  // Rotates a direction given as (longitude, latitude) in radians.
  std::pair<double, double> transform_spherical(double longitude, double latitude) const;

  // Orthonormal rows and determinant +1, each within `tolerance`.
  bool is_rotation_matrix(double tolerance) const;

  std::string display() const;

  friend bool operator==(const RotationMatrix3&, const RotationMatrix3&) = default;
};

inline RotationMatrix3 operator*(const RotationMatrix3& a, const RotationMatrix3& b) { return a.multiply(b); }
inline Vector3 operator*(const RotationMatrix3& a, const Vector3& v) { return a.apply(v); }

}  // namespace quorin_core
