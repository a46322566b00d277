/*
 * Exercises the sphere view's layer builders: shading discs, star and Milky Way discs,
 * constellation figures from the sky table, fixed stars, the inner Earth globe, and two list
 * helpers. Each builder appends (key, DrawCommand) pairs to a KeyedCommands list, and the key is a
 * depth that later sorts the drawing. Several tests read positions back from the commands: a
 * Camera created with canvas size 1000 puts the centre at 500 and the sphere radius at 360, and a
 * star's key is its projected depth minus 3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "quorin_core/constants.hpp"
#include "quorin_render/sphere.hpp"
#include "quorin_render/sphere_layers.hpp"
#include "quorin_render/sphere_sky_data.hpp"

namespace quorin_render::sphere3d {

using quorin_render::Glyph;
using quorin_render::Layer;
using quorin_render::LayerKind;
using quorin_render::RenderModel;
using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;
using quorin_render::palette::Palette;
namespace sky = quorin_render::sky_data;

namespace {
constexpr float kDeg = static_cast<float>(quorin_core::DEG_TO_RAD);
const float kEps = 23.4393f * kDeg;

// snprintf writes at most 32 bytes, so an oversized value would be cut short instead of
// overrunning buf.
std::string three(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  return buf;
}

// A polyline as "(ra, dec), …" with three decimals.
std::string row(std::span<const sky::SkyVertex> line) {
  std::string s;
  // Every vertex, including the last, is followed by a space, so the expected strings below end
  // with one.
  for (const auto& v : line) s += "(" + three(v.ra) + ", " + three(v.dec) + ") ";
  return s;
}

// Matches on the variant tag; ConstellationCommands reads 0 as a circle, 1 as a line and 2 as
// text.
std::size_t count_kind(const KeyedCommands& out, std::uint8_t tag) {
  std::size_t n = 0;
  for (const auto& [k, c] : out) n += c.tag() == tag;
  return n;
}

// The layer is named "natal" because add_inner_earth takes the Sun only from a layer of that name,
// as the last part of EarthGlobeWithAndWithoutSun shows.
Layer natal_with(std::vector<std::pair<std::string, float>> bodies) {
  Layer l;
  l.name = "natal";
  l.kind = LayerKind::Bodies;
  for (auto& [k, lon] : bodies) {
    Glyph g;
    g.key = k;
    g.lon = lon;
    l.glyphs.push_back(g);
  }
  return l;
}
}  // namespace

// 300 is the centre x and 216 the radius that the highlight offset scales with: the highlight sits
// at 300 − 0.34·216 ≈ 226.56.
TEST(SphereLayers, ShadingIsTwentyDiscsKeyedMinus99ToMinus94) {
  for (const Palette& p : {Palette::dark(), Palette::light()}) {
    KeyedCommands out;
    layers::add_sphere_shading(out, p, 300, 216);
    ASSERT_EQ(out.size(), 20u);
    EXPECT_FLOAT_EQ(out.front().first, -99.0f);
    EXPECT_FLOAT_EQ(out.back().first, -94.0f);
    // The loop stops before the last command because the outline is the one circle that has a
    // stroke.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      EXPECT_LE(out[i].first, out[i + 1].first);
      const auto* c = out[i].second.get_if<DrawCommand::Circle>();
      ASSERT_NE(c, nullptr);
      EXPECT_FALSE(c->stroke.has_value());
      EXPECT_EQ(c->stroke_width, 0.0f);
    }
    EXPECT_FLOAT_EQ(out[12].second.get_if<DrawCommand::Circle>()->r, 0.0f);  // last shading disc
    EXPECT_FLOAT_EQ(out[13].second.get_if<DrawCommand::Circle>()->cx, 300 - 0.34f * 216);  // highlight
    const auto* outline = out.back().second.get_if<DrawCommand::Circle>();
    EXPECT_EQ(outline->stroke, p.muted.with_alpha(0.32f));
    EXPECT_FALSE(outline->fill.has_value());
  }
}

TEST(SphereLayers, StarDiscsFromMagnitudeAndTint) {
  const Camera cam = Camera::create(0, 0, 1000);
  KeyedCommands out;
  // Direction {0,0,-1} has depth −1, which gives key −4. The fifth argument runs from 0 (radius
  // 1.1, alpha 0.06) to 1 (radius 3.7, alpha 0.82).
  starfield::push_star(out, cam, 1000, {0, 0, -1}, 0, 0.5f, true);
  starfield::push_star(out, cam, 1000, {0, 0, 1}, 1, 0.5f, true);
  const auto* dim_star = out[0].second.get_if<DrawCommand::Circle>();
  EXPECT_FLOAT_EQ(out[0].first, -4.0f);  // depth − 3
  EXPECT_FLOAT_EQ(dim_star->r, 1.1f);
  EXPECT_FLOAT_EQ(dim_star->fill->a, 0.2f * 0.3f);
  const auto* bright = out[1].second.get_if<DrawCommand::Circle>();
  EXPECT_NEAR(bright->r, 3.7f, 1e-5f);
  EXPECT_FLOAT_EQ(bright->fill->a, 0.82f);

  struct Tint {
    float t;
    bool dark;
    Rgba c;
  };
  // In the dark palette, t below 0.22 gives blue-white, 0.22 through 0.86 gives white, and above
  // 0.86 gives warm. The light palette uses one dark colour whatever t is. with_alpha(1) removes
  // the magnitude-dependent alpha before comparing.
  const Tint tints[] = {{0.0f, true, {0.74f, 0.81f, 1.0f, 1}},    {0.2199f, true, {0.74f, 0.81f, 1.0f, 1}},
                        {0.22f, true, {0.95f, 0.96f, 1.0f, 1}},   {0.86f, true, {0.95f, 0.96f, 1.0f, 1}},
                        {0.8601f, true, {1.0f, 0.86f, 0.72f, 1}}, {0.9f, false, {0.06f, 0.08f, 0.14f, 1}},
                        {0.1f, false, {0.06f, 0.08f, 0.14f, 1}}};
  for (const Tint& t : tints) {
    out.clear();
    starfield::push_star(out, cam, 1000, {1, 0, 0}, 0.5f, t.t, t.dark);
    EXPECT_EQ(out[0].second.get_if<DrawCommand::Circle>()->fill->with_alpha(1), t.c) << t.t;
  }
}

TEST(SphereLayers, UnitHashIsTheMurmurFinaliser) {
  // The finaliser maps 0 to 0. Dividing by 2^32 puts every other input in [0, 1].
  EXPECT_EQ(starfield::unit_hash(0), 0.0f);
  // fmix32(1) = 0x514E28B7.
  EXPECT_FLOAT_EQ(starfield::unit_hash(1), static_cast<float>(0x514E28B7u) / 4294967296.0f);
  for (std::uint32_t v : {2u, 77u, 0xFFFFFFFFu, 0x9E3779B9u}) {
    const float u = starfield::unit_hash(v);
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
  }
}

TEST(SphereLayers, StarFieldIsFixedAndOnlyColoursFollowThePalette) {
  const Camera cam = Camera::create(35, 50, 800);
  KeyedCommands a, b, c;
  // The same camera and palette must give identical lists. Dark and light differ only in colour
  // channels, so keys, centres, radii and alpha must match index by index.
  starfield::add_starfield(a, cam, 800, kEps, true);
  starfield::add_starfield(b, cam, 800, kEps, true);
  starfield::add_starfield(c, cam, 800, kEps, false);
  ASSERT_EQ(a.size(), 450u);
  EXPECT_EQ(a, b);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto* x = a[i].second.get_if<DrawCommand::Circle>();
    const auto* y = c[i].second.get_if<DrawCommand::Circle>();
    EXPECT_EQ(a[i].first, c[i].first);
    EXPECT_EQ(x->cx, y->cx);
    EXPECT_EQ(x->r, y->r);
    EXPECT_EQ(x->fill->a, y->fill->a);
    // Keys below −1.9 keep every star behind the sphere items when the list is sorted.
    EXPECT_LT(a[i].first, -1.9f);  // behind every sphere item
  }
  // The band stars hug the galactic plane: |b| ≤ 13°.
  const Vec3 pole = from_equatorial({-0.86766976f, -0.19806951f, 0.45597988f}, kEps);
  const Camera top = Camera::create(0, 0, 1000);
  KeyedCommands band;
  starfield::add_starfield(band, top, 1000, kEps, true);
  int near_plane = 0;
  // Stars 210 through 449 are the band: 240 of them, all expected near the plane.
  for (std::size_t i = 210; i < 450; ++i) {
    const auto* s = band[i].second.get_if<DrawCommand::Circle>();
    // Recovers the unit vector from the command. x and y come from centre 500 and radius 360, with
    // y flipped because screen y grows downward. z comes from the key by undoing the −3 offset.
    const float x = (s->cx - 500) / 360, y = (500 - s->cy) / 360, z = band[i].first + 3;
    near_plane += std::fabs(x * pole.x + y * pole.y + z * pole.z) <= std::sin(13.0f * kDeg) + 1e-3f;
  }
  EXPECT_EQ(near_plane, 240);
}

TEST(SphereLayers, MilkyWayGlowDimsBelowTheHorizon) {
  const Camera cam = Camera::create(0, 0, 600);
  KeyedCommands free, horizon;
  // A null horizon leaves every glow disc at full alpha. The horizon {0,0,1} scales discs whose
  // depth (key + 4) is negative by 0.4, for example 0.03 becomes 0.012.
  starfield::add_milky_way_glow(free, cam, kEps, 600, std::nullopt, true);
  const Vec3 z{0, 0, 1};
  starfield::add_milky_way_glow(horizon, cam, kEps, 600, z, true);
  ASSERT_EQ(free.size(), 54u);
  int dimmed = 0;
  for (std::size_t i = 0; i < 54; ++i) {
    const float a = free[i].second.get_if<DrawCommand::Circle>()->fill->a;
    const float b = horizon[i].second.get_if<DrawCommand::Circle>()->fill->a;
    const float depth = free[i].first + 4;
    if (depth < 0) {
      EXPECT_FLOAT_EQ(b, 0.4f * a);
      ++dimmed;
    } else {
      EXPECT_FLOAT_EQ(b, a);
    }
    EXPECT_LE(a, 0.03f);
  }
  EXPECT_GT(dimmed, 0);
}

// These counts fix the table's shape. 89 figures hold 150 polylines with 893 vertices in all, and
// every later count derives from them.
TEST(SphereLayers, ConstellationTableMatchesItsDescription) {
  const auto figs = sky::constellations();
  ASSERT_EQ(figs.size(), 89u);
  std::size_t lines = 0, vertices = 0;
  for (const auto& f : figs) {
    lines += f.polylines.size();
    for (const auto& l : f.polylines) vertices += l.size();
  }
  EXPECT_EQ(lines, 150u);
  EXPECT_EQ(vertices, 893u);
  EXPECT_EQ(figs[0].name, "Andromeda");
  EXPECT_EQ(figs[8].name, "Boötes");
  EXPECT_EQ(figs[88].name, "Vulpecula");
  EXPECT_EQ(figs[75].name, "Serpens Caput");
  EXPECT_EQ(figs[76].name, "Serpens Cauda");
  EXPECT_EQ(figs[83].polylines.size(), 7u);  // Ursa Major

  // On a miss it records a failure but still returns figs[0], so the following checks run on a
  // valid figure.
  auto find = [&](std::string_view name) -> const sky::ConstellationFigure& {
    for (const auto& f : figs)
      if (f.name == name) return f;
    ADD_FAILURE() << name;
    return figs[0];
  };
  // Compared at three decimals. Right ascensions above 180° appear as negative values, as Crux and
  // Ursa Minor show.
  EXPECT_EQ(row(find("Antlia").polylines[0]), "(142.311, -35.951) (156.788, -31.068) (164.179, -37.138) ");
  const auto& crux = find("Crux");
  EXPECT_EQ(row(crux.polylines[0]), "(-168.070, -59.689) (-176.214, -58.749) ");
  EXPECT_EQ(row(crux.polylines[1]), "(-173.350, -63.099) (-172.208, -57.113) ");
  const auto& leo = find("Leo");
  EXPECT_EQ(row(leo.polylines[0]),
            "(152.093, 11.967) (151.833, 16.763) (154.993, 19.841) (168.527, 20.524) (177.265, 14.572) "
            "(168.560, 15.430) (152.093, 11.967) ");
  EXPECT_EQ(row(leo.polylines[1]), "(154.993, 19.841) (154.173, 23.417) (148.191, 26.007) (146.463, 23.774) ");
  EXPECT_EQ(row(find("Ursa Minor").polylines[0]),
            "(-123.985, 77.795) (-115.624, 75.755) (-129.818, 71.834) (-137.324, 74.156) (-123.985, 77.795) "
            "(-108.507, 82.037) (-96.946, 86.587) (37.954, 89.264) ");
  // The serpent's two halves.
  const auto head = figs[75].polylines[0], tail = figs[76].polylines[0];
  EXPECT_NEAR(head.front().ra, -123.5f, 0.05f);
  EXPECT_NEAR(head.back().ra, -116.4f, 0.05f);
  EXPECT_NEAR(tail.front().ra, -102.4f, 0.05f);
  EXPECT_NEAR(tail.back().ra, -75.9f, 0.05f);
}

TEST(SphereLayers, LeoSitsOnTheEclipticBesideRegulus) {
  // Converts Leo's first vertex to ecliptic coordinates: longitude from atan2(y, x), latitude from
  // asin(z).
  const Vec3 v = from_equatorial(direction_deg(152.093f, 11.967f), kEps);
  const float lon = std::atan2(v.y, v.x) / kDeg, lat = std::asin(v.z) / kDeg;
  EXPECT_NEAR(lon, 149.83f, 0.01f);
  EXPECT_NEAR(lat, 0.46f, 0.01f);
  EXPECT_NEAR(lat, starfield::fixed_star_latitude("Regulus"), 0.05f);
}

TEST(SphereLayers, ConstellationCommands) {
  const Camera cam = Camera::create(10, 40, 600);
  KeyedCommands out;
  layers::add_constellations(out, cam, kEps, 600, Palette::dark());
  // 1725 = 743 + 893 + 89. A polyline of n vertices draws n − 1 segments, so the segments number
  // 893 − 150 = 743.
  ASSERT_EQ(out.size(), 1725u);
  EXPECT_EQ(count_kind(out, 1), 743u);  // segments
  EXPECT_EQ(count_kind(out, 0), 893u);  // vertex dots
  EXPECT_EQ(count_kind(out, 2), 89u);   // names
  // Antlia: its 2 segments, then 3 dots, then its name at the normalised centroid.
  std::size_t i = 0;
  while (!(out[i].second.is<DrawCommand::Text>())) ++i;  // Andromeda's name
  ++i;
  ASSERT_TRUE(out[i].second.is<DrawCommand::Line>());
  ASSERT_TRUE(out[i + 1].second.is<DrawCommand::Line>());
  for (std::size_t k = 2; k < 5; ++k) {
    const auto* dot = out[i + k].second.get_if<DrawCommand::Circle>();
    ASSERT_NE(dot, nullptr);
    // 0.0017·600 = 1.02 px for every vertex dot; the name size is 0.0135·600 = 8.1.
    EXPECT_FLOAT_EQ(dot->r, 0.0017f * 600);
  }
  const auto* name = out[i + 5].second.get_if<DrawCommand::Text>();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text, "Antlia");
  EXPECT_FLOAT_EQ(name->size, 0.0135f * 600);
  const auto* seg = out[i].second.get_if<DrawCommand::Line>();
  // A segment's alpha is its base 0.42 scaled by the depth fade of its own key.
  EXPECT_FLOAT_EQ(seg->color.a, 0.42f * depth_alpha(out[i].first));
  EXPECT_FLOAT_EQ(seg->width, 0.7f);
  // The name's key is the depth of a unit vector: the centroid was normalised.
  EXPECT_LE(std::fabs(out[i + 5].first - 0.001f), 1.0f);
}

TEST(SphereLayers, FixedStars) {
  // The lookup is exact and case-sensitive: "regulus" and the empty name both fall through to 0.
  for (const char* n : {"Aldebaran", "Regulus", "Antares", "Fomalhaut", "Spica", "Sirius", "Algol", "Vega", "Pollux"})
    EXPECT_NE(starfield::fixed_star_latitude(n), 0.0f) << n;
  EXPECT_FLOAT_EQ(starfield::fixed_star_latitude("Vega"), 61.73f);
  EXPECT_EQ(starfield::fixed_star_latitude("regulus"), 0.0f);
  EXPECT_EQ(starfield::fixed_star_latitude(""), 0.0f);

  const Camera cam = Camera::create(0, 0, 1000);
  KeyedCommands out;
  const Palette pal = Palette::light();
  // Direction {1,0,0} on a size-1000 canvas projects to (860, 500). The star's dot has radius 6
  // and key 0.004. Four 18 px ticks run right, left, down and up. The name is placed at x = 500 +
  // 1.1·360 = 896.
  starfield::add_fixed_star(out, cam, {1, 0, 0}, 1000, "Spica", pal);
  ASSERT_EQ(out.size(), 6u);
  const auto* dot = out[0].second.get_if<DrawCommand::Circle>();
  EXPECT_FLOAT_EQ(dot->r, 6);
  EXPECT_FLOAT_EQ(out[0].first, 0.004f);
  const float right[2] = {878, 500}, left[2] = {842, 500}, below[2] = {860, 518}, above[2] = {860, 482};
  const float* ends[4] = {right, left, below, above};
  for (int k = 0; k < 4; ++k) {
    const auto* l = out[1 + k].second.get_if<DrawCommand::Line>();
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->x2, ends[k][0]);
    EXPECT_FLOAT_EQ(l->y2, ends[k][1]);
    EXPECT_FLOAT_EQ(l->color.a, 0.8f * 0.65f);
  }
  const auto* name = out[5].second.get_if<DrawCommand::Text>();
  EXPECT_EQ(name->text, "Spica");
  EXPECT_FLOAT_EQ(name->x, 500 + 1.1f * 360);
  EXPECT_EQ(name->color, pal.foreground.with_alpha(pal.foreground.a * 0.65f));
}

TEST(SphereLayers, EarthGlobeWithAndWithoutSun) {
  const Camera cam = Camera::create(20, 30, 600);
  RenderModel m;
  m.mc = 10;
  m.latitude = -12;
  m.longitude = -77;
  KeyedCommands out;
  // The builder takes canvas size 600, centre 300 and radius 216.
  earth::add_inner_earth(out, cam, m, kEps, 600, 300, 216, Palette::dark());
  // Disc, 72 equator segments, six continents, the observer.
  ASSERT_EQ(out.size(), 80u);
  const Rgba day{0.38f, 0.60f, 0.34f, 1};
  for (const auto& [k, c] : out) {
    if (const auto* p = c.get_if<DrawCommand::Polygon>()) {
      EXPECT_EQ(p->fill->with_alpha(1), day);
    }
  }
  // The observer's key carries +0.01 over the depth its alpha fades by.
  EXPECT_FLOAT_EQ(out.back().second.get_if<DrawCommand::Circle>()->fill->a,
                  0.6f * Palette::dark().sun.a * depth_alpha(out.back().first - 0.01f));

  m.layers.push_back(natal_with({{"moon", 10}, {"sun", 250}}));
  out.clear();
  earth::add_inner_earth(out, cam, m, kEps, 600, 300, 216, Palette::dark());
  // 162 = 80 + 10 + 72.
  ASSERT_EQ(out.size(), 162u);  // + 10 glow discs and 72 terminator segments
  int night = 0;
  for (const auto& [k, c] : out) {
    EXPECT_GT(k, -0.96f);
    EXPECT_LT(k, 0.28f);
    if (const auto* p = c.get_if<DrawCommand::Polygon>()) night += p->fill->with_alpha(1) != day;
  }
  EXPECT_GT(night, 0);
  // With a Sun present, some continents, but fewer than all six, take the night colour.
  EXPECT_LT(night, 6);
  // A Sun only in another layer counts as absent.
  m.layers[0].name = "transit";
  out.clear();
  earth::add_inner_earth(out, cam, m, kEps, 600, 300, 216, Palette::dark());
  EXPECT_EQ(out.size(), 80u);
}

TEST(SphereLayers, GalacticEquator) {
  // Four samples are spaced 90° apart in right ascension. Zero samples give an empty list. Every
  // right ascension is reduced into [0, 360).
  const auto g = sky::galactic_equator(4);
  ASSERT_EQ(g.size(), 4u);
  const float want[4][3] = {
      {102.86f, 0.00f, 0.0803f}, {192.86f, -62.87f, 0.7718f}, {282.86f, 0.00f, 0.9197f}, {12.86f, 62.87f, 0.2282f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(g[i].ra, want[i][0], 0.005f);
    EXPECT_NEAR(g[i].dec, want[i][1], 0.005f);
    EXPECT_NEAR(g[i].weight, want[i][2], 0.00005f);
  }
  EXPECT_TRUE(sky::galactic_equator(0).empty());
  for (const auto& p : sky::galactic_equator(160)) {
    EXPECT_GE(p.ra, 0.0f);
    EXPECT_LT(p.ra, 360.0f);
  }
}

TEST(SphereLayers, ListOperations) {
  const float deg[] = {-30, 0, 360, 725, -720};
  // −30 → 330, 360 → 0, 725 → 5 and −720 → 0, all reduced into [0, 360).
  EXPECT_EQ(layers::normalize_degrees(deg), (std::vector<float>{330, 0, 0, 5, 0}));
  const std::vector<std::vector<float>> groups{{350, 10}, {}, {80, 100, 90}, {270}};
  // Each group gives one direction from its summed angles, for example {80, 100, 90} → 90. An
  // empty group gives 0.
  const auto d = layers::group_directions(groups);
  ASSERT_EQ(d.size(), 4u);
  // The sum points a hair below 0°; reduced into [0, 360) in single precision that may read 360.
  EXPECT_NEAR(std::fmin(d[0], 360.0f - d[0]), 0.0f, 1e-4f);
  EXPECT_EQ(d[1], 0.0f);
  EXPECT_NEAR(d[2], 90.0f, 1e-4f);
  EXPECT_NEAR(d[3], 270.0f, 1e-4f);
}

}  // namespace quorin_render::sphere3d
