/*
 * Hand-built test data for the renderer. Each helper turns a plain list into one Layer, and
 * full_chart stacks those layers into a RenderModel. aspects_between derives aspect segments from
 * body longitudes using separation and a table of aspect kinds. natal_bodies and natal_cusps keep
 * their data in function-local statics and return references to it, so the natal layers and every
 * overlay's aspect lines read the same values. The helpers share no other state and can be called
 * in any order.
 */
#pragma once
// Render models for the wheel tests: small hand-made layers and one full chart with every layer
// kind, shaped as the engine lays them out.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "quorin_render/model.hpp"

namespace fixture {

using namespace quorin_render;

// One input point: a key, an ecliptic longitude in degrees, and a retrograde flag that is off
// unless given.
struct Body {
  std::string key;
  float lon;
  bool retro = false;
};

// Each body becomes one Glyph and one PointMark, and the PointMark uses the key for both of its
// text fields. The point geometry is kept only when the name is exactly "natal", so every other
// layer built here holds glyphs alone and leaves geometry at its default.
inline Layer bodies_layer(std::string name, const std::vector<Body>& bodies, LayerKind kind = LayerKind::Bodies) {
  Layer l;
  l.name = std::move(name);
  l.kind = kind;
  Geometry::Points marks;
  for (const Body& b : bodies) {
    Glyph g;
    g.key = b.key;
    g.lon = b.lon;
    g.retrograde = b.retro;
    l.glyphs.push_back(g);
    marks.points.push_back(PointMark{b.key, b.key, b.lon});
  }
  if (l.name == "natal") l.geometry = std::move(marks);
  return l;
}

// Cusp angles go into the geometry as given. Glyph i is keyed "h1" to "h12" and sits 4° past its
// cusp, so cusp 100.5 gives glyph 104.5 with house 1. Nothing is reduced mod 360.
inline Layer cusps_layer(std::string name, const std::vector<float>& cusps) {
  Layer l;
  l.name = std::move(name);
  l.kind = LayerKind::Cusps;
  l.geometry = Geometry::Angles{cusps};
  for (std::size_t i = 0; i < cusps.size(); ++i) {
    Glyph g;
    g.key = "h" + std::to_string(i + 1);
    g.lon = cusps[i] + 4.0f;
    g.house = static_cast<std::uint8_t>(i + 1);
    l.glyphs.push_back(g);
  }
  return l;
}

// The twelve boundaries fall at multiples of 30°, and each glyph sits 15° into its sign. For
// example, i = 3 gives boundary 90 and the cancer glyph at 105.
inline Layer signs_layer() {
  static const char* keys[] = {"aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
                               "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
  Layer l;
  l.name = "natal";
  l.kind = LayerKind::Signs;
  l.radius = 1.0f;
  Geometry::Angles a;
  for (int i = 0; i < 12; ++i) {
    a.values.push_back(30.0f * static_cast<float>(i));
    Glyph g;
    g.key = keys[i];
    g.lon = 30.0f * static_cast<float>(i) + 15.0f;
    l.glyphs.push_back(g);
  }
  l.geometry = std::move(a);
  return l;
}

inline Layer lines_layer(std::string name, std::vector<LineSeg> lines) {
  Layer l;
  l.name = std::move(name);
  l.kind = LayerKind::AspectLines;
  l.geometry = Geometry::Lines{std::move(lines)};
  return l;
}

// Shortest distance around the circle, in [0, 180]. For example, a = 10 and b = 350 give
// fmod(−340) = −340, then 20, then min(20, 340) = 20.
inline float separation(float a, float b) {
  float t = std::fmod(a - b, 360.0f);
  if (t < 0) t += 360.0f;
  return std::fmin(t, 360.0f - t);
}

// Aspect lines between two sets of bodies with the engine's keys and weights.
inline std::vector<LineSeg> aspects_between(const std::vector<Body>& a, const std::vector<Body>& b, bool same_set,
                                            float weight_factor = 1.0f) {
  struct Kind {
    const char* key;
    float angle, orb;
  };
  // Order matters, because the loop below stops at the first kind whose orb admits the pair.
  static const Kind kinds[] = {{"conjunction", 0, 8},  {"opposition", 180, 8},    {"trine", 120, 7},
                               {"square", 90, 7},      {"sextile", 60, 5},        {"quincunx", 150, 2.5f},
                               {"semi_square", 45, 2}, {"sesquiquadrate", 135, 2}};
  std::vector<LineSeg> out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // When both lists are the same set, j starts at i + 1, so each unordered pair appears once and
    // no body is paired with itself.
    for (std::size_t j = same_set ? i + 1 : 0; j < b.size(); ++j) {
      const float sep = separation(a[i].lon, b[j].lon);
      for (const Kind& k : kinds) {
        const float orb = std::fabs(sep - k.angle);
        if (orb > k.orb) continue;
        // Weight falls linearly from 1 at an exact aspect to 0.25 at the orb limit, then is scaled
        // by the factor. For example, sun 135.2 and venus 140.1 are 4.9 apart, a conjunction with
        // orb 4.9, so w = 1 − 0.75·4.9/8 ≈ 0.54.
        const float w = std::fmax(1.0f - 0.75f * orb / k.orb, 0.25f) * weight_factor;
        out.push_back(LineSeg{k.key, a[i].key, b[j].key, a[i].lon, b[j].lon, w, orb});
        // Only one line is made per pair.
        break;
      }
    }
  }
  return out;
}

// Built once; the returned reference stays valid for the whole program.
inline const std::vector<Body>& natal_bodies() {
  static const std::vector<Body> b{
      {"sun", 135.2f},           {"moon", 312.7f},   {"mercury", 128.9f},         {"venus", 140.1f},
      {"mars", 201.4f},          {"jupiter", 78.6f}, {"saturn", 296.3f, true},    {"uranus", 250.9f, true},
      {"neptune", 271.1f, true}, {"pluto", 210.5f},  {"north_node", 18.4f, true}, {"lilith", 160.3f},
      {"chiron", 45.2f, true},
  };
  return b;
}

// Listed in house order. The 1st, 4th, 7th and 10th cusps equal the asc, ic, dsc and mc that
// full_chart sets.
inline const std::vector<float>& natal_cusps() {
  static const std::vector<float> c{100.5f, 124.0f, 150.0f, 188.3f, 228.0f, 258.0f,
                                    280.5f, 304.0f, 330.0f, 8.3f,   48.0f,  78.0f};
  return c;
}

// A natal chart with transits, progressions, a topocentric overlay, lots, midpoints, fixed stars
// and a composite: every layer kind.
inline RenderModel full_chart() {
  RenderModel m;
  m.label = "Ana & Co <draft>";
  m.asc = 100.5f;
  m.mc = 8.3f;
  m.dsc = 280.5f;
  m.ic = 188.3f;
  m.latitude = -12.05f;
  m.longitude = -77.04f;
  const auto& natal = natal_bodies();
  // Layer order is fixed: signs, natal cusps, natal bodies, natal lines, then each overlay
  // followed by its own lines.
  m.layers.push_back(signs_layer());
  m.layers.push_back(cusps_layer("natal", natal_cusps()));
  m.layers.push_back(bodies_layer("natal", natal));
  m.layers.push_back(lines_layer("natal", aspects_between(natal, natal, true)));

  const std::vector<Body> transit{
      {"sun", 20.3f}, {"moon", 233.0f}, {"mars", 105.0f}, {"jupiter", 70.2f}, {"saturn", 355.0f, true}};
  m.layers.push_back(bodies_layer("transit", transit, LayerKind::OuterBodies));
  // Natal is always the first set, so every cross line starts at a natal body. Transit lines are
  // weighted by 0.8 and progression lines by 0.7.
  m.layers.push_back(lines_layer("transit", aspects_between(natal, transit, false, 0.8f)));

  const std::vector<Body> progressed{
      {"sun", 170.8f}, {"moon", 95.4f}, {"mercury", 158.2f, true}, {"venus", 183.6f}, {"mars", 219.9f}};
  m.layers.push_back(bodies_layer("progression", progressed));
  m.layers.push_back(lines_layer("progression", aspects_between(natal, progressed, false, 0.7f)));

  const std::vector<Body> topo{{"sun", 135.21f}, {"moon", 313.6f}, {"mars", 201.42f}};
  m.layers.push_back(bodies_layer("topocentric", topo));
  // The topocentric cusps are a copy of the natal cusps shifted by 1.7°, so they fall just beside
  // the natal cusps.
  std::vector<float> topo_cusps = natal_cusps();
  for (float& c : topo_cusps) c += 1.7f;
  m.layers.push_back(cusps_layer("topocentric", topo_cusps));

  // These four layers get glyphs only: their names are not "natal", and none of them gets aspect
  // lines.
  m.layers.push_back(bodies_layer("lots", {{"lot:Fo", 277.6f}, {"lot:Sp", 283.4f}}, LayerKind::Lots));
  m.layers.push_back(bodies_layer("midpoints", {{"sun/moon", 224.0f}}, LayerKind::Midpoints));
  m.layers.push_back(bodies_layer("fixed_stars", {{"regulus", 150.1f}}, LayerKind::FixedStars));
  m.layers.push_back(bodies_layer("composite", {{"sun", 65.0f}, {"moon", 190.0f}, {"venus", 75.0f}}));
  return m;
}

}  // namespace fixture
