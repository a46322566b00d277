#include "quorin_app_glimra/model/orient.hpp"

#include <algorithm>
#include <cmath>

#include "quorin_core/constants.hpp"

namespace quorin_app_glimra::model {

namespace {
constexpr float kDegToRad = static_cast<float>(quorin_core::DEG_TO_RAD);
constexpr float kRadToDeg = static_cast<float>(quorin_core::RAD_TO_DEG);
}  // namespace

Quat yaw_pitch_to_orient(float yaw_deg, float pitch_deg) {
  const float half_yaw = yaw_deg * kDegToRad * 0.5f;
  const float half_pitch = -pitch_deg * kDegToRad * 0.5f;
  const float cy = std::cos(half_yaw), sy = std::sin(half_yaw);
  const float cp = std::cos(half_pitch), sp = std::sin(half_pitch);
  // Conjugate of (rotation about Y by yaw) · (rotation about X by −pitch).
  return Quat{-cy * sp, -sy * cp, sy * sp, cy * cp};
}

YawPitch orient_to_yaw_pitch(Quat q) {
  // The view axis (0, 0, 1) turned by the conjugate: v' = v + 2w(u×v) + 2u×(u×v), u = −q.xyz.
  const float ux = -q.x, uy = -q.y, uz = -q.z, w = q.w;
  const float vx = 0.0f, vy = 0.0f, vz = 1.0f;
  const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const float ccx = uy * cz - uz * cy, ccy = uz * cx - ux * cz, ccz = ux * cy - uy * cx;
  float fx = vx + 2.0f * (w * cx + ccx);
  float fy = vy + 2.0f * (w * cy + ccy);
  float fz = vz + 2.0f * (w * cz + ccz);
  const float len = std::sqrt(fx * fx + fy * fy + fz * fz);
  if (!std::isnormal(len)) return {};
  fx /= len;
  fy /= len;
  fz /= len;
  return YawPitch{std::atan2(fx, fz) * kRadToDeg, std::asin(std::clamp(fy, -1.0f, 1.0f)) * kRadToDeg};
}

}  // namespace quorin_app_glimra::model
