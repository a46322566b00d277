/*
 * Provides the arithmetic of a 3×3 rotation matrix: single-axis rotations that premultiply it in
 * place, products, application to vectors and spherical directions, an orthonormality test and
 * text output. Chaining rotate_* calls builds a matrix right to left, so the first call is the one
 * applied to a vector last.
 */
#include "quorin_core/rotation_matrix.hpp"

#include <algorithm>
#include <cmath>

#include "base/float_text.hpp"

namespace quorin_core {

// Premultiplies by [[1,0,0],[0,c,s],[0,−s,c]], one column at a time. a and b are saved first
// because row 1's new value would otherwise feed into row 2. rotate_y and rotate_z mix their row
// pairs the same way, with rotate_y's sine signs swapped.
void RotationMatrix3::rotate_x(double angle) {
  double s = std::sin(angle), c = std::cos(angle);
  for (int j = 0; j < 3; ++j) {
    double a = m[1][j], b = m[2][j];
    m[1][j] = c * a + s * b;
    m[2][j] = -s * a + c * b;
  }
}

void RotationMatrix3::rotate_y(double angle) {
  double s = std::sin(angle), c = std::cos(angle);
  for (int j = 0; j < 3; ++j) {
    double a = m[0][j], b = m[2][j];
    m[0][j] = c * a - s * b;
    m[2][j] = s * a + c * b;
  }
}

void RotationMatrix3::rotate_z(double angle) {
  double s = std::sin(angle), c = std::cos(angle);
  for (int j = 0; j < 3; ++j) {
    double a = m[0][j], b = m[1][j];
    m[0][j] = c * a + s * b;
    m[1][j] = -s * a + c * b;
  }
}

// Returns this·o, so applying the product to a vector applies o first.
RotationMatrix3 RotationMatrix3::multiply(const RotationMatrix3& o) const {
  RotationMatrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

Vector3 RotationMatrix3::apply(const Vector3& v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Accepts any matrix, not only rotations: the latitude divides by the rotated vector's length, and
// a zero length gives latitude 0 rather than NaN.
std::pair<double, double> RotationMatrix3::transform_spherical(double longitude, double latitude) const {
  Vector3 v = apply(Vector3::from_spherical(longitude, latitude));
  double lon = std::atan2(v.y, v.x);
  double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The clamp keeps a product that drifts just past ±1 from turning into NaN.
  double lat = r != 0.0 ? std::asin(std::clamp(v.z / r, -1.0, 1.0)) : std::asin(0.0);
  return {lon, lat};
}

// Requires a determinant of +1 as well as orthonormal rows. For example, diag(1, 1, −1) has
// orthonormal rows, but its determinant is −1, a deviation of 2, so it fails.
bool RotationMatrix3::is_rotation_matrix(double tolerance) const {
  auto dot = [&](int a, int b) { return m[a][0] * m[b][0] + m[a][1] * m[b][1] + m[a][2] * m[b][2]; };
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  const double deviations[] = {std::fabs(det - 1.0),       std::fabs(dot(0, 0) - 1.0), std::fabs(dot(1, 1) - 1.0),
                               std::fabs(dot(2, 2) - 1.0), std::fabs(dot(0, 1)),       std::fabs(dot(0, 2)),
                               std::fabs(dot(1, 2))};
  // Written as "not greater" would let NaN pass; require each to be at most the tolerance.
  return std::all_of(std::begin(deviations), std::end(deviations), [&](double d) { return d <= tolerance; });
}

std::string RotationMatrix3::display() const {
  std::string out = "RotationMatrix3:\n";
  for (const auto& row : m) {
    out += "  [" + base::fixed_f64(row[0], 9, 12) + " " + base::fixed_f64(row[1], 9, 12) + " " +
           base::fixed_f64(row[2], 9, 12) + "]\n";
  }
  return out;
}

}  // namespace quorin_core
