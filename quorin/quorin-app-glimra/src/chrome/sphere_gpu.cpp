/*
 * Builds the data a 3D celestial-sphere view needs from a chart's RenderModel: line, billboard,
 * glow and mesh arrays for the sky grid, constellations, Milky Way, bright stars, ecliptic and
 * equator rings, chart angles, bodies and a shaded Earth, plus label anchors. The scene frame is
 * ecliptic, with ecliptic north on +y and longitude 0 on +x, and equatorial coordinates enter
 * through ecliptic_rotation. north_orient gives a quaternion that sphere_camera turns into a
 * camera on the observer's zenith, and project_label places labels with that same camera.
 * sphere_key hashes geometry and view together. The texture functions draw sprite atlases and a
 * starfield procedurally, and round_stars widens that starfield's stars by row elevation.
 */
#include "quorin_app_glimra/chrome/sphere_gpu.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "base/stable_hasher.hpp"
#include "quorin_app_glimra/chrome/bright_stars.hpp"
#include "quorin_render/continents.hpp"
#include "quorin_render/sphere_sky_data.hpp"

namespace quorin_app_glimra::sphere_gpu {
namespace {

using quorin_render::LayerKind;
using quorin_render::palette::Palette;

// A matched cosine and sine pair shared by eq_to_scene, scene_to_eq, ecliptic_rotation and
// sidereal_theta.
constexpr float kCosEps = 0.9174821f;
constexpr float kSinEps = 0.3977771f;
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
constexpr double kDegD = 3.14159265358979323846 / 180.0;
constexpr float kEarthRadius = 0.23f;

// Equatorial direction into the ecliptic scene frame, and back.
Vec3 eq_to_scene(Vec3 v) { return {v.x, kCosEps * v.y - kSinEps * v.z, kSinEps * v.y + kCosEps * v.z}; }
// This is the transpose of eq_to_scene, so applying one after the other returns the input.
Vec3 scene_to_eq(Vec3 v) { return {v.x, kCosEps * v.y + kSinEps * v.z, -kSinEps * v.y + kCosEps * v.z}; }

float len2(Vec3 a) { return glimra_3d::dot(a, a); }
// The input must be nonzero; north_orient tests len2 before each call.
Vec3 normalised(Vec3 a) {
  const float l = std::sqrt(len2(a));
  return {a.x / l, a.y / l, a.z / l};
}

// The point of ecliptic longitude and latitude (degrees) at radius r.
Vec3 ecl(float lon_deg, float lat_deg, float r = 1.0f) {
  // Longitude turns in the x-z plane from +x toward +z, and latitude lifts along +y. So ecl(90, 0)
  // is (0, 0, 1) and ecl(0, 90) is (0, 1, 0).
  const float l = lon_deg * kDeg, b = lat_deg * kDeg;
  return {r * std::cos(l) * std::cos(b), r * std::sin(b), r * std::sin(l) * std::cos(b)};
}

Vec4 rgb_a(const quorin_render::draw::Rgba& c, float a) { return {c.r, c.g, c.b, a}; }

glimra_3d::Billboard sprite(Vec3 at, float size, Vec4 tint) { return {at, {size, size}, {0, 0}, {1, 1}, tint}; }

// The right ascension of the MC (degrees) and the observer's zenith in the scene.
float sidereal_theta(const quorin_render::RenderModel& r) {
  // Converts ecliptic longitude mc to right ascension, with atan2 keeping the quadrant. So mc 90
  // gives 90, mc 180 gives 180, and results lie in (-180, 180].
  const float mc = r.mc * kDeg;
  return std::atan2(std::sin(mc) * kCosEps, std::cos(mc)) / kDeg;
}
// The zenith's right ascension is theta and its declination is the latitude. That equatorial unit
// vector is then turned into the scene frame.
Vec3 zenith(float theta_deg, float lat_deg) {
  const float t = theta_deg * kDeg, p = lat_deg * kDeg;
  return eq_to_scene({std::cos(p) * std::cos(t), std::sin(p), std::cos(p) * std::sin(t)});
}

bool is_layer(const quorin_render::Layer& l, std::string_view name) {
  return l.kind == LayerKind::Bodies && l.name == name;
}

// Takes the first "sun" glyph in any natal bodies layer and drops its latitude, giving a unit
// vector in the ecliptic plane. Without a sun it returns nullopt, and earth_colour then uses flat
// light.
std::optional<Vec3> sun_direction(const quorin_render::RenderModel& r) {
  for (const auto& layer : r.layers) {
    if (!is_layer(layer, "natal")) continue;
    for (const auto& g : layer.glyphs)
      if (g.key == "sun") return Vec3{std::cos(g.lon * kDeg), 0.0f, std::sin(g.lon * kDeg)};
  }
  return std::nullopt;
}

using quorin_render::continents::LatLon;

// Even-odd test. Each edge that crosses latitude b at a longitude above l flips the result, and j
// = i++ pairs every vertex with the one before it, closing the ring from last to first. Longitudes
// are plain numbers, with no wrap at ±180.
bool inside(std::span<const LatLon> ring, double b, double l) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double lat_i = ring[i].lat, lon_i = ring[i].lon, lat_j = ring[j].lat, lon_j = ring[j].lon;
    if ((lat_i > b) != (lat_j > b) && l < (lon_j - lon_i) * (b - lat_i) / (lat_j - lat_i) + lon_i) in = !in;
  }
  return in;
}

// Lines are a flat list of vertex pairs, with two entries per segment.
void push_segment(SphereGeom& g, Vec3 a, Vec3 b, Vec4 c) {
  g.lines.push_back({a, c});
  g.lines.push_back({b, c});
}

// A closed circle of n segments through point(i) for i = 0..n.
template <class F>
void push_polyline(SphereGeom& g, int n, Vec4 c, F point) {
  // Draws n segments from n + 1 samples. The shape closes only when point(n) equals point(0),
  // which holds for the full-turn rings but not for the pole-to-pole meridians.
  Vec3 prev = point(0);
  for (int i = 1; i <= n; ++i) {
    const Vec3 p = point(i);
    push_segment(g, prev, p, c);
    prev = p;
  }
}

// The rotation with columns c0, c1, c2 as a unit quaternion (trace-based conversion).
model::Quat from_columns(Vec3 c0, Vec3 c1, Vec3 c2) {
  const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
  const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
  const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
  const float tr = m00 + m11 + m22;
  model::Quat q;
  // Derives s from the largest of the trace and the three diagonal entries, which keeps the
  // divisor well away from zero.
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
  // Renormalises to remove rounding drift.
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// v turned by the unit quaternion q.
Vec3 rotate(model::Quat q, Vec3 v) {
  // Computes v + w·t + u × t with t = 2(u × v), which is correct only for a unit q.
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = 2.0f * glimra_3d::cross(u, v);
  return v + q.w * t + glimra_3d::cross(u, t);
}

}  // namespace

// Turns about the x axis, so multiplying an equatorial unit vector by it gives the same result as
// eq_to_scene.
Mat4 ecliptic_rotation() {
  return Mat4::from_cols({1, 0, 0, 0}, {0, kCosEps, kSinEps, 0}, {0, -kSinEps, kCosEps, 0}, {0, 0, 0, 1});
}

Vec3 eq_to_gpu(float ra_deg, float dec_deg, const Mat4& m) {
  const float a = ra_deg * kDeg, d = dec_deg * kDeg;
  // Uses the same right ascension and declination layout as zenith, and w = 1 means any
  // translation in m also applies.
  const Vec4 r = m * Vec4{std::cos(d) * std::cos(a), std::sin(d), std::cos(d) * std::sin(a), 1.0f};
  return {r.x, r.y, r.z};
}

// Tests the point against each continent outline in turn and returns true as soon as one ring
// contains it.
bool is_land(double lat, double lon) {
  const auto rings = quorin_render::continents::outlines();
  return std::any_of(rings.begin(), rings.end(), [&](auto ring) { return inside(ring, lat, lon); });
}

// Shades one Earth vertex. Light is the cosine to the sun plus 0.16, or a flat 0.7 without a sun.
// The vertex's longitude is its right ascension minus theta plus the chart longitude, wrapped into
// [-180, 180). So a vertex at right ascension theta lands on the chart's own longitude, which puts
// the chart place under the zenith.
Vec3 earth_colour(Vec3 p, std::optional<Vec3> sun, float theta_deg, float lon_deg) {
  const float k = sun ? std::fmax(glimra_3d::dot(p, *sun), 0.0f) + 0.16f : 0.7f;
  const Vec3 q = scene_to_eq(p);
  const double b = std::asin(std::clamp(static_cast<double>(q.y), -1.0, 1.0)) / kDegD;
  double l = std::atan2(static_cast<double>(q.z), static_cast<double>(q.x)) / kDegD - theta_deg + lon_deg + 180.0;
  l = std::fmod(l, 360.0);
  if (l < 0) l += 360.0;
  l -= 180.0;
  const bool land = is_land(b, l);
  Vec3 base;
  float h;
  // Above 74 degrees both land and sea draw as ice, lit at no less than 0.55 on land or 0.45 at
  // sea, so the poles stay visible on the dark side.
  if (std::fabs(b) > 74) {
    base = {0.88f, 0.92f, 0.97f};
    h = std::fmax(k, land ? 0.55f : 0.45f);
  } else if (land) {
    // The tint c is 0.12 at the equator and shrinks to 0 by 60 degrees, for example 0.06 at 30
    // degrees. It shifts low-latitude land toward red and away from green.
    const float c = 0.12f * (1.0f - std::fmin(static_cast<float>(std::fabs(b)) / 60.0f, 1.0f));
    base = {0.22f + c, 0.46f - 0.4f * c, 0.2f};
    h = std::fmax(k, 0.55f);
  } else {
    base = {0.04f, 0.15f, 0.33f};
    h = k;
  }
  // Small offsets lift green and blue even at zero light, and every channel is capped at 1.
  return {std::fmin(base.x * h, 1.0f), std::fmin(base.y * h + 0.01f, 1.0f), std::fmin(base.z * h + 0.03f, 1.0f)};
}

// Draws each figure line twice, at radius 1 and just outside at 1.002 with lower alpha. Every
// vertex gets a glow and a small white disc, so a one-vertex polyline still gets its marker. Glows
// are white on a dark palette and dark blue on a light one.
void push_figure_polyline(SphereGeom& g, std::span<const quorin_render::sky_data::SkyVertex> poly, bool dark) {
  const Mat4 E = ecliptic_rotation();
  if (poly.size() >= 2) {
    for (float r : {1.0f, 1.002f}) {
      const Vec4 c{0.62f, 0.72f, 0.95f, r == 1.0f ? 0.62f : 0.4f};
      for (std::size_t i = 1; i < poly.size(); ++i)
        push_segment(g, r * eq_to_gpu(poly[i - 1].ra, poly[i - 1].dec, E), r * eq_to_gpu(poly[i].ra, poly[i].dec, E),
                     c);
    }
  }
  const Vec4 glow = dark ? Vec4{1, 1, 1, 0.6f} : Vec4{0.22f, 0.28f, 0.42f, 0.6f};
  for (const auto& v : poly) {
    const Vec3 p = eq_to_gpu(v.ra, v.dec, E);
    g.glows.push_back(sprite(p, 0.022f, glow));
    g.billboards.push_back(sprite(p, 0.008f, {1, 1, 1, 1}));
  }
}

SphereGeom sphere_geometry(const quorin_render::RenderModel& render, const Palette& palette) {
  SphereGeom g;
  const Mat4 E = ecliptic_rotation();
  const Vec4 grid{0.42f, 0.5f, 0.72f, 0.16f};
  const Vec4 white{1, 1, 1, 1};

  // Zodiac meridians and ecliptic parallels.
  for (int lon = 0; lon < 360; lon += 30)
    push_polyline(g, 48, grid,
                  [&](int i) { return ecl(static_cast<float>(lon), -90.0f + 180.0f * static_cast<float>(i) / 48.0f); });
  // The meridians above are half circles of 48 steps from pole to pole, while these four parallels
  // are full turns of 96 steps.
  for (float lat : {-60.0f, -30.0f, 30.0f, 60.0f})
    push_polyline(g, 96, grid, [&](int i) { return ecl(360.0f * static_cast<float>(i) / 96.0f, lat); });

  // Constellation figures.
  for (const auto& figure : quorin_render::sky_data::constellations())
    for (const auto& poly : figure.polylines) push_figure_polyline(g, poly, palette.is_dark);

  // The Milky Way.
  for (const auto& m : quorin_render::sky_data::galactic_equator(160))
    g.glows.push_back(sprite(0.999f * eq_to_gpu(m.ra, m.dec, E), 0.22f + 0.12f * m.weight,
                             {0.62f, 0.66f, 0.85f, 0.05f + 0.1f * m.weight}));

  // Bright stars.
  for (const auto& s : chrome::graficas::kBright) {
    const Vec3 p = eq_to_gpu(s.ra, s.dec, E);
    // Size falls with magnitude from 0.055 at -1.5 and reaches the 0.016 floor at magnitude 5.
    // Alpha stays at 1 up to about magnitude 1.9 and bottoms out at 0.45. Stars brighter than 0.5
    // get a bluish tint and the rest a warm one.
    const float m = std::clamp(0.055f - 0.006f * (s.mag + 1.5f), 0.016f, 0.055f);
    const float a = std::fmin(std::fmax(1.25f - 0.13f * s.mag, 0.45f), 1.0f);
    const Vec4 tint = s.mag < 0.5f ? Vec4{0.85f, 0.92f, 1.0f, a} : Vec4{1.0f, 0.96f, 0.88f, a};
    g.glows.push_back(sprite(p, 2.6f * m, tint));
    g.billboards.push_back(sprite(p, 0.8f * m, white));
  }

  // The ecliptic and the celestial equator, three rings each.
  const Vec4 ornament = rgb_a(palette.ornament, 0.98f);
  // Three close radii thicken each ring.
  for (float r : {0.996f, 1.0f, 1.004f})
    push_polyline(g, 220, ornament, [&](int i) { return ecl(360.0f * static_cast<float>(i) / 220.0f, 0.0f, r); });
  const Vec4 equator = rgb_a(palette.uranus, 0.8f);
  for (float r : {0.997f, 1.0f, 1.003f})
    push_polyline(g, 200, equator,
                  [&](int i) { return r * eq_to_gpu(360.0f * static_cast<float>(i) / 200.0f, 0.0f, E); });

  // Ticks across the ecliptic, spokes at the sign boundaries.
  for (int L = 0; L < 360; L += 5) {
    // Ticks fall every 5 degrees. Sign boundaries reach 10 degrees each side of the ecliptic,
    // multiples of 10 reach 4, and the rest 2.2, with alpha falling in the same steps. Each sign
    // boundary also gets a spoke out to radius 1.07.
    const bool sign = L % 30 == 0;
    const float h = sign ? 10.0f : L % 10 == 0 ? 4.0f : 2.2f;
    const float a = sign ? 0.7f : L % 10 == 0 ? 0.5f : 0.32f;
    const auto lon = static_cast<float>(L);
    push_segment(g, ecl(lon, -h), ecl(lon, h), rgb_a(palette.ornament, a));
    if (sign) push_segment(g, ecl(lon, 0, 1.0f), ecl(lon, 0, 1.07f), rgb_a(palette.ornament, 0.8f));
  }

  // Ecliptic poles.
  g.billboards.push_back(sprite({0, 1, 0}, 0.03f, rgb_a(palette.ornament, 1.0f)));
  g.billboards.push_back(sprite({0, -1, 0}, 0.03f, rgb_a(palette.muted, 0.9f)));

  // Angles.
  for (float a : {render.asc, render.mc, render.dsc, render.ic}) {
    // Each angle, an ecliptic longitude in degrees, is a radial stroke from 0.9 to 1.12 with a
    // glow at 1.1.
    push_segment(g, ecl(a, 0, 0.9f), ecl(a, 0, 1.12f), rgb_a(palette.angles, 0.9f));
    g.glows.push_back(sprite(ecl(a, 0, 1.1f), 0.06f, rgb_a(palette.angles, 0.7f)));
  }

  // Bodies: natal, topocentric, fixed stars; each rule visits the layers in order.
  // A layer's bodies at `radius`: a glow and a disc each, in the body's colour.
  const auto bodies = [&](std::string_view name, float radius, float glow, float glow_alpha, float disc,
                          float disc_alpha) {
    for (const auto& layer : render.layers) {
      if (!is_layer(layer, name)) continue;
      for (const auto& gl : layer.glyphs) {
        const auto P = palette.planet(gl.key);
        const Vec3 p = ecl(gl.lon, 0, radius);
        g.glows.push_back(sprite(p, glow, rgb_a(P, glow_alpha)));
        g.billboards.push_back(sprite(p, disc, rgb_a(P, disc_alpha)));
      }
    }
  };
  // Natal bodies sit just outside the sphere at 1.03 and topocentric ones just inside at 0.96, so
  // a body at the same longitude in both sets does not overlap itself.
  bodies("natal", 1.03f, 0.16f, 0.75f, 0.07f, 1.0f);
  bodies("topocentric", 0.96f, 0.08f, 0.5f, 0.045f, 0.9f);
  // Fixed stars are placed by longitude only, on the ecliptic at radius 1.
  for (const auto& layer : render.layers) {
    if (layer.kind != LayerKind::FixedStars) continue;
    for (const auto& gl : layer.glyphs) {
      const Vec3 p = ecl(gl.lon, 0, 1.0f);
      g.glows.push_back(sprite(p, 0.05f, {1.0f, 0.97f, 0.9f, 0.8f}));
      g.billboards.push_back(sprite(p, 0.02f, white));
    }
  }

  // The Earth, turned so that the chart's place lies under its zenith.
  const float theta = sidereal_theta(render);
  // sun_direction runs again inside earth_colour's lighting for every vertex, so a chart without a
  // natal sun gets evenly lit Earth.
  const auto sun = sun_direction(render);
  const auto earth = glimra_3d::mesh::uv_sphere(36, 72);
  g.mesh_vertices.reserve(earth.positions.size());
  // Colours are baked into the vertices, so the point-in-polygon test runs once for each mesh
  // position.
  for (const Vec3 p : earth.positions) g.mesh_vertices.push_back({p, earth_colour(p, sun, theta, render.longitude)});
  g.mesh_indices = earth.indices;

  // The observer, and the Earth's halo.
  const Vec3 obs = (kEarthRadius * 1.04f) * zenith(theta, render.latitude);
  // The observer sits just above kEarthRadius along the zenith and is marked by two stacked glows
  // and a white disc.
  g.glows.push_back(sprite(obs, 0.12f, {1.0f, 0.35f, 0.15f, 1.0f}));
  g.glows.push_back(sprite(obs, 0.05f, {1.0f, 0.9f, 0.6f, 1.0f}));
  g.billboards.push_back(sprite(obs, 0.02f, white));
  // The halo glow is centred on the origin, where the Earth mesh is centred.
  g.glows.push_back(sprite({0, 0, 0}, 0.621f, {0.35f, 0.62f, 1.0f, 0.9f}));
  return g;
}

// Places sign names at the middle of each 30-degree sign (15, 45, … 345) at radius 1.18, angle
// names at 1.23, and natal bodies at 1.11. project_label turns each anchor into canvas pixels.
std::vector<SphereLabel> sphere_labels(const quorin_render::RenderModel& render, const Palette& palette) {
  static constexpr std::string_view kSigns[12] = {"aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
                                                  "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
  std::vector<SphereLabel> out;
  for (int i = 0; i < 12; ++i)
    out.push_back(
        {SignKey{kSigns[i]}, rgb_a(palette.ornament, 0.95f), ecl(30.0f * static_cast<float>(i) + 15.0f, 0, 1.18f), 22});
  const std::pair<const char*, float> angles[] = {
      {"Asc", render.asc}, {"MC", render.mc}, {"Dsc", render.dsc}, {"IC", render.ic}};
  for (const auto& [text, lon] : angles)
    out.push_back({PlainText{text}, rgb_a(palette.angles, 1.0f), ecl(lon, 0, 1.23f), 12});
  for (const auto& layer : render.layers) {
    if (!is_layer(layer, "natal")) continue;
    for (const auto& gl : layer.glyphs) out.push_back({BodyKey{gl.key}, {1, 1, 1, 1}, ecl(gl.lon, 0, 1.11f), 20});
  }
  return out;
}

// Builds an orthonormal frame with u the zenith, v = y × u and w = u × v, then returns the inverse
// of the rotation whose columns are v, w and u. sphere_camera inverts it again, so the camera sits
// on the zenith axis with w as its up. When the zenith is parallel to +y, v falls back to +x.
model::Quat north_orient(const quorin_render::RenderModel& render) {
  Vec3 u = zenith(sidereal_theta(render), render.latitude);
  u = len2(u) > 0 ? normalised(u) : Vec3{0, 0, 1};
  Vec3 v = glimra_3d::cross({0, 1, 0}, u);
  v = len2(v) < 1e-6f ? Vec3{1, 0, 0} : normalised(v);
  const Vec3 w = normalised(glimra_3d::cross(u, v));
  const model::Quat r = from_columns(v, w, u);
  return {-r.x, -r.y, -r.z, r.w};
}

// Writes each array's length before its bytes, so moving items from one array to the next changes
// the hashed stream. The quaternion and distance come last, and equal inputs always give equal
// keys.
std::uint64_t sphere_key(const SphereGeom& geom, model::Quat q, float distance) {
  base::StableHasher h;
  const auto add = [&h](const auto& items) {
    h.write(items.size());
    h.write_bytes(std::as_bytes(std::span(items)));
  };
  add(geom.lines);
  add(geom.billboards);
  add(geom.glows);
  add(geom.mesh_vertices);
  add(geom.mesh_indices);
  for (const float v : {q.x, q.y, q.z, q.w, distance}) h.write_f32(v);
  return h.finish();
}

// Undoes north_orient's inversion and puts the eye at distance along the turned +z, looking at the
// origin. The near and far planes are 0.1 and 5000.
glimra_3d::Camera3d sphere_camera(model::Quat q, float distance) {
  const model::Quat c{-q.x, -q.y, -q.z, q.w};
  return {rotate(c, {0, 0, distance}), {0, 0, 0}, rotate(c, {0, 1, 0}), 1.0471976f, 0.1f, 5000.0f};
}

std::optional<std::pair<float, float>> project_label(Vec3 position, const glimra_layout::LayoutRect& canvas,
                                                     model::Quat q, float distance) {
  // The negated comparisons also reject NaN sizes.
  if (!(canvas.width >= 1) || !(canvas.height >= 1)) return std::nullopt;
  const auto cam = sphere_camera(q, distance);
  // Hides points on the far side of the centre as seen from the eye, while the -0.05 margin keeps
  // labels just past the limb.
  if (glimra_3d::dot(glimra_3d::normalize_or_zero(position), glimra_3d::normalize_or_zero(cam.eye)) < -0.05f)
    return std::nullopt;
  const Vec4 clip = cam.view_proj(canvas.width / canvas.height) * Vec4{position.x, position.y, position.z, 1.0f};
  // Rejects points at or behind the eye plane before dividing by w.
  if (!(clip.w > 0.001f)) return std::nullopt;
  const float nx = clip.x / clip.w, ny = clip.y / clip.w;
  // Allows 30 percent beyond the clip box, so anchors just off the canvas still get a position.
  if (!(std::fabs(nx) <= 1.3f && std::fabs(ny) <= 1.3f)) return std::nullopt;
  // Flips y so that ny = 1 is the canvas top; the clip centre maps to the canvas middle.
  return std::pair{canvas.x + canvas.width * (nx * 0.5f + 0.5f),
                   canvas.y + canvas.height * (1.0f - (ny * 0.5f + 0.5f))};
}

// Draws a 48 by 48 white disc that is opaque inside half the radius, then has alpha (2(1 - d))²
// falling to zero at the edge. At d = 0.75, alpha is 63.
std::vector<std::uint8_t> billboard_atlas() {
  std::vector<std::uint8_t> px(48 * 48 * 4);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const double dx = (x - 23.5) / 23.5, dy = (y - 23.5) / 23.5;
      const double d = std::sqrt(dx * dx + dy * dy);
      int a = 0;
      if (d < 0.5)
        a = 255;
      else if (d < 1)
        a = static_cast<int>(255.0 * std::fmin(1.0, std::pow(2.0 * (1.0 - d), 2.0)));
      std::uint8_t* p = &px[static_cast<std::size_t>(y * 48 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(a);
    }
  return px;
}

// Draws a 64 by 64 white glow with alpha 255·exp(-4d²), cut off at the edge, where it has fallen
// to about 4.
std::vector<std::uint8_t> glow_atlas() {
  std::vector<std::uint8_t> px(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double dx = (x - 31.5) / 31.5, dy = (y - 31.5) / 31.5;
      const double d2 = dx * dx + dy * dy;
      std::uint8_t* p = &px[static_cast<std::size_t>(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = d2 < 1 ? static_cast<std::uint8_t>(255.0 * std::exp(-4.0 * d2)) : 0;
    }
  return px;
}

// Fills a 2048 by 512 starfield with the background colour (4, 5, 13) before scattering 6500
// stars. round_stars tests for that exact colour.
std::vector<std::uint8_t> backdrop_texture() {
  constexpr std::size_t kW = 2048, kH = 512;
  std::vector<std::uint8_t> px(kW * kH * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = 4;
    px[i + 1] = 5;
    px[i + 2] = 13;
    px[i + 3] = 255;
  }
  // The fixed seed and linear congruential step produce the same texture on every run; next
  // returns the top 31 bits.
  std::uint64_t x = 0x9e3779b97f4a7c15ULL;
  auto next = [&x] {
    x = 0x5851f42d4c957f2dULL * x + 0x14057b7ef767814fULL;
    return x >> 33;
  };
  auto lift = [&](std::size_t col, std::size_t row, std::array<int, 3> c) {
    std::uint8_t* p = &px[(row * kW + col) * 4];
    for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::max<int>(p[k], c[static_cast<std::size_t>(k)]));
  };
  for (int s = 0; s < 6500; ++s) {
    const std::size_t col = next() % kW, row = next() % kH;
    // Every star channel is k plus 20 to 48, so it stays between 20 and 179. Seven classes in ten
    // are grey, two bluish and one warm.
    const int k = static_cast<int>(next() % 132);
    const auto cls = next() % 10;
    const std::array<int, 3> c = cls <= 6   ? std::array{k + 48, k + 48, k + 48}
                                 : cls <= 8 ? std::array{k + 28, k + 40, k + 48}
                                            : std::array{k + 48, k + 38, k + 20};
    // lift keeps the larger value per channel, so overlaps never darken. Every lifted pixel's red
    // is at least 12, so it never matches the background again.
    lift(col, row, c);
    const std::array<int, 3> dim{static_cast<int>(c[0] * 0.45), static_cast<int>(c[1] * 0.45),
                                 static_cast<int>(c[2] * 0.45)};
    // Neighbours at 0.45 brightness wrap across the left and right edges but stop at the top and
    // bottom rows.
    lift((col + kW - 1) % kW, row, dim);
    lift((col + 1) % kW, row, dim);
    if (row > 0) lift(col, row - 1, dim);
    if (row + 1 < kH) lift(col, row + 1, dim);
  }
  return px;
}

namespace {

// A star's profile across its centre in row heights: the full colour over its own row, 0.45 of
// it over the rows above and below. F is its integral from 0 to x.
double star_profile_integral(double x) { return std::min(x, 0.5) + 0.45 * std::clamp(x - 0.5, 0.0, 1.0); }

}  // namespace

// Spreads each non-background pixel sideways with weights from star_profile_integral, scaled to
// how many columns one row covers at that elevation, keeping the larger value per channel. Reading
// from sky while writing to out stops the spreads from compounding. Input of any other size comes
// back unchanged.
std::vector<std::uint8_t> round_stars(std::span<const std::uint8_t> sky) {
  constexpr std::size_t kW = 2048, kH = 512;
  std::vector<std::uint8_t> out(sky.begin(), sky.end());
  if (sky.size() != kW * kH * 4) return out;
  const auto background = [&](std::size_t i) { return sky[i] == 4 && sky[i + 1] == 5 && sky[i + 2] == 13; };
  for (std::size_t row = 0; row < kH; ++row) {
    // Columns per row height at this row's elevation: a column spans 360°/2048 of azimuth, a row
    // 180°/512 of elevation, and azimuth shrinks with the cosine of the elevation.
    const double el = (90.0 - (double(row) + 0.5) * 180.0 / kH) * kDegD;
    // n is capped at 48 where the cosine nears zero in the top and bottom rows.
    const double n = std::min(2.0 / std::cos(el), 48.0);
    const int reach = static_cast<int>(std::ceil(1.5 * n + 0.5));
    std::vector<double> weight(static_cast<std::size_t>(reach) + 1);
    // Each weight is the profile's average over column j's span. In the middle rows n is about 2
    // and reach is 4, so the weights come out as 1, 0.725, 0.45, 0.225 and 0.
    for (int j = 0; j <= reach; ++j) {
      const double lo = j == 0 ? 0.0 : (j - 0.5) / n, hi = (j + 0.5) / n;
      weight[static_cast<std::size_t>(j)] = (star_profile_integral(hi) - star_profile_integral(lo)) / (hi - lo);
    }
    for (std::size_t col = 0; col < kW; ++col) {
      const std::size_t i = (row * kW + col) * 4;
      if (background(i)) continue;
      for (int j = -reach; j <= reach; ++j) {
        const double w = weight[static_cast<std::size_t>(std::abs(j))];
        // Adding kW before the signed offset keeps the index non-negative, so the spread wraps
        // across the left and right edges.
        const auto c = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(col + kW) + j) % kW;
        const std::size_t to = (row * kW + c) * 4;
        for (std::size_t k = 0; k < 3; ++k)
          out[to + k] = std::max(out[to + k], static_cast<std::uint8_t>(std::lround(sky[i + k] * w)));
      }
    }
  }
  return out;
}

}  // namespace quorin_app_glimra::sphere_gpu
