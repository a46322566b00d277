#include "quorin_coords/ecliptic_cartesian.hpp"

#include <cmath>

namespace quorin_coords {

using quorin_core::Vector3;

// The equinox offset turns the x axis towards −y (x' = x·cos φ − y·sin φ with φ < 0): the sense
// in which the theory's published check file gives its ICRS vectors. The opposite sense leaves
// every direction 0.1″ off (75 km at 1 AU).
Vector3 EclipticCartesian::to_icrs(const Vector3& v) {
  const double ce = std::cos(OBLIQUITY), se = std::sin(OBLIQUITY);
  const double cp = std::cos(EQUINOX_OFFSET), sp = std::sin(EQUINOX_OFFSET);
  const double y1 = v.y * ce - v.z * se;
  const double z1 = v.y * se + v.z * ce;
  return {v.x * cp - y1 * sp, v.x * sp + y1 * cp, z1};
}

Vector3 EclipticCartesian::from_icrs(const Vector3& v) {
  const double ce = std::cos(OBLIQUITY), se = std::sin(OBLIQUITY);
  const double cp = std::cos(EQUINOX_OFFSET), sp = std::sin(EQUINOX_OFFSET);
  const double y1 = -v.x * sp + v.y * cp;
  const double x = v.x * cp + v.y * sp;
  return {x, y1 * ce + v.z * se, v.z * ce - y1 * se};
}

}  // namespace quorin_coords
