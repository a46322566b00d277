#pragma once
// Component-wise vector arithmetic shared by the frame, ephemeris and reference code. Each
// operation is written out so results are the same bits wherever it is used.
#include <cmath>

#include "quorin_core/rotation_matrix.hpp"
#include "quorin_core/vector3.hpp"

namespace quorin_core::vec {

inline Vector3 add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 scale(double k, const Vector3& a) { return {k * a.x, k * a.y, k * a.z}; }
inline Vector3 scale(const Vector3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vector3 divide(const Vector3& a, double k) { return {a.x / k, a.y / k, a.z / k}; }
inline double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(const Vector3& a) { return std::sqrt(dot(a, a)); }
// a / |a|, or a unchanged when its length is zero.
inline Vector3 normalized(const Vector3& a) {
  double n = norm(a);
  return n == 0.0 ? a : Vector3{a.x / n, a.y / n, a.z / n};
}

inline RotationMatrix3 transpose(const RotationMatrix3& r) {
  RotationMatrix3 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = r.m[j][i];
  return t;
}

}  // namespace quorin_core::vec
