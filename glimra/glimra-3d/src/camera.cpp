/*
 * Builds Camera3d values from yaw and pitch for orbit and fly views, and turns a camera into a
 * right-handed view-projection matrix. The projection maps view depth −near to 0 and −far to 1.
 * Taking z = −far through it gives z' = far·(near−far)/(near−far) = far with w = far, so depth is
 * 1.
 */
#include "glimra_3d/camera.hpp"

#include <algorithm>
#include <cmath>

namespace glimra_3d::camera {
namespace {

// yaw 0, pitch 0 gives +Z (0,0,1), and yaw π/2 gives +X; pitch is clamped to ±kPitchLimit first.
Vec3 direction(float yaw, float pitch) {
  pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
  return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

constexpr float kFovy = 1.0471976f;  // 60°
constexpr float kNear = 0.1f, kFar = 5000.0f;

}  // namespace

// The eye sits distance units out along the direction, looking back at the target.
Camera3d Camera3d::orbit(Vec3 target, float yaw, float pitch, float distance) {
  return {target + direction(yaw, pitch) * distance, target, {0, 1, 0}, kFovy, kNear, kFar};
}

// The target is one unit ahead of the eye, so only its direction matters.
Camera3d Camera3d::fly(Vec3 position, float yaw, float pitch) {
  return {position, position + direction(yaw, pitch), {0, 1, 0}, kFovy, kNear, kFar};
}

Mat4 Camera3d::view_proj(float aspect) const {
  const float f = 1.0f / std::tan(fovy / 2.0f);
  // A zero or negative aspect would divide by zero or flip the image, so it is floored at 0.0001.
  const float a = std::fmax(aspect, 0.0001f);
  const Mat4 proj = Mat4::from_cols({f / a, 0, 0, 0}, {0, f, 0, 0}, {0, 0, far / (near - far), -1},
                                    {0, 0, near * far / (near - far), 0});
  const Vec3 fwd = normalize_or_zero(target - eye);
  const Vec3 side = normalize_or_zero(cross(fwd, up));
  const Vec3 u = cross(side, fwd);
  // Rows side, up' and −forward; stored by columns.
  const Mat4 view = Mat4::from_cols({side.x, u.x, -fwd.x, 0}, {side.y, u.y, -fwd.y, 0}, {side.z, u.z, -fwd.z, 0},
                                    {-dot(side, eye), -dot(u, eye), dot(fwd, eye), 1});
  return proj * view;
}

}  // namespace glimra_3d::camera
