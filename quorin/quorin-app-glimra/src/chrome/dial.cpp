/*
 * Builds the vector draw commands for a rotating dial on which 90 dial degrees make one full turn,
 * and wraps them in a zoomable, pannable canvas. Every position goes through fold, angle and
 * dial_point, and subtracting the model's dial_rotation from each value turns the whole scale
 * while the pointer stays fixed at the top. The layers are pushed in back-to-front order: face,
 * modality sectors, arc band, ticks and labels, pointer, then natal and topocentric bodies. A
 * horizontal drag on the canvas emits a rotation message, which feeds dial_rotation on the next
 * render.
 */
#include "quorin_app_glimra/chrome/dial.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/float32_text.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_canvas_glimra/canvas.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_render/glyphs.hpp"

namespace quorin_app_glimra::chrome::graficas::dial {
namespace {

using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;
using Cmd = DrawCommand;

constexpr float kRad = static_cast<float>(quorin_core::DEG_TO_RAD);

// 0 <= d < 90.
float fold(float v) {
  // std::fmod keeps the sign of v, so a negative remainder is shifted up by one period; for
  // example, -10 gives -10 and then 80.
  float d = std::fmod(v, 90.0f);
  if (d < 0) d += 90.0f;
  return d;
}

// Maps a dial value to screen radians: fold(v)/90 scales it to a fraction of a turn, and -90° puts
// value 0 at the top because screen y grows downwards. For example, v=22.5 gives 90-90=0 rad,
// which points right.
float angle(float v) { return (fold(v) / 90.0f * 360.0f - 90.0f) * kRad; }

Rgba theme_color(const glimra_theme::Theme& theme, std::size_t k) {
  const auto& c = theme.colors[k];
  return rgba_of(Rgba{c.r, c.g, c.b, c.a});
}

// Takes the vector by value and moves each command out of it, so the caller's temporary glyph
// commands are appended without copies.
void append(std::vector<Cmd>& out, std::vector<Cmd> more) {
  for (Cmd& c : more) out.push_back(std::move(c));
}

}  // namespace

// Point at radius rho from the centre (c, c) for dial value v. Because angle folds v, values that
// differ by 90 land on the same point.
std::pair<float, float> dial_point(float c, float v, float rho) {
  const float t = angle(v);
  return {c + rho * std::cos(t), c + rho * std::sin(t)};
}

// Circular distance on the 90-degree dial between a longitude and the pointer, in the range 0 to
// 45. For example, lon=1 and rotation=89 give fold(-88)=2, and min(2, 88)=2.
float pointer_distance(float lon, float rotation) {
  const float d = fold(fold(lon) - rotation);
  return std::min(d, 90.0f - d);
}

// The dial is sized by s, with centre s/2 and outer radius R=0.4s, so glyphs placed at 1.17R still
// fit inside the canvas. Each scale element is drawn at value minus rot, so the value read under
// the top pointer equals rot.
std::vector<DrawCommand> dial_commands(const model::Model& m, const quorin_render::RenderModel& render, float s,
                                       const glimra_theme::Theme& theme) {
  const auto pal = graphics_palette(m);
  const Rgba t1 = theme_color(theme, 1), t9 = theme_color(theme, 9), t10 = theme_color(theme, 10),
             t12 = theme_color(theme, 12);
  const float c = s / 2, R = 0.4f * s, rot = m.dial_rotation;
  auto at = [&](float v, float rho) { return dial_point(c, v, rho); };
  auto line = [](std::pair<float, float> a, std::pair<float, float> b, Rgba col, float w) -> Cmd {
    return Cmd::Line{a.first, a.second, b.first, b.second, col, w, std::nullopt};
  };
  std::vector<Cmd> out;
  out.reserve(256);

  out.push_back(Cmd::Circle{c, c, R, 1.5f, t10, t1});

  // Modality sectors: cardinal, fixed and mutable signs share a third of the dial each.
  constexpr std::string_view kModes[3] = {"aries", "taurus", "gemini"};
  // Each sector is a fan from the centre through 13 rim points spaced 2.5 dial degrees apart,
  // covering 30 dial degrees, which is 120° on screen.
  for (int k = 0; k < 3; ++k) {
    Cmd::Polygon p;
    p.stroke_width = 0;
    p.fill = pal.sign(kModes[k]).with_alpha(0.10f);
    p.points.emplace_back(c, c);
    for (int j = 0; j <= 12; ++j)
      p.points.push_back(at(30.0f * static_cast<float>(k) + 30.0f * static_cast<float>(j) / 12.0f - rot, 0.9f * R));
    out.push_back(std::move(p));
  }
  // Radial separators at the three sector boundaries, starting at 0.12R so they leave the hub
  // clear.
  for (float v : {0.0f, 30.0f, 60.0f})
    out.push_back(line(at(v - rot, 0.12f * R), at(v - rot, 0.9f * R), t10.with_alpha(0.35f), 0.8f));
  for (int k = 0; k < 3; ++k) {
    // Each sector's glyph sits at the sector's middle value (15, 45, 75) and half the radius.
    const auto [x, y] = at(15.0f + 30.0f * static_cast<float>(k) - rot, 0.5f * R);
    append(out, quorin_render::glyphs::sign_commands(kModes[k], x, y, 0.14f * s, pal.sign(kModes[k]).with_alpha(0.85f),
                                                     2.4f));
  }
  out.push_back(Cmd::Circle{c, c, 0.9f * R, 0.8f, t10.with_alpha(0.35f), std::nullopt});

  // Thick arcs every 45° of arc (11.25 dial degrees), filling the band between 0.9 R and R.
  for (int i = 0; i < 8; ++i) {
    const float th = angle(11.25f * static_cast<float>(i) - rot);
    const float t1a = th - 0.06981317f, t2a = th + 0.06981317f, rho = 0.95f * R;
    const float x1 = c + rho * std::cos(t1a), y1 = c + rho * std::sin(t1a);
    const float x2 = c + rho * std::cos(t2a), y2 = c + rho * std::sin(t2a);
    // The span is a fixed small angle, so large stays 0, and t2a always exceeds t1a, so sweep
    // stays 1 and the arc runs clockwise on screen.
    const int large = std::fabs(t2a - t1a) > 3.14159265f ? 1 : 0;
    const int sweep = t2a > t1a ? 1 : 0;
    const std::string r = base::display_f32(rho);
    std::string d = "M " + base::display_f32(x1) + " " + base::display_f32(y1) + " A " + r + " " + r + " 0 " +
                    std::to_string(large) + " " + std::to_string(sweep) + " " + base::display_f32(x2) + " " +
                    base::display_f32(y2);
    out.push_back(Cmd::Path{0.095f * R, t9, std::nullopt, std::move(d)});
  }

  // One tick per dial degree. Every 15th tick is long and carries its number at 0.78R, every 5th
  // tick is medium, and the rest are short; all ticks end at R.
  for (int i = 0; i < 90; ++i) {
    const float v = static_cast<float>(i) - rot;
    if (i % 15 == 0) {
      out.push_back(line(at(v, 0.84f * R), at(v, R), t9, 1.3f));
      const auto [x, y] = at(v, 0.78f * R);
      out.push_back(Cmd::Text{quorin_render::draw::TextAnchor::Middle, x, y, 9, t10, std::to_string(i)});
    } else if (i % 5 == 0) {
      out.push_back(line(at(v, 0.88f * R), at(v, R), t10, 0.9f));
    } else {
      out.push_back(line(at(v, 0.9f * R), at(v, R), t10, 0.5f));
    }
  }

  // The fixed pointer: its axis and two triangles pointing into the dial.
  out.push_back(Cmd::Line{c, c - R, c, c + R, t12.with_alpha(0.7f), 1.0f, std::pair{4.0f, 4.0f}});
  // Size unit for the pointer triangles, which scales with the canvas; their tips reach 1.6k
  // inside the rim.
  const float k = 0.022f * s;
  out.push_back(Cmd::Polygon{
      0, t12, std::nullopt, {{c, c - R + 1.6f * k}, {c - k, c - R - 0.2f * k}, {c + k, c - R - 0.2f * k}}});
  out.push_back(Cmd::Polygon{
      0, t12, std::nullopt, {{c, c + R - 1.6f * k}, {c - k, c + R + 0.2f * k}, {c + k, c + R + 0.2f * k}}});
  out.push_back(Cmd::Circle{c, c, 0.006f * s, 1.0f, t10, std::nullopt});

  // A body within 1.5 dial degrees of the pointer is marked hot: it gets a radial line from the
  // centre, and its glyph takes the pointer colour instead of its palette colour.
  for (const auto& [key, lon] : natal_body_lons(render)) {
    const float v = fold(lon) - rot;
    const bool hot = pointer_distance(lon, rot) <= 1.5f;
    if (hot) out.push_back(line({c, c}, at(v, R), t12.with_alpha(0.8f), 1.4f));
    out.push_back(line(at(v, R), at(v, 1.1f * R), t10, 0.8f));
    const std::string g = canon_glyph(key);
    const auto [x, y] = at(v, 1.17f * R);
    append(out, quorin_render::glyphs::planet_commands(g, x, y, 0.042f * s, hot ? t12 : pal.planet(g), 1.7f));
  }
  // Topocentric bodies are drawn only as small dots just inside the rim, with no glyph or tick.
  for (const auto& [key, lon] : topo_body_lons(render)) {
    const auto [x, y] = at(fold(lon) - rot, 0.96f * R);
    out.push_back(Cmd::Circle{x, y, 0.012f * s, 1.4f, pal.planet(canon_glyph(key)), std::nullopt});
  }
  return out;
}

glimra_compositor::View<model::Msg> uranian_dial_canvas(const model::Model& m, const quorin_render::RenderModel& render,
                                                        float s, const glimra_theme::Theme& theme, bool fill) {
  auto canvas = quorin_canvas_glimra::canvas_view_ex<model::Msg>(
      dial_commands(m, render, s, theme), s, canvas_background(m), {m.pan.first, m.pan.second, m.zoom});
  // Only the horizontal drag delta is used; dy is ignored, so dragging sideways rotates the dial.
  drag_moves(canvas, [](float dx, float) { return model::Msg(model::msg::DialRotate{dx}); });
  return canvas_column(zoom_controls(m, theme), std::move(canvas), s, fill);
}

}  // namespace quorin_app_glimra::chrome::graficas::dial
