/*
 * Builds depth-keyed draw commands for a celestial sphere. Helpers supply geometry: a ring of
 * points on the great circle perpendicular to an axis, and the zenith's direction in the ecliptic
 * frame. The add_ functions append (key, command) pairs to a KeyedCommands list. Sphere contents
 * take their projected depth as the key, with small offsets that lift labels above their marks,
 * and fade by depth_alpha of that depth. The background shading uses fixed keys from -99 to -94.
 * Two degree utilities reduce longitudes, and take the circular mean of each group of longitudes.
 */
#include <cmath>
#include <string>

#include "angles.hpp"
#include "quorin_render/sphere_layers.hpp"
#include "quorin_render/sphere_sky_data.hpp"
#include "sphere_internal.hpp"

namespace quorin_render::sphere3d::layers {

using Cmd = DrawCommand;
using detail::rad;

std::vector<Vec3> great_circle_perp(Vec3 axis, std::size_t n) {
  const Vec3 N = axis.normalized_or_self();
  // The helper axis is z unless N is within about 26° of it, so N × A never comes near zero; e1
  // and e2 are then perpendicular unit vectors spanning the plane normal to N.
  const Vec3 A = std::fabs(N.z) < 0.9f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{1.0f, 0.0f, 0.0f};
  const Vec3 e1 = N.cross(A).normalized_or_self();
  const Vec3 e2 = N.cross(e1);
  std::vector<Vec3> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The n points are evenly spaced and start at e1: n = 4 gives e1, e2, -e1, -e2. With n = 0 the
    // loop never runs and the result is empty.
    const float t = 2.0f * detail::kPi * static_cast<float>(i) / static_cast<float>(n);
    out.push_back(std::cos(t) * e1 + std::sin(t) * e2);
  }
  return out;
}

// Latitude and MC are in degrees but obliquity is used in radians. The MC longitude is turned into
// right ascension on the equator, e.g. mc = 90° gives atan2(cos ε, 0) = 90°. The zenith then has
// that right ascension and a declination equal to the latitude, before conversion by
// from_equatorial.
Vec3 zenith_ecliptic(float lat_deg, float mc_deg, float obliquity) {
  const float mc = rad(mc_deg);
  const float ramc = std::atan2(std::sin(mc) * std::cos(obliquity), std::cos(mc));
  const float phi = rad(lat_deg);
  const float cp = std::cos(phi);
  return from_equatorial({cp * std::cos(ramc), cp * std::sin(ramc), std::sin(phi)}, obliquity);
}

void add_loop(KeyedCommands& out, const Camera& cam, std::span<const Vec3> points, Rgba colour, float width) {
  const std::size_t n = points.size();
  // Draws n segments, the last running from points[n-1] back to points[0], which closes the loop.
  // Each segment is keyed and faded by the mean depth of its ends; an empty span draws nothing.
  for (std::size_t j = 1; j <= n; ++j) {
    const Projected a = cam.project(points[j - 1]);
    const Projected b = cam.project(points[j % n]);
    const float m = (a.depth + b.depth) / 2.0f;
    out.emplace_back(m,
                     Cmd::Line{a.x, a.y, b.x, b.y, colour.with_alpha(colour.a * depth_alpha(m)), width, std::nullopt});
  }
}

void add_point_marker(KeyedCommands& out, const Camera& cam, Vec3 p, Rgba colour, float size, std::string_view label,
                      bool big) {
  const Projected q = cam.project(p);
  const float w = depth_alpha(q.depth) * colour.a;
  // A big marker has a larger dot plus a faint ring at 1.95 times that radius. The label is
  // projected at 1.13 p, just off the sphere, and keyed 0.002 above its own depth.
  const float r = big ? 0.013f * size : 0.008f * size;
  out.emplace_back(q.depth + 0.001f, Cmd::Circle{q.x, q.y, r, 1.4f, colour.with_alpha(w), colour.with_alpha(0.4f * w)});
  if (big) {
    out.emplace_back(q.depth + 0.001f,
                     Cmd::Circle{q.x, q.y, 1.95f * 0.013f * size, 1.0f, colour.with_alpha(0.55f * w), std::nullopt});
  }
  const Projected l = cam.project(1.13f * p);
  out.emplace_back(l.depth + 0.002f, Cmd::Text{draw::TextAnchor::Middle, l.x, l.y, 0.019f * size,
                                               colour.with_alpha(colour.a * depth_alpha(l.depth)), std::string(label)});
}

void add_sphere_shading(KeyedCommands& out, const Palette& palette, float c, float r) {
  const bool dark = palette.is_dark;
  auto disc = [&](float key, float cx, float cy, float radius, Rgba fill) {
    out.emplace_back(key, Cmd::Circle{cx, cy, radius, 0.0f, std::nullopt, fill});
  };
  // A translucent base disc is drawn first. Then come twelve discs of alpha 0.028 shrinking from
  // 0.95 r (f = 0) to 0 (f = 1), so their overlap brightens towards the centre.
  disc(-99.0f, c, c, r, dark ? Rgba{0.12f, 0.14f, 0.24f, 0.55f} : Rgba{0.82f, 0.86f, 0.93f, 0.55f});
  const Rgba shade = dark ? Rgba{0.34f, 0.40f, 0.60f, 0.028f} : Rgba{1.0f, 1.0f, 1.0f, 0.028f};
  for (int i = 0; i < 12; ++i) {
    const float f = static_cast<float>(i) / 11.0f;
    disc(-98.0f + 1.5f * f, c, c, 0.95f * (1.0f - f) * r, shade);
  }
  const Rgba light = dark ? Rgba{0.62f, 0.68f, 0.88f, 0.018f} : Rgba{1.0f, 1.0f, 1.0f, 0.018f};
  // The highlight is centred up and to the left by 0.34 r on both axes, with six discs from 0.5 r
  // down to 0 on keys just above the shading's.
  const float hx = c - 0.34f * r;
  const float factors[6] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
  const float keys[6] = {-95.0f, -94.9f, -94.8f, -94.7f, -94.6f, -94.5f};
  for (int i = 0; i < 6; ++i) disc(keys[i], hx, hx, 0.5f * r * factors[i], light);
  out.emplace_back(-94.0f, Cmd::Circle{c, c, r, 1.0f, palette.muted.with_alpha(0.32f), std::nullopt});
}

void add_constellations(KeyedCommands& out, const Camera& cam, float obliquity, float size, const Palette& palette) {
  const Rgba dot = palette.is_dark ? Rgba{0.92f, 0.95f, 1.0f, 1.0f} : Rgba{0.08f, 0.10f, 0.16f, 1.0f};
  std::vector<Vec3> v;
  std::vector<Projected> px;
  // Each polyline's RA/Dec vertices are converted and projected once into v and px, which are
  // reused across polylines. Consecutive vertices are joined, and dots are keyed 0.01 behind the
  // lines.
  for (const sky_data::ConstellationFigure& fig : sky_data::constellations()) {
    Vec3 sum;
    std::size_t count = 0;
    for (std::span<const sky_data::SkyVertex> line : fig.polylines) {
      v.clear();
      px.clear();
      for (const sky_data::SkyVertex& s : line) {
        v.push_back(from_equatorial(direction_deg(s.ra, s.dec), obliquity));
        px.push_back(cam.project(v.back()));
      }
      for (std::size_t i = 1; i < px.size(); ++i) {
        const float m = (px[i - 1].depth + px[i].depth) / 2.0f;
        out.emplace_back(m, Cmd::Line{px[i - 1].x, px[i - 1].y, px[i].x, px[i].y,
                                      palette.muted.with_alpha(0.42f * depth_alpha(m)), 0.7f, std::nullopt});
      }
      for (const Projected& p : px) {
        out.emplace_back(p.depth - 0.01f, Cmd::Circle{p.x, p.y, 0.0017f * size, 0.0f, std::nullopt,
                                                      dot.with_alpha(0.7f * depth_alpha(p.depth))});
      }
      for (const Vec3& p : v) sum = sum + p;
      count += v.size();
    }
    // The name goes at the normalised mean of every vertex of the figure, where a vertex repeated
    // in two polylines counts twice. A figure with no vertices gets no label and avoids dividing
    // by zero.
    if (count == 0) continue;
    const float k = static_cast<float>(count);
    const Vec3 mean = Vec3{sum.x / k, sum.y / k, sum.z / k}.normalized_or_self();
    const Projected c = cam.project(mean);
    out.emplace_back(c.depth + 0.001f,
                     Cmd::Text{draw::TextAnchor::Middle, c.x, c.y, 0.0135f * size,
                               palette.muted.with_alpha(0.42f * depth_alpha(c.depth)), std::string(fig.name)});
  }
}

std::vector<float> normalize_degrees(std::span<const float> degrees) {
  std::vector<float> out;
  out.reserve(degrees.size());
  for (float d : degrees) out.push_back(quorin_render::detail::reduce360(d));
  return out;
}

// This is a circular mean: unit vectors are summed and the angle of the sum is taken. {350, 10}
// gives y = 0 and x > 0, so 0°, not 180°. An empty group gives 0.
std::vector<float> group_directions(std::span<const std::vector<float>> groups) {
  std::vector<float> out;
  out.reserve(groups.size());
  for (const std::vector<float>& g : groups) {
    float x = 0.0f, y = 0.0f;
    for (float lon : g) {
      x += std::cos(rad(lon));
      y += std::sin(rad(lon));
    }
    out.push_back(g.empty() ? 0.0f : quorin_render::detail::reduce360(detail::deg(std::atan2(y, x))));
  }
  return out;
}

}  // namespace quorin_render::sphere3d::layers
