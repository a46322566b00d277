/*
 * Holds the shared geometry of the sphere view. It provides vector normalisation, the turn from
 * equatorial to ecliptic axes and unit vectors from longitude and latitude. An orthographic camera
 * maps points to screen x, y plus a depth that grows toward the viewer, and depth drives alpha
 * dimming. Generators build sampled rings, meridians and parallels, and a reader loads a view's
 * yaw and pitch from JSON.
 */
#include <cmath>

#include "angles.hpp"
#include "base/result.hpp"
#include "quorin_render/sphere.hpp"
#include "sphere_internal.hpp"

namespace quorin_render::sphere3d {

using detail::rad;

Vec3 Vec3::normalized_or_self() const {
  const float len = length();
  // NaN lengths fail the test too and stay unnormalised.
  if (!(len >= 1e-9f)) return *this;
  return {x / len, y / len, z / len};
}

Vec3 from_equatorial(Vec3 eq, float obliquity) {
  const float s = std::sin(obliquity), c = std::cos(obliquity);
  // A rotation about x by the obliquity; the equatorial north pole (0, 0, 1) lands at (0, sin ε,
  // cos ε).
  return {eq.x, eq.y * c + eq.z * s, -eq.y * s + eq.z * c};
}

Vec3 direction_deg(float a_deg, float b_deg) {
  const float a = rad(a_deg), b = rad(b_deg);
  const float cb = std::cos(b);
  // a is longitude and b latitude, both in degrees; the result is a unit vector.
  return {cb * std::cos(a), cb * std::sin(a), std::sin(b)};
}

Camera Camera::create(float yaw_deg, float pitch_deg, float size) {
  Camera c;
  const float yaw = rad(yaw_deg), pitch = rad(pitch_deg);
  c.sin_yaw = std::sin(yaw);
  c.cos_yaw = std::cos(yaw);
  c.sin_pitch = std::sin(pitch);
  c.cos_pitch = std::cos(pitch);
  c.center_x = 0.5f * size;
  c.center_y = 0.5f * size;
  // The sphere is centred on the square image and spans 36% of its size as radius.
  c.radius = 0.36f * size;
  return c;
}

// Yaw turns about z, then pitch tilts about x; at pitch 0 depth equals z, so the +z pole faces the
// viewer at screen centre. Screen y is flipped because it grows downward, and depth never changes
// x or y.
Projected Camera::project(Vec3 p) const {
  const float X = p.x * cos_yaw - p.y * sin_yaw;
  const float u = p.x * sin_yaw + p.y * cos_yaw;
  const float Y = u * cos_pitch - p.z * sin_pitch;
  const float D = u * sin_pitch + p.z * cos_pitch;
  return {center_x + radius * X, center_y - radius * Y, D};
}

// Depth −1 gives 0.3, 0 gives 0.65 and 1 gives full 1.0, so far-side items fade but never vanish.
float depth_alpha(float d) { return quorin_render::detail::clamp((d + 1.0f) * 0.5f, 0.0f, 1.0f) * 0.7f + 0.3f; }

Rgba dim(Rgba c, float d) { return c.with_alpha(c.a * depth_alpha(d)); }

// n = 0 yields an empty list; points are evenly spaced on z = 0 starting at +x.
std::vector<Vec3> ring_points(std::size_t n) {
  std::vector<Vec3> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = rad(360.0f * static_cast<float>(i) / static_cast<float>(n));
    out.push_back({std::cos(t), std::sin(t), 0.0f});
  }
  return out;
}

// A full great circle through both poles, covering longitudes lon and lon + 180.
std::vector<Vec3> meridian_points(float lon_deg, std::size_t n) {
  const float l = rad(lon_deg);
  const float cl = std::cos(l), sl = std::sin(l);
  std::vector<Vec3> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = 2.0f * detail::kPi * static_cast<float>(i) / static_cast<float>(n);
    const float ct = std::cos(t);
    out.push_back({ct * cl, ct * sl, std::sin(t)});
  }
  return out;
}

std::vector<Vec3> parallel_points(float lat_deg, std::size_t n) {
  const float p = rad(lat_deg);
  const float cp = std::cos(p), sp = std::sin(p);
  std::vector<Vec3> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = rad(360.0f * static_cast<float>(i) / static_cast<float>(n));
    out.push_back({cp * std::cos(t), cp * std::sin(t), sp});
  }
  return out;
}

// Both fields are required; the callback index follows kFields order, 0 being yaw and 1 pitch.
std::expected<SphereView, base::json::Error> SphereView::read_json(const base::json::Value& v) {
  static constexpr base::json::FieldSpec kFields[] = {{"yaw", true}, {"pitch", true}};
  SphereView out;
  BASE_TRY(base::json::StructReader("SphereView", kFields)
               .read(v, [&](std::size_t i, const base::json::Value& f) -> std::expected<void, base::json::Error> {
                 auto x = BASE_TRY(base::json::read_f32(f));
                 (i == 0 ? out.yaw : out.pitch) = x;
                 return {};
               }));
  return out;
}

}  // namespace quorin_render::sphere3d
