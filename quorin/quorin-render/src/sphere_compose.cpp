/*
 * Builds the draw list for the 3D celestial sphere. SphereComposer's run() calls one method per
 * layer, each pushing draw commands tagged with a depth key into out_. Finally the list is
 * stable-sorted by key ascending, so larger keys, which lie nearer the viewer, are painted over
 * smaller ones; equal keys keep push order. The zenith is computed first because horizon() and
 * bodies() read it. Labels and markers add small offsets to their depth so they sit above lines at
 * the same depth.
 */
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "quorin_render/sphere.hpp"
#include "quorin_render/sphere_layers.hpp"
#include "quorin_render/wheel.hpp"
#include "sphere_internal.hpp"

namespace quorin_render::sphere3d::compose {

namespace {

using Cmd = DrawCommand;
using draw::TextAnchor;

// Same order as the palette's sign table; index k is the sign that starts at ecliptic longitude
// 30k.
constexpr std::array<std::string_view, 12> kSignKeys{"aries",       "taurus",    "gemini",   "cancer",
                                                     "leo",         "virgo",     "libra",    "scorpio",
                                                     "sagittarius", "capricorn", "aquarius", "pisces"};

// Stable merge sort by key that only ever asks "is b's key smaller than a's": a key that does not
// compare (NaN) counts as equal to everything and keeps its place among its neighbours, and the
// algorithm stays well defined whatever the keys are.
void stable_sort_by_key(KeyedCommands& items) {
  const std::size_t n = items.size();
  if (n < 2) return;
  // Indices are sorted instead of commands, so each command moves once, when the result is
  // assembled.
  std::vector<std::size_t> idx(n), tmp(n);
  for (std::size_t i = 0; i < n; ++i) idx[i] = i;
  // Bottom-up passes merge neighbouring runs of width 1, 2, 4…: for n = 5 the runs are
  // [0,1][2,3][4], then [0..3][4], then all five.
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      // Clamping to n lets the last run be short or empty, copying it through untouched.
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t a = lo, b = mid, o = lo;
      while (a < mid && b < hi) tmp[o++] = items[idx[b]].first < items[idx[a]].first ? idx[b++] : idx[a++];
      while (a < mid) tmp[o++] = idx[a++];
      while (b < hi) tmp[o++] = idx[b++];
    }
    // Each pass writes every slot of tmp, since lo steps across the whole range, so swapping makes
    // it the input of the next pass.
    idx.swap(tmp);
  }
  KeyedCommands sorted;
  sorted.reserve(n);
  for (std::size_t i : idx) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

Vec3 ecliptic_point(float lon_deg) { return direction_deg(lon_deg, 0.0f); }

// Holds references to the model, options and palette, so it must not outlive them; compose_sphere
// uses it only as a temporary.
class SphereComposer {
 public:
  // The obliquity is stored in radians because every rotation below takes radians.
  SphereComposer(const RenderModel& model, const SphereView& view, const SphereOpts& opts)
      : m_(model),
        o_(opts),
        pal_(opts.palette),
        cam_(Camera::create(view.yaw, view.pitch, opts.size)),
        S_(opts.size),
        eps_(detail::rad(opts.obliquity_deg)) {}

  std::vector<DrawCommand> run() {
    // With show_horizon off, zenith_ stays empty, which also skips horizon() and the below-horizon
    // fading in bodies().
    if (o_.show_horizon) zenith_ = layers::zenith_ecliptic(m_.latitude, m_.mc, eps_);
    layers::add_sphere_shading(out_, pal_, cam_.center_x, cam_.radius);
    if (o_.show_stars) {
      starfield::add_milky_way_glow(out_, cam_, eps_, S_, zenith_, pal_.is_dark);
      starfield::add_starfield(out_, cam_, S_, eps_, pal_.is_dark);
    }
    if (o_.show_constellations) layers::add_constellations(out_, cam_, eps_, S_, pal_);
    if (o_.show_grid) grid();
    if (o_.show_equator) equator();
    ecliptic();
    celestial_poles();
    if (zenith_) horizon();
    if (o_.show_zodiac) zodiac();
    angles();
    if (o_.show_bodies) bodies();
    fixed_stars();
    // The inner earth goes last; its own depth keys, not this call order, place it in the final
    // list.
    if (o_.show_earth) earth::add_inner_earth(out_, cam_, m_, eps_, S_, cam_.center_x, cam_.radius, pal_);

    // The sort stays well defined even with NaN depths.
    stable_sort_by_key(out_);
    std::vector<DrawCommand> cmds;
    cmds.reserve(out_.size());
    for (KeyedCommand& k : out_) cmds.push_back(std::move(k.second));
    return cmds;
  }

 private:
  void push(float key, Cmd c) { out_.emplace_back(key, std::move(c)); }

  Cmd line(const Projected& a, const Projected& b, Rgba c, float width,
           std::optional<std::pair<float, float>> dash = std::nullopt) const {
    return Cmd::Line{a.x, a.y, b.x, b.y, c, width, dash};
  }

  // A label at a point: key and dimming from the label's own depth.
  void label(Vec3 at, float size_factor, Rgba colour, std::string text) {
    const Projected l = cam_.project(at);
    // The 0.002 lift puts a label above lines and circles ending at the same depth.
    push(l.depth + 0.002f,
         Cmd::Text{TextAnchor::Middle, l.x, l.y, size_factor * S_, dim(colour, l.depth), std::move(text)});
  }

  // Six meridians, 30° apart, suffice because each is a full great circle through both poles and
  // also covers longitude + 180; parallels sit at ±30° and ±60°.
  void grid() {
    const Rgba c = pal_.muted.with_alpha(0.16f);
    for (float lon : {0.0f, 30.0f, 60.0f, 90.0f, 120.0f, 150.0f})
      layers::add_loop(out_, cam_, meridian_points(lon, 64), c, 0.5f);
    for (float lat : {-60.0f, -30.0f, 30.0f, 60.0f}) layers::add_loop(out_, cam_, parallel_points(lat, 64), c, 0.5f);
  }

  // The equator is the ecliptic-plane ring turned into ecliptic coordinates by the obliquity; the
  // dashed axis joins the two celestial poles.
  void equator() {
    std::vector<Vec3> eq = ring_points(96);
    for (Vec3& p : eq) p = from_equatorial(p, eps_);
    layers::add_loop(out_, cam_, eq, pal_.uranus.with_alpha(0.85f), 1.3f);
    const float s = std::sin(eps_), c = std::cos(eps_);
    // (0, ±sin ε, ±cos ε) is where from_equatorial sends the equatorial poles (0, 0, ±1).
    const Projected south = cam_.project({0.0f, -s, -c});
    const Projected north = cam_.project({0.0f, s, c});
    // A whole line gets one key, the depth of its midpoint.
    push((south.depth + north.depth) / 2.0f,
         line(south, north, pal_.uranus.with_alpha(0.45f), 0.8f, std::pair{4.0f, 4.0f}));
  }

  // The ecliptic is the z = 0 ring, and its poles are ±z.
  void ecliptic() {
    layers::add_loop(out_, cam_, ring_points(96), pal_.ornament, 2.0f);
    const Projected south = cam_.project({0.0f, 0.0f, -1.0f});
    const Projected north = cam_.project({0.0f, 0.0f, 1.0f});
    push((south.depth + north.depth) / 2.0f, line(south, north, pal_.muted.with_alpha(0.3f), 0.6f));
    for (const Projected& p : {north, south})
      push(p.depth + 0.001f, Cmd::Circle{p.x, p.y, 0.009f * S_, 0.0f, std::nullopt, dim(pal_.ornament, p.depth)});
  }

  void celestial_poles() {
    const Vec3 P{0.0f, std::sin(eps_), std::cos(eps_)};
    const std::pair<Vec3, const char*> poles[2] = {{P, "PN"}, {-P, "PS"}};
    const float arm = 0.013f * S_;
    for (const auto& [p, name] : poles) {
      const Projected q = cam_.project(p);
      const float key = q.depth + 0.001f;
      const Rgba c = dim(pal_.uranus, q.depth);
      push(key, Cmd::Circle{q.x, q.y, 0.012f * S_, 1.2f, c, std::nullopt});
      push(key, Cmd::Line{q.x - arm, q.y, q.x + arm, q.y, c, 1.0f, std::nullopt});
      push(key, Cmd::Line{q.x, q.y - arm, q.x, q.y + arm, c, 1.0f, std::nullopt});
      // Labels sit 13% beyond the sphere surface so they clear the marker.
      label(1.13f * p, 0.018f, pal_.uranus, name);
    }
  }

  // The circle perpendicular to the zenith is the horizon; the one perpendicular to Z × P contains
  // both zenith and pole, so it is the local meridian.
  void horizon() {
    const Vec3 Z = *zenith_;
    const Rgba warm = pal_.is_dark ? Rgba{0.90f, 0.58f, 0.32f, 0.9f} : Rgba{0.66f, 0.38f, 0.14f, 0.9f};
    layers::add_loop(out_, cam_, layers::great_circle_perp(Z, 96), warm, 1.7f);
    const Vec3 P{0.0f, std::sin(eps_), std::cos(eps_)};
    layers::add_loop(out_, cam_, layers::great_circle_perp(Z.cross(P), 96), pal_.muted.with_alpha(0.28f), 0.7f);
    layers::add_point_marker(out_, cam_, Z, pal_.sun, S_, "Cénit", true);
    layers::add_point_marker(out_, cam_, -Z, pal_.muted, S_, "Nadir", false);
  }

  void zodiac() {
    for (std::size_t k = 0; k < 12; ++k) {
      const float lon = 30.0f * static_cast<float>(k);
      const Vec3 p = ecliptic_point(lon);
      const Projected a = cam_.project(p), b = cam_.project(1.09f * p);
      const float m = (a.depth + b.depth) / 2.0f;
      push(m, line(a, b, dim(pal_.ornament, m), 1.0f));
      // Ticks mark sign boundaries from radius 1 to 1.09; the glyph goes mid-sign at lon + 15 and
      // radius 1.17.
      label(1.17f * ecliptic_point(lon + 15.0f), 0.03f, pal_.sign(kSignKeys[k]),
            std::string(draw::sign_unicode(kSignKeys[k])));
    }
  }

  void angles() {
    const std::pair<float, const char*> four[4] = {{m_.asc, "Asc"}, {m_.mc, "MC"}, {m_.dsc, "Dsc"}, {m_.ic, "IC"}};
    for (const auto& [lon, name] : four) {
      const Vec3 p = ecliptic_point(lon);
      const Projected a = cam_.project(p), b = cam_.project(1.14f * p);
      const float m = (a.depth + b.depth) / 2.0f;
      push(m, line(a, b, dim(pal_.angles, m), 1.6f));
      label(1.3f * p, 0.021f, pal_.angles, name);
    }
  }

  // Natal glyphs are processed first so the map holds their positions when topocentric glyphs of
  // the same key are linked back to them.
  void bodies() {
    std::map<std::string, Vec3, std::less<>> natal;
    // Dark palettes fill markers with the background colour; light ones fill them with white.
    const Rgba fill = (pal_.is_dark ? pal_.background : Rgba{1.0f, 1.0f, 1.0f, 1.0f}).with_alpha(0.92f);
    for (const Layer& l : m_.layers) {
      if (l.kind != LayerKind::Bodies || l.name != "natal") continue;
      for (const Glyph& g : l.glyphs) {
        const Vec3 p = ecliptic_point(g.lon);
        natal.emplace(g.key, p);  // the first glyph of a key wins
        Rgba c = pal_.planet(g.key);
        // A body below the horizon (negative dot with the zenith) keeps 40% of its alpha.
        if (zenith_ && zenith_->dot(p) < 0.0f) c.a *= 0.4f;
        const Projected q = cam_.project(p);
        const Rgba stroke = c.with_alpha(c.a * depth_alpha(q.depth));
        push(q.depth, Cmd::Circle{q.x, q.y, 0.02f * S_, 1.3f, stroke, fill});
        push(q.depth + 0.003f, Cmd::Text{TextAnchor::Middle, q.x, q.y, 0.026f * S_, stroke,
                                         draw::planet_unicode_with_retro(g.key, g.retrograde)});
      }
    }
    for (const Layer& l : m_.layers) {
      if (l.kind != LayerKind::Bodies || l.name != "topocentric") continue;
      for (const Glyph& g : l.glyphs) {
        const Projected q = cam_.project(ecliptic_point(g.lon));
        const Rgba c = pal_.planet(g.key);
        const float a = c.a * depth_alpha(q.depth);
        if (auto it = natal.find(g.key); it != natal.end()) {
          const Projected n = cam_.project(it->second);
          // Keyed just below the topocentric marker so the connecting line passes under it.
          push(q.depth - 0.001f, line(n, q, c.with_alpha(0.7f * a), 1.0f));
        }
        push(q.depth + 0.002f, Cmd::Circle{q.x, q.y, 0.014f * S_, 1.3f, c.with_alpha(a), std::nullopt});
      }
    }
  }

  void fixed_stars() {
    for (const Layer& l : m_.layers) {
      if (l.kind != LayerKind::FixedStars) continue;
      for (const Glyph& g : l.glyphs) {
        // A glyph without a label gets an empty name, and that name is also what its latitude is
        // looked up by.
        const std::string name = g.label.value_or("");
        const Vec3 p = direction_deg(g.lon, starfield::fixed_star_latitude(name));
        starfield::add_fixed_star(out_, cam_, p, S_, name, pal_);
      }
    }
  }

  const RenderModel& m_;
  const SphereOpts& o_;
  const Palette& pal_;
  Camera cam_;
  float S_;
  float eps_;
  std::optional<Vec3> zenith_;
  KeyedCommands out_;
};

}  // namespace

// Each call builds a fresh composer, so no state carries over between renders.
std::vector<DrawCommand> compose_sphere(const RenderModel& model, const SphereView& view, const SphereOpts& opts) {
  return SphereComposer(model, view, opts).run();
}

}  // namespace quorin_render::sphere3d::compose
