/*
 * Computes the sphere view's north-up orientation as a unit quaternion. north_orient turns the
 * render model's mc angle and latitude into a scene-frame direction u and builds a right-handed
 * orthonormal basis around it. from_columns converts that basis to a quaternion, and north_orient
 * returns its inverse, which turns u onto the z axis.
 */
#include "quorin_app_glimra/sphere_gpu.hpp"

#include <array>
#include <cmath>

namespace quorin_app_glimra::sphere_gpu {
namespace {

using V3 = std::array<float, 3>;

// Cosine and sine of one rotation angle about x, used by eq_to_scene and by north_orient's
// projection of mc.
constexpr float kCosEps = 0.9174821f;
constexpr float kSinEps = 0.3977771f;
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

// Equatorial direction into the ecliptic scene frame.
V3 eq_to_scene(V3 v) { return {v[0], kCosEps * v[1] - kSinEps * v[2], kSinEps * v[1] + kCosEps * v[2]}; }

V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float len2(V3 a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; }
V3 normalised(V3 a) {
  const float l = std::sqrt(len2(a));
  return {a[0] / l, a[1] / l, a[2] / l};
}

// The rotation with columns c0, c1, c2 as a unit quaternion (trace-based conversion).
model::Quat from_columns(V3 c0, V3 c1, V3 c2) {
  const float m00 = c0[0], m10 = c0[1], m20 = c0[2];
  const float m01 = c1[0], m11 = c1[1], m21 = c1[2];
  const float m02 = c2[0], m12 = c2[1], m22 = c2[2];
  const float tr = m00 + m11 + m22;
  model::Quat q;
  // The branches pick the largest of the trace and the diagonal terms, so s stays well away from
  // zero. Identity columns give tr = 3, s = 4 and q = {0, 0, 0, 1}.
  if (tr > 0) {
    const float s = std::sqrt(tr + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

}  // namespace

model::Quat north_orient(const quorin_render::RenderModel& render) {
  const float mc = render.mc * kDeg;
  // For mc = 0 or 90° theta equals mc. In between, kCosEps pulls it toward the axes: mc = 45°
  // gives tan theta = kCosEps.
  const float theta = std::atan2(std::sin(mc) * kCosEps, std::cos(mc));
  const float phi = render.latitude * kDeg;
  V3 u = eq_to_scene({std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)});
  // A NaN input makes len2 > 0 false, so it falls back to +z.
  u = len2(u) > 0 ? normalised(u) : V3{0, 0, 1};
  V3 v = cross({0, 1, 0}, u);
  // When u lies within about 0.001 of ±y the cross product is too short to normalise, so x is
  // taken instead.
  v = len2(v) < 1e-6f ? V3{1, 0, 0} : normalised(v);
  const V3 w = normalised(cross(u, v));
  const model::Quat r = from_columns(v, w, u);
  // Negating the vector part conjugates the unit quaternion, giving the inverse rotation: it maps
  // u onto z rather than z onto u.
  return {-r.x, -r.y, -r.z, r.w};
}

}  // namespace quorin_app_glimra::sphere_gpu
