/*
 * Turns icon kinds, chart kinds and body, sign and aspect keys into small square views drawn from
 * vector draw commands. A Pen collects commands for a cell of side s, taking points in half-sides
 * around the centre, so −1 to 1 spans the cell. It also holds a current colour and a default
 * stroke width from stroke_width(s). icon_commands sends each GlyphIcon to one of four pen_*
 * families, except Moon, which reuses the render library's planet drawing, and cell() wraps the
 * commands in a fixed s × s canvas. body_view falls back to a text symbol for keys with no drawn
 * symbol.
 */
#include "quorin_app_glimra/view/glyphs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/float32_text.hpp"
#include "quorin_app_glimra/services/format.hpp"
#include "quorin_canvas_glimra/canvas.hpp"
#include "quorin_render/glyphs.hpp"

namespace quorin_app_glimra::glyphs {
namespace {

using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using Pt = std::pair<float, float>;
using Circle = DrawCommand::Circle;
using Line = DrawCommand::Line;
using Polygon = DrawCommand::Polygon;
using Path = DrawCommand::Path;

// Cell-space helper: points and radii are given in half-sides around the centre.
struct Space {
  // Side of the square cell in pixels; c() is the centre and t() the half-side, both s / 2. For s
  // = 16, at(-1, -1) is (0, 0), at(0.5, 0) is (12, 8) and r(0.42) is 3.36.
  float s;
  float c() const { return s / 2; }
  float t() const { return s / 2; }
  Pt at(float dx, float dy) const { return {c() + dx * t(), c() + dy * t()}; }
  float r(float k) const { return k * t(); }
};

// Holds the pen's cell, the colour that line and the stroked polygons use, and the default stroke
// width. It also collects the commands drawn so far, which callers move out at the end.
struct Pen {
  Space sp;
  Rgba color;
  float w;
  std::vector<DrawCommand> out;

  // Out of line: g++ 12 otherwise reports the variant's inactive members as maybe uninitialised.
  [[gnu::noinline]] void add(DrawCommand c) { out.push_back(std::move(c)); }
  // Width given explicitly; the four-argument overload below uses the pen's w.
  void line(float x1, float y1, float x2, float y2, float width) {
    auto [ax, ay] = sp.at(x1, y1);
    auto [bx, by] = sp.at(x2, y2);
    add(Line{ax, ay, bx, by, color, width, std::nullopt});
  }
  void line(float x1, float y1, float x2, float y2) { line(x1, y1, x2, y2, w); }
  std::vector<Pt> points(std::initializer_list<Pt> pts) const {
    std::vector<Pt> v;
    for (auto [x, y] : pts) v.push_back(sp.at(x, y));
    return v;
  }
  // Stroke only, no fill; filled_polygon is the reverse, with width 0 and no stroke.
  void stroked_polygon(std::initializer_list<Pt> pts, float width) {
    add(Polygon{width, std::nullopt, color, points(pts)});
  }
  void stroked_polygon(std::initializer_list<Pt> pts) { stroked_polygon(pts, w); }
  void filled_polygon(std::initializer_list<Pt> pts, Rgba fill) { add(Polygon{0, fill, std::nullopt, points(pts)}); }
  // Circles take their colour as an argument rather than the pen's current colour.
  void stroked_circle(float dx, float dy, float r, float width, Rgba stroke) {
    auto [x, y] = sp.at(dx, dy);
    add(Circle{x, y, sp.r(r), width, stroke, std::nullopt});
  }
  void filled_circle(float dx, float dy, float r, Rgba fill) {
    auto [x, y] = sp.at(dx, dy);
    add(Circle{x, y, sp.r(r), 0, std::nullopt, fill});
  }
};

// cos 45°, for the diagonal spokes of the Settings glyph.
constexpr float kSqrtHalf = 0.70710678f;

}  // namespace

// 8.5% of the cell side, kept between 1.1 and 3 px: s = 16 gives 1.36, s = 10 gives 1.1 and s = 40
// gives 3.
float stroke_width(float s) { return std::min(std::max(0.085f * s, 1.1f), 3.0f); }

// A path string in SVG syntax: move to the point s/4 above the centre, then arc with radius s/4
// and both flags 1 to the point s/4 right of the centre. For s = 16 the ends are (8, 4) and (12,
// 8).
std::string reset_arc_path(float s) {
  const float c = s / 2, t = s / 2;
  const auto n = [](float v) { return base::display_f32(v); };
  return "M " + n(c) + " " + n(c - 0.5f * t) + " A " + n(0.5f * t) + " " + n(0.5f * t) + " 0 1 1 " + n(c + 0.5f * t) +
         " " + n(c);
}

namespace {

// Add, rename, cut, paste, delete and close.
void pen_edit_glyph(Pen& p, GlyphIcon kind) {
  const float w = p.w;
  const Rgba color = p.color;
  switch (kind) {
    case GlyphIcon::Add:
      p.line(-0.6f, 0, 0.6f, 0);
      p.line(0, -0.6f, 0, 0.6f);
      break;
    case GlyphIcon::Rename:
      p.line(-0.45f, 0.5f, 0.35f, -0.4f);
      p.line(0.35f, -0.4f, 0.5f, -0.55f);
      p.line(-0.45f, 0.5f, -0.6f, 0.62f);
      break;
    // Two rings drawn at 0.8 of the stroke width, with blades that cross above them.
    case GlyphIcon::Cut:
      p.stroked_circle(-0.35f, 0.45f, 0.14f, 0.8f * w, color);
      p.stroked_circle(0.35f, 0.45f, 0.14f, 0.8f * w, color);
      p.line(-0.28f, 0.38f, 0.55f, -0.55f);
      p.line(0.28f, 0.38f, -0.55f, -0.55f);
      break;
    // The filled tab spans y −0.73 to −0.45, straddling the board's top edge at −0.55.
    case GlyphIcon::Paste:
      p.stroked_polygon({{-0.55f, -0.55f}, {0.55f, -0.55f}, {0.55f, 0.6f}, {-0.55f, 0.6f}});
      p.filled_polygon({{-0.22f, -0.73f}, {0.22f, -0.73f}, {0.22f, -0.45f}, {-0.22f, -0.45f}}, color);
      break;
    // A body narrowing from 0.9 to about 0.7 wide, a lid line wider than it, and a three-stroke
    // handle above the lid.
    case GlyphIcon::Delete:
      p.stroked_polygon({{-0.45f, -0.35f}, {0.45f, -0.35f}, {0.351f, 0.6f}, {-0.351f, 0.6f}});
      p.line(-0.62f, -0.35f, 0.62f, -0.35f);
      p.line(-0.2f, -0.35f, -0.12f, -0.6f);
      p.line(0.2f, -0.35f, 0.12f, -0.6f);
      p.line(-0.12f, -0.6f, 0.12f, -0.6f);
      break;
    case GlyphIcon::Close:
      p.line(-0.55f, -0.55f, 0.55f, 0.55f);
      p.line(0.55f, -0.55f, -0.55f, 0.55f);
      break;
    default: break;
  }
}

// Settings, star, reset, triangle, the two zooms and applying.
void pen_tool_glyph(Pen& p, GlyphIcon kind, float s) {
  const float w = p.w;
  const Rgba color = p.color;
  switch (kind) {
    case GlyphIcon::Settings: {
      p.stroked_circle(0, 0, 0.42f, w, color);
      p.filled_circle(0, 0, 0.16f, color);
      // Eight spokes from the right, turning clockwise on screen (y grows downwards).
      static constexpr std::array<Pt, 8> dir{
          Pt{1, 0},  Pt{kSqrtHalf, kSqrtHalf},   Pt{0, 1},  Pt{-kSqrtHalf, kSqrtHalf},
          Pt{-1, 0}, Pt{-kSqrtHalf, -kSqrtHalf}, Pt{0, -1}, Pt{kSqrtHalf, -kSqrtHalf}};
      // Each spoke runs from the ring at 0.42 out to 0.7 along its unit direction.
      for (auto [x, y] : dir) p.line(0.42f * x, 0.42f * y, 0.7f * x, 0.7f * y);
      break;
    }
    case GlyphIcon::Star:
      // Ten points alternating between outer tips and inner corners, starting at the top tip (0,
      // −0.72).
      p.stroked_polygon({{0, -0.72f},
                         {0.1763f, -0.2427f},
                         {0.6848f, -0.2225f},
                         {0.2853f, 0.0927f},
                         {0.4232f, 0.5825f},
                         {0, 0.3f},
                         {-0.4232f, 0.5825f},
                         {-0.2853f, 0.0927f},
                         {-0.6848f, -0.2225f},
                         {-0.1763f, -0.2427f}});
      break;
    case GlyphIcon::Reset:
      // The arrowhead's two strokes meet at (0.5, 0), the end point of reset_arc_path.
      p.add(Path{w, color, std::nullopt, reset_arc_path(s)});
      p.line(0.5f, 0, 0.225f, -0.275f);
      p.line(0.5f, 0, 0.525f, -0.275f);
      break;
    case GlyphIcon::Triangle: p.stroked_polygon({{0, -0.6f}, {0.6f, 0.5f}, {-0.6f, 0.5f}}); break;
    case GlyphIcon::ZoomIn:
    case GlyphIcon::ZoomOut:
      // Both zooms share the lens centred at (−0.12, −0.12) with radius 0.38 and a handle off its
      // lower right. The horizontal bar makes the minus, and ZoomIn adds the vertical bar for the
      // plus.
      p.stroked_circle(-0.12f, -0.12f, 0.38f, w, color);
      p.line(0.146f, 0.146f, 0.6f, 0.6f);
      p.line(-0.31f, -0.12f, 0.07f, -0.12f);
      if (kind == GlyphIcon::ZoomIn) p.line(-0.12f, -0.31f, -0.12f, 0.07f);
      break;
    // A filled triangle pointing left.
    case GlyphIcon::Applying: p.filled_polygon({{-0.5f, 0}, {0.4f, -0.5f}, {0.4f, 0.5f}}, color); break;
    default: break;
  }
}

// The chevrons and the arrows.
void pen_arrow_glyph(Pen& p, GlyphIcon kind) {
  switch (kind) {
    case GlyphIcon::ChevronDown:
      p.line(-0.5f, -0.25f, 0, 0.3f);
      p.line(0, 0.3f, 0.5f, -0.25f);
      break;
    case GlyphIcon::ChevronRight:
      p.line(-0.25f, -0.5f, 0.3f, 0);
      p.line(0.3f, 0, -0.25f, 0.5f);
      break;
    case GlyphIcon::ArrowLeft:
      p.line(0.6f, 0, -0.55f, 0);
      p.line(-0.55f, 0, -0.05f, -0.45f);
      p.line(-0.55f, 0, -0.05f, 0.45f);
      break;
    case GlyphIcon::ArrowRight:
    // Separating is drawn exactly as ArrowRight.
    case GlyphIcon::Separating:
      p.line(-0.6f, 0, 0.55f, 0);
      p.line(0.55f, 0, 0.05f, -0.45f);
      p.line(0.55f, 0, 0.05f, 0.45f);
      break;
    case GlyphIcon::ArrowUp:
      p.line(0, 0.6f, 0, -0.55f);
      p.line(0, -0.55f, -0.45f, -0.05f);
      p.line(0, -0.55f, 0.45f, -0.05f);
      break;
    case GlyphIcon::ArrowDown:
      p.line(0, -0.6f, 0, 0.55f);
      p.line(0, 0.55f, -0.45f, 0.05f);
      p.line(0, 0.55f, 0.45f, 0.05f);
      break;
    default: break;
  }
}

// Mosaic, tabs, folder, open and save.
void pen_document_glyph(Pen& p, GlyphIcon kind) {
  const float w = p.w;
  switch (kind) {
    case GlyphIcon::Mosaic:
      p.stroked_polygon({{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.6f, 0.6f}, {-0.6f, 0.6f}});
      p.line(0, -0.6f, 0, 0.6f);
      p.line(-0.6f, 0, 0.6f, 0);
      break;
    case GlyphIcon::Tabs:
      p.stroked_polygon({{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.6f, 0.6f}, {-0.6f, 0.6f}});
      p.line(-0.6f, -0.27f, 0.6f, -0.27f);
      break;
    case GlyphIcon::Folder:
    case GlyphIcon::Open:
      p.stroked_polygon(
          {{-0.62f, -0.32f}, {-0.1f, -0.32f}, {0.02f, -0.5f}, {0.62f, -0.5f}, {0.62f, 0.45f}, {-0.62f, 0.45f}});
      // Open is the folder outline with a line across its middle.
      if (kind == GlyphIcon::Open) p.line(-0.62f, 0, 0.62f, 0);
      break;
    case GlyphIcon::Save:
      // The outline has its top-right corner cut, a top shutter made of three strokes, and a label
      // rectangle below drawn at 0.8 of the stroke width.
      p.stroked_polygon({{-0.62f, -0.62f}, {0.372f, -0.62f}, {0.62f, -0.372f}, {0.62f, 0.62f}, {-0.62f, 0.62f}});
      p.line(-0.279f, -0.62f, -0.279f, -0.217f);
      p.line(0.217f, -0.62f, 0.217f, -0.217f);
      p.line(-0.279f, -0.217f, 0.217f, -0.217f);
      p.stroked_polygon({{-0.341f, 0.031f}, {0.341f, 0.031f}, {0.341f, 0.62f}, {-0.341f, 0.62f}}, 0.8f * w);
      break;
    default: break;
  }
}

}  // namespace

std::vector<DrawCommand> icon_commands(GlyphIcon kind, float s, Rgba color) {
  Pen p{Space{s}, color, stroke_width(s), {}};
  switch (kind) {
    case GlyphIcon::Add:
    case GlyphIcon::Rename:
    case GlyphIcon::Cut:
    case GlyphIcon::Paste:
    case GlyphIcon::Delete:
    case GlyphIcon::Close: pen_edit_glyph(p, kind); break;
    case GlyphIcon::Settings:
    case GlyphIcon::Star:
    case GlyphIcon::Reset:
    case GlyphIcon::Triangle:
    case GlyphIcon::ZoomIn:
    case GlyphIcon::ZoomOut:
    case GlyphIcon::Applying: pen_tool_glyph(p, kind, s); break;
    case GlyphIcon::ChevronDown:
    case GlyphIcon::ChevronRight:
    case GlyphIcon::ArrowLeft:
    case GlyphIcon::ArrowRight:
    case GlyphIcon::Separating:
    case GlyphIcon::ArrowUp:
    case GlyphIcon::ArrowDown: pen_arrow_glyph(p, kind); break;
    case GlyphIcon::Mosaic:
    case GlyphIcon::Tabs:
    case GlyphIcon::Folder:
    case GlyphIcon::Open:
    case GlyphIcon::Save: pen_document_glyph(p, kind); break;
    // Moon bypasses the pen and returns the render library's moon drawing at the cell centre, with
    // 0.82·s and the pen width.
    case GlyphIcon::Moon: return quorin_render::glyphs::planet_commands("moon", s / 2, s / 2, 0.82f * s, color, p.w);
  }
  return std::move(p.out);
}

std::vector<DrawCommand> group_icon_commands(float s) {
  // Fixed colours, independent of any theme: a darker tab band above a lighter body.
  Pen p{Space{s}, {}, stroke_width(s), {}};
  p.filled_polygon({{-0.66f, -0.5f}, {-0.16f, -0.5f}, {0, -0.28f}, {-0.66f, -0.28f}}, Rgba{0.86f, 0.62f, 0.22f, 1});
  p.filled_polygon({{-0.66f, -0.28f}, {0.66f, -0.28f}, {0.66f, 0.46f}, {-0.66f, 0.46f}}, Rgba{0.96f, 0.78f, 0.33f, 1});
  return std::move(p.out);
}

std::vector<DrawCommand> contact_icon_commands(float s) {
  // A filled head circle above a trapezoid of shoulders, both in the one fixed colour.
  Pen p{Space{s}, {}, stroke_width(s), {}};
  const Rgba blue{0.32f, 0.72f, 0.82f, 1};
  p.filled_circle(0, -0.34f, 0.26f, blue);
  p.filled_polygon({{-0.46f, 0.58f}, {-0.3f, 0.04f}, {0.3f, 0.04f}, {0.46f, 0.58f}}, blue);
  return std::move(p.out);
}

// Each group of chart kinds gets a figure in fixed colours; only LunarReturn leaves the pen,
// reusing the moon drawing.
std::vector<DrawCommand> chart_kind_commands(quorin_model::ChartKind kind, float s) {
  using K = quorin_model::ChartKind;
  Pen p{Space{s}, {}, stroke_width(s), {}};
  const float w = p.w;
  switch (kind) {
    case K::Natal:
    case K::Mundane: {
      const Rgba gold{0.95f, 0.8f, 0.42f, 1};
      p.stroked_circle(0, 0, 0.44f, w, Rgba{0.62f, 0.52f, 0.88f, 1});
      // The colour must change before the lines, since line() strokes in p.color, which starts as
      // the default Rgba.
      p.color = gold;
      p.line(-0.44f, 0, 0.44f, 0, 0.8f * w);
      p.line(0, -0.44f, 0, 0.44f, 0.8f * w);
      p.filled_circle(0, 0, 0.09f, gold);
      break;
    }
    case K::Transit:
    case K::Synastry:
    case K::Composite:
    case K::Davison:
      p.stroked_circle(0, 0, 0.42f, w, Rgba{0.58f, 0.52f, 0.86f, 1});
      p.stroked_circle(0, 0, 0.22f, w, Rgba{0.36f, 0.74f, 0.82f, 1});
      break;
    case K::SolarReturn:
      // Three stacked filled bands, then three vertical strokes at x = −0.28, 0 and 0.28, each
      // topped by a filled dot at y = −0.62.
      p.filled_polygon({{-0.7f, 0.5f}, {0.7f, 0.5f}, {0.7f, 0.62f}, {-0.7f, 0.62f}}, Rgba{0.8f, 0.82f, 0.88f, 1});
      p.filled_polygon({{-0.55f, -0.02f}, {0.55f, -0.02f}, {0.55f, 0.5f}, {-0.55f, 0.5f}}, Rgba{0.82f, 0.58f, 0.4f, 1});
      p.filled_polygon({{-0.55f, -0.18f}, {0.55f, -0.18f}, {0.55f, -0.02f}, {-0.55f, -0.02f}},
                       Rgba{0.96f, 0.62f, 0.72f, 1});
      p.color = Rgba{0.45f, 0.7f, 0.95f, 1};
      for (float x : {-0.28f, 0.0f, 0.28f}) {
        // Stroke width is 12% of the half-side but at least 1.4 px: s = 16 gives 1.4 and s = 40
        // gives 2.4.
        p.line(x, -0.18f, x, -0.52f, std::max(0.12f * (s / 2), 1.4f));
        p.filled_circle(x, -0.62f, 0.1f, Rgba{0.99f, 0.75f, 0.25f, 1});
      }
      break;
    case K::LunarReturn:
      return quorin_render::glyphs::planet_commands("moon", s / 2, s / 2, 0.78f * s, Rgba{0.8f, 0.84f, 0.92f, 1}, w);
    case K::SecondaryProgression:
    case K::TertiaryProgression:
    case K::MinorProgression:
    case K::SolarArc:
    case K::Profection:
    case K::PrimaryDirection: {
      const Rgba amber{0.95f, 0.7f, 0.35f, 1};
      p.stroked_circle(0, 0, 0.4f, w, amber);
      p.filled_circle(0, 0, 0.1f, amber);
      break;
    }
  }
  return std::move(p.out);
}

// Folds the node aliases onto the keys body_has_symbol knows; any other key is copied unchanged.
std::string normalize_body_key(std::string_view key) {
  if (key == "mean_node" || key == "ascending_node") return "north_node";
  if (key == "descending_node") return "south_node";
  return std::string(key);
}

// Exact, case-sensitive match against the fifteen keys that have a vector drawing; body_view
// passes keys already normalised.
bool body_has_symbol(std::string_view k) {
  static constexpr std::array<std::string_view, 15> kSymbols{"sun",   "moon",    "mercury", "venus",      "earth",
                                                             "mars",  "jupiter", "saturn",  "uranus",     "neptune",
                                                             "pluto", "chiron",  "lilith",  "north_node", "south_node"};
  return std::find(kSymbols.begin(), kSymbols.end(), k) != kSymbols.end();
}

// 62% of the cell side, kept between 9 and 12: s = 16 gives 9.92.
float body_text_size(float s) { return std::min(std::max(0.62f * s, 9.0f), 12.0f); }

// Fixed at s × s with grow and shrink 0, so row layouts neither stretch nor squash the glyph.
AppView cell(std::vector<DrawCommand> commands, float s) {
  AppView v;
  v.style().size = {Dimension::length(s), Dimension::length(s)};
  v.style().flex_grow = 0;
  v.style().flex_shrink = 0;
  v.child(quorin_canvas_glimra::canvas_view_ex<model::Msg>(std::move(commands), s, std::nullopt, {}));
  return v;
}

AppView icon_view(GlyphIcon kind, float s, Rgba color) { return cell(icon_commands(kind, s, color), s); }

// Keys with a symbol are drawn as vectors. Any other key becomes its symbol text from
// format::simbolo_cuerpo, centred in a box 1.3·s wide and s tall.
AppView body_view(std::string_view key, float s, Rgba color) {
  const std::string k = normalize_body_key(key);
  if (body_has_symbol(k))
    return cell(quorin_render::glyphs::planet_commands(k, s / 2, s / 2, 0.82f * s, color, stroke_width(s)), s);
  AppView box;
  box.style().size = {Dimension::length(1.3f * s), Dimension::length(s)};
  box.style().flex_shrink = 0;
  box.style().align_items = AlignItems::Center;
  box.style().justify_content = AlignContent::Center;
  box.child(AppView{}.text_aligned(std::string(format::simbolo_cuerpo(k)), body_text_size(s),
                                   glimra_compositor::Color{color.r, color.g, color.b, color.a}, 1));
  return box;
}

AppView sign_view(std::string_view key, float s, Rgba color) {
  return cell(quorin_render::glyphs::sign_commands(key, s / 2, s / 2, 0.82f * s, color, stroke_width(s)), s);
}

// The colour comes from the palette's entry for the aspect key, not from the caller.
AppView aspect_view_pal(std::string_view key, float s, const quorin_render::palette::Palette& palette) {
  return cell(
      quorin_render::glyphs::aspect_commands(key, s / 2, s / 2, 0.82f * s, palette.aspect(key), stroke_width(s)), s);
}

AppView group_icon_view(float s) { return cell(group_icon_commands(s), s); }
AppView contact_icon_view(float s) { return cell(contact_icon_commands(s), s); }
AppView chart_kind_colored(quorin_model::ChartKind kind, float s) { return cell(chart_kind_commands(kind, s), s); }

}  // namespace quorin_app_glimra::glyphs
