#pragma once
// Single-precision angle helpers of the sphere code.
#include <numbers>

namespace quorin_render::sphere3d::detail {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline float rad(float deg) { return deg * kDegToRad; }
inline float deg(float rad) { return rad * kRadToDeg; }

}  // namespace quorin_render::sphere3d::detail
