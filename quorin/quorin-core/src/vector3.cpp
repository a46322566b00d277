/*
 * Gives index access, spherical conversion and text output for a three-component vector. get and
 * set report a bad index as an error value, while operator[] reports it through base::fatal.
 */
#include "quorin_core/vector3.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/log.hpp"

namespace quorin_core {
namespace {

AstroError index_error(const char* operation, std::size_t index) {
  return AstroError::math_error(operation, MathErrorKind::InvalidInput,
                                fmt::format("index {} out of bounds (valid range: 0-2)", index));
}

}  // namespace

std::expected<double, AstroError> Vector3::get(std::size_t index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: return std::unexpected(index_error("Vector3::get", index));
  }
}

std::expected<void, AstroError> Vector3::set(std::size_t index, double value) {
  switch (index) {
    case 0: x = value; return {};
    case 1: y = value; return {};
    case 2: z = value; return {};
    default: return std::unexpected(index_error("Vector3::set", index));
  }
}

double& Vector3::operator[](std::size_t index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: base::fatal(fmt::format("Vector3 index out of bounds: {}", index));
  }
}

// Reuses the non-const lookup: the const_cast only selects that overload, and the result is handed
// back read-only.
const double& Vector3::operator[](std::size_t index) const { return const_cast<Vector3&>(*this)[index]; }

// atan2 needs no unit length. On the z axis the longitude is set to 0, and any zero z, even −0,
// gives latitude +0. For example, (0, 0, −2) gives (0, −π/2).
std::pair<double, double> Vector3::to_spherical() const {
  double d2 = x * x + y * y;
  double lon = d2 != 0.0 ? std::atan2(y, x) : 0.0;
  double lat = z != 0.0 ? std::atan2(z, std::sqrt(d2)) : 0.0;
  return {lon, lat};
}

// Always returns a unit vector, whatever the angles.
Vector3 Vector3::from_spherical(double longitude, double latitude) {
  double cl = std::cos(latitude);
  return {cl * std::cos(longitude), cl * std::sin(longitude), std::sin(latitude)};
}

std::string Vector3::display() const {
  return fmt::format("Vector3({}, {}, {})", base::fixed_f64(x, 9), base::fixed_f64(y, 9), base::fixed_f64(z, 9));
}

}  // namespace quorin_core
