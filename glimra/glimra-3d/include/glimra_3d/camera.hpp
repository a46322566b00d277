#pragma once
// The perspective camera shared by every 3D pass.
#include "glimra_3d/math.hpp"

namespace glimra_3d::camera {

// A hundredth of a radian short of the pole, so the look-at basis never degenerates.
inline constexpr float kPitchLimit = 1.5607964f;

struct Camera3d {
  Vec3 eye, target, up;
  float fovy;  // vertical field of view, radians
  float near, far;

  // Around `target` at `distance`; yaw 0, pitch 0 puts the eye on +Z of the target.
  static Camera3d orbit(Vec3 target, float yaw, float pitch, float distance);
  // From `position` looking along yaw and pitch.
  static Camera3d fly(Vec3 position, float yaw, float pitch);
  // Projection × view: right-handed, depth 0 at the near plane and 1 at the far plane. aspect is
  // width / height; below 0.0001 (or NaN) it counts as 0.0001.
  Mat4 view_proj(float aspect) const;
};

}  // namespace glimra_3d::camera

namespace glimra_3d {
using camera::Camera3d;
}
