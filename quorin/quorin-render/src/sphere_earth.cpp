/*
 * Draws a small globe of radius 0.26 at the centre of the sphere: a sea disk, a sunlit glow, the
 * equator, the day–night terminator, six continent polygons coloured day or night, and an observer
 * marker. Geographic positions are turned so the observer's meridian faces the midheaven. The sun
 * direction comes from the natal bodies layer; without it the glow and terminator are left out and
 * every continent counts as day. The continent outlines are also published through
 * continents::outlines().
 */
#include <array>
#include <cmath>
#include <span>

#include "angles.hpp"
#include "quorin_render/continents.hpp"
#include "quorin_render/sphere_layers.hpp"
#include "sphere_internal.hpp"

namespace quorin_render::sphere3d::earth {

using Cmd = DrawCommand;
using detail::rad;

namespace {

constexpr float kGlobe = 0.26f;  // globe radius in sphere units

using continents::LatLon;

// Simplified outlines, whole degrees, east positive: Africa, South America, North America,
// Eurasia, Australia, Antarctica.
constexpr LatLon kAfrica[] = {{35, -6},  {37, 10},  {33, 22},  {31, 32}, {12, 43}, {11, 51},  {-4, 40},  {-26, 33},
                              {-34, 26}, {-34, 19}, {-18, 12}, {0, 9},   {5, -4},  {11, -15}, {21, -17}, {28, -13}};
constexpr LatLon kSouthAmerica[] = {{12, -72},  {11, -61},  {5, -52},   {-5, -35}, {-23, -43}, {-34, -54}, {-52, -69},
                                    {-55, -67}, {-42, -74}, {-18, -70}, {-5, -81}, {2, -79},   {8, -77}};
constexpr LatLon kNorthAmerica[] = {{70, -160}, {71, -125}, {68, -95},  {63, -78},  {47, -53},  {45, -67}, {30, -81},
                                    {25, -81},  {20, -97},  {23, -110}, {34, -120}, {48, -125}, {60, -148}};
constexpr LatLon kEurasia[] = {{36, -9},  {43, -9},  {58, 5},   {71, 26},  {73, 80}, {73, 140}, {66, 180},
                               {53, 141}, {40, 130}, {30, 122}, {22, 110}, {9, 105}, {8, 77},   {21, 72},
                               {25, 57},  {13, 45},  {30, 33},  {41, 28},  {38, 15}, {40, 0}};
constexpr LatLon kAustralia[] = {{-11, 131}, {-12, 142}, {-25, 153}, {-38, 147},
                                 {-35, 138}, {-32, 116}, {-22, 114}, {-14, 127}};
constexpr LatLon kAntarctica[] = {{-72, -180}, {-70, -120}, {-73, -60}, {-70, 0}, {-73, 60}, {-70, 120}, {-72, 170}};
// Order here is the order outlines() hands out.
constexpr std::array<std::span<const LatLon>, 6> kContinents{kAfrica,  kSouthAmerica, kNorthAmerica,
                                                             kEurasia, kAustralia,    kAntarctica};

}  // namespace

void add_inner_earth(KeyedCommands& out, const Camera& cam, const RenderModel& model, float obliquity, float size,
                     float c, float r, const Palette& palette) {
  const bool dark = palette.is_dark;
  const float mc = rad(model.mc);
  // Right ascension of the MC from its ecliptic longitude, in degrees within (−180, 180]; mc 90°
  // gives atan2(cos ε, 0) = 90.
  const float ramc = detail::deg(std::atan2(std::cos(obliquity) * std::sin(mc), std::cos(mc)));
  // The observer's meridian faces the midheaven: geographic longitude λ sits at right ascension
  // λ + RAMC − λobs.
  auto place = [&](float lat, float lon) {
    const float ra = lon + ramc - model.longitude;
    return kGlobe * from_equatorial(direction_deg(ra, lat), obliquity);
  };

  std::optional<Vec3> sun;
  // Stops at the first "sun" glyph of the first natal bodies layer that has one.
  for (const Layer& l : model.layers) {
    if (l.kind != LayerKind::Bodies || l.name != "natal") continue;
    for (const Glyph& g : l.glyphs) {
      if (g.key == "sun") {
        sun = direction_deg(g.lon, 0.0f);
        break;
      }
    }
    if (sun) break;
  }

  // Key −0.95 sorts the sea disk before the glow and continents drawn on top of it.
  out.emplace_back(-0.95f, Cmd::Circle{c, c, kGlobe * r, 0.8f, palette.muted.with_alpha(0.3f),
                                       dark ? Rgba{0.10f, 0.21f, 0.39f, 0.55f} : Rgba{0.58f, 0.72f, 0.86f, 0.55f}});

  if (sun) {
    const Projected s = cam.project(kGlobe * *sun);
    const float ds = cam.project(*sun).depth;
    // Glow alpha follows the sun's depth on the outer sphere: 0.07 when it faces the viewer (depth
    // 1), 0 when it is directly behind (depth −1).
    const Rgba glow = (dark ? Rgba{0.40f, 0.60f, 0.85f, 1.0f} : Rgba{1.0f, 0.98f, 0.88f, 1.0f})
                          .with_alpha(0.07f * quorin_render::detail::clamp((ds + 1.0f) / 2.0f, 0.0f, 1.0f));
    // Ten translucent disks shrink from the full globe radius to 8% of it (k = 9 gives 1 − 0.92),
    // stacking so the spot under the sun is brightest; their keys run from −0.93 to −0.89.
    for (int k = 0; k < 10; ++k) {
      const float f = static_cast<float>(k) / 9.0f;
      out.emplace_back(-0.93f + 0.04f * f,
                       Cmd::Circle{s.x, s.y, kGlobe * r * (1.0f - 0.92f * f), 0.0f, std::nullopt, glow});
    }
  }

  std::vector<Vec3> equator;
  equator.reserve(72);
  for (int k = 0; k < 72; ++k) equator.push_back(place(0.0f, 360.0f * static_cast<float>(k) / 72.0f));
  layers::add_loop(out, cam, equator, palette.muted.with_alpha(0.2f), 0.5f);

  if (sun) {
    // The terminator is the great circle perpendicular to the sun direction, scaled down to the
    // globe.
    std::vector<Vec3> terminator = layers::great_circle_perp(*sun, 72);
    for (Vec3& p : terminator) p = kGlobe * p;
    layers::add_loop(out, cam, terminator, palette.angles.with_alpha(0.45f), 0.7f);
  }

  const Rgba day = dark ? Rgba{0.38f, 0.60f, 0.34f, 1.0f} : Rgba{0.52f, 0.66f, 0.40f, 1.0f};
  const Rgba night = dark ? Rgba{0.13f, 0.25f, 0.19f, 1.0f} : Rgba{0.40f, 0.50f, 0.40f, 1.0f};
  for (std::span<const LatLon> outline : kContinents) {
    Cmd::Polygon poly;
    Vec3 sum;
    float depth_sum = 0.0f;
    for (const LatLon& v : outline) {
      const Vec3 p = place(v.lat, v.lon);
      const Projected q = cam.project(p);
      poly.points.emplace_back(q.x, q.y);
      depth_sum += q.depth;
      sum = sum + p;
    }
    // Mean depth of the vertices becomes the polygon's key and its alpha source; the empty guard
    // avoids dividing by zero.
    const float m = depth_sum / static_cast<float>(outline.empty() ? 1 : outline.size());
    const float k = static_cast<float>(outline.empty() ? 1 : outline.size());
    const Vec3 mean{sum.x / k, sum.y / k, sum.z / k};
    // A continent counts as day when its vertex centroid lies on the sun's side of the globe.
    const Rgba col = !sun || mean.dot(*sun) > 0.0f ? day : night;
    poly.stroke_width = 0.7f;
    poly.fill = col.with_alpha(0.62f * depth_alpha(m));
    poly.stroke = col.with_alpha(depth_alpha(m));
    out.emplace_back(m, std::move(poly));
  }

  const Vec3 obs = place(model.latitude, model.longitude);
  const Projected o = cam.project(obs);
  const float a = palette.sun.a * depth_alpha(o.depth);
  // The observer dot is filled at 0.6 of its stroke alpha in daylight and 0.15 at night.
  const bool lit = !sun || obs.dot(*sun) > 0.0f;
  out.emplace_back(o.depth + 0.01f, Cmd::Circle{o.x, o.y, 0.0075f * size, 1.2f, palette.sun.with_alpha(a),
                                                palette.sun.with_alpha((lit ? 0.6f : 0.15f) * a)});
}

}  // namespace quorin_render::sphere3d::earth

// Returns the six outline spans in kContinents order.
std::span<const std::span<const quorin_render::continents::LatLon>> quorin_render::continents::outlines() {
  return sphere3d::earth::kContinents;
}
