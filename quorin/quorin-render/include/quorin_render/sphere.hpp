#pragma once
// The celestial sphere seen from outside, projected on the CPU. Everything is placed in one frame,
// the unit sphere in ecliptic coordinates (x towards longitude 0°, y towards 90°, z towards the
// north ecliptic pole); equatorial items enter it by one rotation through the obliquity. An
// orthographic camera turns points into pixels plus a depth (+1 nearest the viewer, -1 farthest);
// every drawing command is emitted with a depth key and the finished list is sorted back to front,
// so the painter needs no depth buffer. All trigonometry is single precision.
#include <cmath>
#include <cstddef>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"
#include "quorin_render/palette.hpp"

namespace quorin_render::sphere3d {

using draw::DrawCommand;
using draw::Rgba;
using palette::Palette;

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vec3 operator*(float k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
  friend constexpr bool operator==(Vec3, Vec3) = default;

  constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float length() const { return std::sqrt(dot(*this)); }
  // Unit length, or unchanged when shorter than 1e-9 (a degenerate axis is never divided by zero).
  Vec3 normalized_or_self() const;
};

// An equatorial direction (x towards the equinox, z towards the celestial north pole) turned into
// the sphere frame: the rotation about x through the obliquity ε (radians).
Vec3 from_equatorial(Vec3 eq, float obliquity);
// The unit vector of a direction given in degrees (right ascension and declination, or ecliptic
// longitude and latitude): (cos b·cos a, cos b·sin a, sin b).
Vec3 direction_deg(float a_deg, float b_deg);

// A point's pixel position and depth.
struct Projected {
  float x = 0.0f;
  float y = 0.0f;
  float depth = 0.0f;
};

// The orthographic projection state of one composition.
struct Camera {
  float sin_yaw = 0.0f;
  float cos_yaw = 1.0f;
  float sin_pitch = 0.0f;
  float cos_pitch = 1.0f;
  float center_x = 0.0f;
  float center_y = 0.0f;
  float radius = 0.0f;  // pixel radius R of the unit sphere, 0.36·size

  // View angles in degrees, canvas side in pixels.
  static Camera create(float yaw_deg, float pitch_deg, float size);
  Projected project(Vec3 p) const;
};

// A drawing command with the depth key that orders it in the final sort.
using KeyedCommand = std::pair<float, DrawCommand>;
using KeyedCommands = std::vector<KeyedCommand>;

// 0.3 at the back of the sphere up to 1 at the front.
float depth_alpha(float d);
// The colour with its alpha multiplied by depth_alpha(d).
Rgba dim(Rgba c, float d);

// The ecliptic: n points (cos t, sin t, 0), t = 360°·i/n.
std::vector<Vec3> ring_points(std::size_t n);
// The great circle through both ecliptic poles at longitude λ (and λ + 180°).
std::vector<Vec3> meridian_points(float lon_deg, std::size_t n);
// The small circle at ecliptic latitude φ.
std::vector<Vec3> parallel_points(float lat_deg, std::size_t n);

// View angles in degrees; yaw 0 and pitch 0 look down from the north ecliptic pole.
struct SphereView {
  float yaw = 0.0f;
  float pitch = 0.0f;

  // An object {"yaw": …, "pitch": …} (or the array form [yaw, pitch]).
  static std::expected<SphereView, base::json::Error> read_json(const base::json::Value& v);

  friend bool operator==(const SphereView&, const SphereView&) = default;
};

struct SphereOpts {
  float size = 600.0f;              // side S of the square canvas
  float obliquity_deg = 23.4393f;  // obliquity ε of the ecliptic
  Palette palette = Palette::dark();
  bool show_grid = true;            // ecliptic meridians and parallels
  bool show_equator = true;         // celestial equator and polar axis
  bool show_bodies = true;          // natal and topocentric bodies
  bool show_zodiac = true;          // sign ticks and symbols
  bool show_horizon = true;         // zenith, horizon, local meridian; dims what lies below
  bool show_stars = true;           // Milky Way glow and star field
  bool show_earth = true;           // the Earth globe inside the sphere
  bool show_constellations = true;  // constellation figures and names

  static SphereOpts defaults() { return {}; }

  friend bool operator==(const SphereOpts&, const SphereOpts&) = default;
};

namespace compose {

// The whole sphere, sorted back to front. Never fails: missing layers draw nothing, unknown keys
// take the palette's fallback colours.
std::vector<DrawCommand> compose_sphere(const RenderModel& model, const SphereView& view, const SphereOpts& opts);

}  // namespace compose

}  // namespace quorin_render::sphere3d
