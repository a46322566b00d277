/*
 * Builds the draw commands for a harmonic wheel on an s×s canvas and hands them to custom_canvas.
 * The list holds a ringed disc, petals for aspects, sign ticks and glyphs, natal body markers and
 * an "H" label. Natal aspects come from the render model's "natal" AspectLines layer. Harmonic
 * aspects are computed here by multiplying each topocentric longitude by the harmonic and passing
 * the points to harmonic_aspect_lines. Each aspect adds one petal per endpoint, sized and tinted
 * by orb strength, and commands are appended in a fixed order: rings, natal petals, harmonic
 * petals, centre dot, ticks and sign glyphs, body markers, label.
 */
#include "quorin_app_glimra/chrome/armonica.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "base/float32_text.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_render/glyphs.hpp"
#include "quorin_render/harmonic.hpp"

namespace quorin_app_glimra::chrome::graficas::armonico {
namespace {

using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;
using Cmd = DrawCommand;

// Indexed by sign number: entry i labels the 30° sector that starts at longitude 30·i.
constexpr std::array<std::string_view, 12> kSigns = {"aries",       "taurus",    "gemini",   "cancer",
                                                     "leo",         "virgo",     "libra",    "scorpio",
                                                     "sagittarius", "capricorn", "aquarius", "pisces"};
// Aspect names kept when minor aspects are switched off; any other name counts as minor.
constexpr std::array<std::string_view, 5> kMajors = {"conjunction", "opposition", "trine", "square", "sextile"};

// Subtracting 90° makes longitude 0 give cos 0 and sin −1, the point (c, c − rho) in `at`;
// longitude 90 gives (c + rho, c).
float theta(float lon) { return (lon - 90.0f) * static_cast<float>(quorin_core::DEG_TO_RAD); }

Rgba theme_color(const glimra_theme::Theme& theme, std::size_t k) {
  const auto& c = theme.colors[k];
  return rgba_of(Rgba{c.r, c.g, c.b, c.a});
}

// With `minor` set every line passes; otherwise only lines whose aspect name is in kMajors.
bool shown(const quorin_render::LineSeg& l, bool minor) {
  return minor || std::find(kMajors.begin(), kMajors.end(), l.aspect) != kMajors.end();
}

Cmd line_cmd(std::pair<float, float> a, std::pair<float, float> b, Rgba color, float width) {
  return Cmd::Line{a.first, a.second, b.first, b.second, color, width, std::nullopt};
}

Cmd dot_cmd(std::pair<float, float> p, float r, Rgba fill) {
  return Cmd::Circle{p.first, p.second, r, 0, std::nullopt, fill};
}

// fmod keeps the sign of v, so a negative result is lifted once: −30 → 330, 725 → 5; the result
// lies in [0, 360).
float wrap360(float v) {
  float r = std::fmod(v, 360.0f);
  if (r < 0) r += 360.0f;
  return r;
}

}  // namespace

// Returns an SVG-style path: from the centre (c, c) a quadratic curve to the tip at radius rp
// along lon, then a second curve back. Both control points sit at 0.66·rp on the axis, pushed b to
// either side along the normal (nx, ny), so the petal is symmetric. Here s is a strength, not the
// canvas size: s = 1 gives b = 0.22·rp, and s = 0.15 gives about 0.11·rp.
std::string petal_path(float c, float rp, float lon, float s) {
  const float t = theta(lon), cs = std::cos(t), sn = std::sin(t);
  const float tx = c + rp * cs, ty = c + rp * sn;
  const float mx = c + 0.66f * rp * cs, my = c + 0.66f * rp * sn;
  const float b = (0.13f * s + 0.09f) * rp;
  const float nx = -sn, ny = cs;  // across the petal's axis
  const auto f = [](float v) { return base::display_f32(v); };
  return "M " + f(c) + " " + f(c) + " Q " + f(mx + b * nx) + " " + f(my + b * ny) + " " + f(tx) + " " + f(ty) + " Q " +
         f(mx - b * nx) + " " + f(my - b * ny) + " " + f(c) + " " + f(c) + " Z";
}

// Linear falloff over 8° of orb, clamped to [0.15, 1]: orb 0 → 1, ±2 → 0.75, 7.5 → 0.0625 raised
// to 0.15.
float orb_strength(float orb) { return std::min(1.0f, std::max(0.15f, 1.0f - std::fabs(orb) / 8.0f)); }

std::vector<DrawCommand> harmonic_commands(const model::Model& m, const quorin_render::RenderModel& render, float s,
                                           const glimra_theme::Theme& theme) {
  const auto pal = graphics_palette(m);
  const Rgba t1 = theme_color(theme, 1), t9 = theme_color(theme, 9), t10 = theme_color(theme, 10);
  // Geometry from the canvas size: s = 500 gives centre c = 250, outer radius R = 210 and petal
  // length rp = 134.4.
  const float c = s / 2, R = 0.42f * s, rp = 0.64f * R;
  const bool minor = m.cfg.minor_aspects;
  auto at = [&](float lon, float rho) {
    return std::pair{c + rho * std::cos(theta(lon)), c + rho * std::sin(theta(lon))};
  };
  std::vector<Cmd> out;
  out.reserve(256);
  auto append = [&out](std::vector<Cmd> more) {
    for (Cmd& cmd : more) out.push_back(std::move(cmd));
  };

  out.push_back(Cmd::Circle{c, c, R, 1.5f, t10, t1});
  out.push_back(Cmd::Circle{c, c, 0.8f * R, 0.8f, t10.with_alpha(0.4f), std::nullopt});

  for (const auto& layer : render.layers) {
    // Only the natal AspectLines layer feeds these fainter petals; a layer whose geometry is not
    // Lines is skipped.
    if (layer.name != "natal" || layer.kind != quorin_render::LayerKind::AspectLines) continue;
    const auto* lines = layer.geometry.get_if<quorin_render::Geometry::Lines>();
    if (!lines) continue;
    for (const auto& l : lines->lines) {
      if (!shown(l, minor)) continue;
      // Natal petals multiply orb strength by the line's weight, so both alphas (one capped at
      // 0.7) fall for light lines.
      const float st = orb_strength(l.orb) * l.weight;
      const Rgba k = pal.aspect(l.aspect);
      for (const float lon : {l.lon_a, l.lon_b})
        out.push_back(Cmd::Path{0.7f, k.with_alpha(std::min(0.3f * st + 0.36f, 0.7f)), k.with_alpha(0.3f * st + 0.16f),
                                petal_path(c, rp, lon, st)});
    }
  }

  // Only the topocentric bodies are put into the harmonic here; N = 0 counts as 1.
  std::vector<quorin_render::harmonic::HarmonicPoint> topo;
  const auto n = static_cast<float>(std::max<std::uint32_t>(m.harmonic, 1));
  // Example: at H5 a body at 100° becomes 500°, wrapped to 140°.
  for (const auto& [key, lon] : topo_body_lons(render)) topo.push_back({key, wrap360(lon * n)});
  if (!topo.empty()) {
    for (const auto& l : quorin_render::harmonic::harmonic_aspect_lines(topo)) {
      if (!shown(l, minor)) continue;
      // Harmonic petals use orb strength alone, without weight, and a wider 1.3 width with a
      // single colour.
      const float st = orb_strength(l.orb);
      const Rgba k = pal.aspect(l.aspect);
      for (const float lon : {l.lon_a, l.lon_b})
        out.push_back(Cmd::Path{1.3f, k.with_alpha(std::min(0.35f * st + 0.45f, 0.9f)), std::nullopt,
                                petal_path(c, rp, lon, st)});
    }
  }

  // White dot of radius 0.07·rp over the point where every petal starts.
  out.push_back(Cmd::Circle{c, c, 0.07f * rp, 0, std::nullopt, Rgba{1, 1, 1, 0.9f}});

  for (std::size_t i = 0; i < 12; ++i) {
    const float lon = 30.0f * static_cast<float>(i);
    // Sign boundary ticks run from the inner ring at 0.8·R to the rim at R; the glyph sits
    // mid-sector (lon + 15) at 0.9·R, between the two rings.
    const auto a = at(lon, 0.8f * R), b = at(lon, R);
    out.push_back(line_cmd(a, b, t10.with_alpha(0.4f), 0.7f));
    const auto g = at(lon + 15.0f, 0.9f * R);
    append(
        quorin_render::glyphs::sign_commands(kSigns[i], g.first, g.second, 0.035f * s, sign_color_theme(i, m), 1.4f));
  }

  for (const auto& [key, lon] : natal_body_lons(render)) {
    // Natal bodies keep their own longitude, not multiplied by the harmonic: a dot on the inner
    // ring and the glyph inside it at 0.66·R.
    const float l = wrap360(lon);
    const auto d = at(l, 0.8f * R);
    out.push_back(dot_cmd(d, 2, t10));
    const auto g = at(l, 0.66f * R);
    append(quorin_render::glyphs::planet_commands(canon_glyph(key), g.first, g.second, 0.045f * s, t9, 1.7f));
  }

  out.push_back(Cmd::Text{quorin_render::draw::TextAnchor::Start, 0.07f * s, 0.07f * s, 15, t10,
                          "H" + std::to_string(m.harmonic)});
  return out;
}

glimra_compositor::View<model::Msg> harmonic_wheel_canvas(const model::Model& m,
                                                          const quorin_render::RenderModel& render, float s,
                                                          const glimra_theme::Theme& theme, bool fill) {
  return custom_canvas(m, harmonic_commands(m, render, s, theme), s, theme, fill);
}

}  // namespace quorin_app_glimra::chrome::graficas::armonico
