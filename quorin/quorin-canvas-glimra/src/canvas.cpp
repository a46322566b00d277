/*
 * Turns chart draw commands into scene fills and strokes. Shapes go through an affine transform of
 * uniform scale plus offset, while texts are laid out in screen space from the same scale and
 * offsets, so both must be given one placement. fit computes that placement for a square design of
 * a given side inside a rectangle, and paint_fitted and hit_test both build on it. In hit_test, a
 * click is mapped back into design units and tested against circular targets.
 */
#include "quorin_canvas_glimra/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "base/log.hpp"

namespace quorin_canvas_glimra {
namespace {

// Log target for warnings about path data that fails to parse; when nothing listens, they go to
// stderr.
constexpr base::log::Target kLog{"quorin-canvas", base::log::Unheard::Stderr};

float quantise(float v) {
  // std::round rounds halves away from zero, so 0.5 → 127.5 → 128; fmax turns NaN into 0.
  const double x = std::round(std::fmax(static_cast<double>(v), 0.0) * 255.0);
  // Values above 1 are capped: 1.2 → 306 → 255 → 1.0.
  return static_cast<float>(std::fmin(x, 255.0) / 255.0);
}

scene2d::Stroke stroke_of(float width) {
  return scene2d::Stroke(static_cast<double>(width))
      .with_join(scene2d::Join::Round)
      .with_caps(scene2d::Cap::Round)
      .with_miter_limit(4);
}

// Characters as Unicode scalar values (bytes that do not continue a sequence).
std::size_t char_count(std::string_view s) {
  // Counts the UTF-8 lead bytes and ASCII bytes, skipping continuation bytes (10xxxxxx); "☉" is
  // three bytes but counts as 1.
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void fill_then_stroke(scene2d::Scene& scene, const scene2d::Affine& xf, const scene2d::Shape& shape,
                      const std::optional<Rgba>& fill, const std::optional<Rgba>& stroke, float width) {
  // Fills before stroking, so the outline lies on top; either one may be absent.
  if (fill) scene.fill(scene2d::Fill::NonZero, xf, convert_color(*fill), std::nullopt, shape);
  if (stroke) scene.stroke(stroke_of(width), xf, convert_color(*stroke), std::nullopt, shape);
}

}  // namespace

scene2d::Color convert_color(const Rgba& c) { return {quantise(c.r), quantise(c.g), quantise(c.b), quantise(c.a)}; }

std::string_view shown_text(std::string_view text) {
  struct Sub {
    std::string_view key, shown;
  };
  // An exact, case-sensitive match in a linear scan; each node alias maps to the same symbol as
  // its other name.
  static constexpr std::array<Sub, 31> kSubs{{
      {"sun", "\u2609"},
      {"moon", "\u263D"},
      {"mercury", "\u263F"},
      {"venus", "\u2640"},
      {"earth", "\u2295"},
      {"mars", "\u2642"},
      {"jupiter", "\u2643"},
      {"saturn", "\u2644"},
      {"uranus", "\u2645"},
      {"neptune", "\u2646"},
      {"pluto", "\u2647"},
      {"north_node", "\u260A"},
      {"ascending_node", "\u260A"},
      {"south_node", "\u260B"},
      {"descending_node", "\u260B"},
      {"chiron", "\u26B7"},
      {"lilith", "\u26B8"},
      {"aries", "\u2648"},
      {"taurus", "\u2649"},
      {"gemini", "\u264A"},
      {"cancer", "\u264B"},
      {"leo", "\u264C"},
      {"virgo", "\u264D"},
      {"libra", "\u264E"},
      {"scorpio", "\u264F"},
      {"sagittarius", "\u2650"},
      {"capricorn", "\u2651"},
      {"aquarius", "\u2652"},
      {"pisces", "\u2653"},
      {"asc", "Asc"},
      {"desc", "Desc"},
  }};
  for (const Sub& s : kSubs)
    if (s.key == text) return s.shown;
  // mc and ic are not in the table; they are upper-cased here.
  if (text == "mc") return "MC";
  if (text == "ic") return "IC";
  // The result may view the caller's own text, so that text must outlive it.
  return text;
}

TextPlacement text_placement(const DrawCommand::Text& t, std::string_view shown, double offset_x, double offset_y,
                             double scale) {
  TextPlacement p;
  const float n = static_cast<float>(char_count(shown));
  p.font_size = t.size * static_cast<float>(scale);
  p.x = static_cast<double>(t.x) * scale + offset_x;
  // Moves up half a font size, so the command's y is the line's vertical centre.
  p.y = static_cast<double>(t.y) * scale + offset_y - static_cast<double>(p.font_size) / 2.0;
  // The boxes take every character as at most one font size wide.
  switch (t.anchor) {
    case quorin_render::draw::TextAnchor::Start: break;
    case quorin_render::draw::TextAnchor::End:
      // End anchor: a box n font sizes wide ending at x, right-aligned.
      p.x -= static_cast<double>(n * p.font_size);
      p.box_width = n * p.font_size;
      p.alignment = 2;
      break;
    case quorin_render::draw::TextAnchor::Middle:
      // Middle anchor: a box twice n font sizes wide, centred on x; for n=3 and size 10 it spans
      // x−30 to x+30.
      p.x -= static_cast<double>(n * p.font_size);
      p.box_width = 2.0f * n * p.font_size;
      p.alignment = 1;
      break;
  }
  return p;
}

void paint_command(scene2d::Scene& scene, glimra_text::Typesetter& ts, const DrawCommand& command,
                   const scene2d::Affine& xf, double offset_x, double offset_y, double scale) {
  using DC = DrawCommand;
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, DC::Circle>) {
          const scene2d::Circle circle{{c.cx, c.cy}, c.r};
          fill_then_stroke(scene, xf, circle, c.fill, c.stroke, c.stroke_width);
        } else if constexpr (std::is_same_v<T, DC::Line>) {
          scene2d::Stroke st = stroke_of(c.width);
          // The dash pattern is (on, off) lengths in design units, starting at phase 0.
          if (c.dash) st.with_dashes(0, {static_cast<double>(c.dash->first), static_cast<double>(c.dash->second)});
          scene.stroke(st, xf, convert_color(c.color), std::nullopt, scene2d::Line{{c.x1, c.y1}, {c.x2, c.y2}});
        } else if constexpr (std::is_same_v<T, DC::Polygon>) {
          // A polygon with no points draws nothing.
          if (c.points.empty()) return;
          scene2d::BezPath path;
          path.move_to({c.points.front().first, c.points.front().second});
          for (std::size_t i = 1; i < c.points.size(); ++i) path.line_to({c.points[i].first, c.points[i].second});
          path.close_path();
          fill_then_stroke(scene, xf, path, c.fill, c.stroke, c.stroke_width);
        } else if constexpr (std::is_same_v<T, DC::Path>) {
          auto path = scene2d::BezPath::from_svg(c.d);
          if (!path) {
            base::log::log(kLog, base::log::Level::Warn, "quorin-canvas: path SVG inválido: " + path.error().display());
            return;
          }
          fill_then_stroke(scene, xf, *path, c.fill, c.stroke, c.stroke_width);
        } else if constexpr (std::is_same_v<T, DC::RadialGradient>) {
          const scene2d::Point centre{c.cx, c.cy};
          // Two stops, inner colour at the centre and outer at radius r, filled into that same
          // circle.
          scene.fill(scene2d::Fill::NonZero, xf,
                     scene2d::Gradient::radial(centre, 0, centre, c.r,
                                               {{0.0f, convert_color(c.inner)}, {1.0f, convert_color(c.outer)}}),
                     std::nullopt, scene2d::Circle{centre, c.r});
        } else {
          // The remaining alternative, a Text command.
          const std::string_view shown = shown_text(c.text);
          const TextPlacement p = text_placement(c, shown, offset_x, offset_y, scale);
          glimra_text::TextBlock block;
          block.text = shown;
          block.size = p.font_size;
          block.line_height = 1.0f;
          // With the Start anchor there is no wrap width, so the line never wraps.
          block.wrap_width = p.box_width;
          block.alignment = p.alignment;
          const glimra_text::Layout layout = glimra_text::layout_block(ts, block);
          const scene2d::Color col = convert_color(c.color);
          glimra_text::draw_layout(scene, layout, {col.r, col.g, col.b, col.a}, p.x, p.y);
        }
      },
      command.value);
}

void paint_commands(scene2d::Scene& scene, glimra_text::Typesetter& ts, const std::vector<DrawCommand>& commands) {
  // Identity placement: design units are taken as pixels.
  for (const DrawCommand& c : commands) paint_command(scene, ts, c, scene2d::Affine::identity(), 0, 0, 1);
}

std::optional<Fit> fit(float size, const CanvasView& view, const glimra_layout::LayoutRect& r) {
  // Also rejects NaN, since NaN > 0 is false.
  if (!(size > 0.0f)) return std::nullopt;
  const double sz = size;
  // The fit scale is the rectangle's shorter side over the design size, times a zoom floored at
  // 0.01, so a zero or negative zoom still scales positively.
  const double s = std::fmin(r.width, r.height) / sz * std::fmax(static_cast<double>(view.zoom), 0.01);
  // Centres the scaled square, then pans; an 800×600 rect at the origin with size 400 gives s=1.5,
  // dx=100, dy=0.
  return Fit{s, r.x + (r.width - sz * s) / 2.0 + view.pan_x, r.y + (r.height - sz * s) / 2.0 + view.pan_y};
}

void paint_fitted(scene2d::Scene& scene, glimra_text::Typesetter& ts, const std::vector<DrawCommand>& commands,
                  float size, const CanvasView& view, const glimra_layout::LayoutRect& rect) {
  if (commands.empty()) return;
  const std::optional<Fit> f = fit(size, view, rect);
  if (!f) return;
  // Uniform scale followed by a translation by dx, dy.
  const scene2d::Affine xf{f->scale, 0, 0, f->scale, f->dx, f->dy};
  // Texts get the same scale and offsets, so they line up with the shapes.
  for (const DrawCommand& c : commands) paint_command(scene, ts, c, xf, f->dx, f->dy, f->scale);
}

std::optional<std::optional<std::string>> hit_test(const std::vector<WheelHit>& targets, float size,
                                                   const CanvasView& view, float px, float py, float w, float h) {
  // The point is relative to the node, so the rectangle is placed at the origin.
  const std::optional<Fit> f = fit(size, view, {0, 0, w, h});
  if (!f) return std::nullopt;
  // Inverts the fit to get design coordinates.
  const double x = (px - f->dx) / f->scale, y = (py - f->dy) / f->scale;
  const WheelHit* best = nullptr;
  double best_d2 = 0;
  for (const WheelHit& t : targets) {
    const double ddx = x - t.x, ddy = y - t.y;
    const double d2 = ddx * ddx + ddy * ddy;
    // The boundary counts as a hit; a strict < keeps the earlier target on ties. Squared distances
    // avoid a square root.
    if (static_cast<double>(t.r) * t.r >= d2 && (!best || d2 < best_d2)) {
      best = &t;
      best_d2 = d2;
    }
  }
  // Inner none, meaning the click missed; empty targets end here.
  if (!best) return std::optional<std::string>();
  return std::optional<std::string>(best->key);
}

namespace detail {
glimra_layout::Style full_size_style() {
  glimra_layout::Style s;
  s.size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
  return s;
}
}  // namespace detail

}  // namespace quorin_canvas_glimra
