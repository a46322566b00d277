#pragma once
// Values and measures the frame tests share.
#include <cmath>

#include "quorin_coords/distance.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_time/scales.hpp"

namespace coords_test {

// The J2000.0 epoch on the TT scale.
inline const quorin_time::TT J2000_TT(quorin_core::J2000, 0.0);

inline quorin_coords::Distance pc(double v) { return *quorin_coords::Distance::from_parsecs(v); }

// The angle between two directions, well conditioned at small and large angles alike.
inline double angle_between(const quorin_core::Vector3& a, const quorin_core::Vector3& b) {
  using quorin_core::vec::norm;
  quorin_core::Vector3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  return std::atan2(norm(c), a.x * b.x + a.y * b.y + a.z * b.z);
}

}  // namespace coords_test
