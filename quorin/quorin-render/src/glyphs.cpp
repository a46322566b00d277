/*
 * Draws sign, body and aspect symbols as vector drawing commands appended to a caller's list.
 * Frame turns offsets given in half-sizes around a centre into canvas coordinates and emits lines,
 * outlined circles, dots, polygons and paths in one colour and stroke width. Its PathBuilder
 * chains path operators into one path-data string, which becomes a command only when done() is
 * called. Each *_into function dispatches on a key and appends, while each *_commands wrapper
 * returns a fresh list. Keys no branch knows get a small square for signs and a dot for bodies and
 * aspects. Nodes are drawn in absolute units instead of half-sizes.
 */
#include "quorin_render/glyphs.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "float_forms.hpp"
#include "glyphs_into.hpp"

namespace quorin_render::glyphs {

namespace {

using Cmd = DrawCommand;
struct Pt {
  float dx, dy;  // offsets from the centre in half-sizes
};

// Places offsets given in half-sizes around a centre and emits the commands in one colour.
class Frame {
 public:
  // h is half the glyph's size: size 20 at (100, 50) gives h = 10, so Pt{0.5, −0.85} lands at
  // (105, 41.5). Radii passed to circle and dot are scaled by h too.
  Frame(std::vector<Cmd>& out, float x, float y, float h, Rgba color, float width)
      : x_(x), y_(y), h_(h), color_(color), width_(width), out_(out) {}

  float ax(float dx) const { return x_ + dx * h_; }
  float ay(float dy) const { return y_ + dy * h_; }
  float len(float v) const { return v * h_; }

  void line(Pt a, Pt b) {
    // Lines from the frame are never dashed.
    out_.emplace_back(Cmd::Line{ax(a.dx), ay(a.dy), ax(b.dx), ay(b.dy), color_, width_, std::nullopt});
  }
  // circle strokes the outline with the frame's width; dot passes a zero width and the colour in
  // the other slot, so it comes out solid.
  void circle(Pt c, float r) {
    out_.emplace_back(Cmd::Circle{ax(c.dx), ay(c.dy), len(r), width_, color_, std::nullopt});
  }
  void dot(Pt c, float r) { out_.emplace_back(Cmd::Circle{ax(c.dx), ay(c.dy), len(r), 0.0f, std::nullopt, color_}); }
  void polygon(std::initializer_list<Pt> pts) {
    Cmd::Polygon p{width_, std::nullopt, color_, {}};
    for (Pt q : pts) p.points.emplace_back(ax(q.dx), ay(q.dy));
    out_.emplace_back(std::move(p));
  }

  // Path data with absolute coordinates, numbers in their shortest f32 form, items separated by
  // single blanks.
  class PathBuilder {
   public:
    // Nothing is emitted until done(), which moves the path string into a single Path command at
    // the end of the frame's output.
    explicit PathBuilder(Frame& f) : f_(f) { d_.reserve(256); }  // the longest glyph path fits
    PathBuilder& M(Pt p) { return op("M").point(p); }
    PathBuilder& L(Pt p) { return op("L").point(p); }
    // A comma follows each control point, so this writes "C x1 y1,x2 y2,x y". For Q the comma is
    // optional.
    PathBuilder& C(Pt c1, Pt c2, Pt e) { return op("C").point(c1, true).point(c2, true).point(e); }
    PathBuilder& Q(Pt c, Pt e, bool comma = false) { return op("Q").point(c, comma).point(e); }
    // The radii are scaled by h; the x-axis rotation and the large-arc flag are always 0, and only
    // the sweep varies. At h = 10, A(0.28, 0.28, 1, …) writes "A 2.8 2.8 0 0 1 x y".
    PathBuilder& A(float rx, float ry, int sweep, Pt e) {
      op("A").num(f_.len(rx)).num(f_.len(ry));
      item("0");
      item("0");
      item(sweep ? "1" : "0");
      return point(e);
    }
    PathBuilder& Z() { return op("Z"); }
    void done() { f_.out_.emplace_back(Cmd::Path{f_.width_, f_.color_, std::nullopt, std::move(d_)}); }

   private:
    PathBuilder& op(std::string_view o) { return item(o); }
    PathBuilder& item(std::string_view s) {
      // A blank goes only between items, so the path data never starts with one.
      if (!d_.empty()) d_ += ' ';
      d_ += s;
      return *this;
    }
    PathBuilder& num(float v) {
      if (!d_.empty()) d_ += ' ';
      detail::append_short_f32(d_, v);
      return *this;
    }
    // Both coordinates go in with one append.
    PathBuilder& point(Pt p, bool comma = false) {
      // Holds the leading blank, two numbers of up to kShortF32Max characters each, the blank
      // between them and an optional comma.
      char buf[2 * detail::kShortF32Max + 3];
      char* w = buf;
      if (!d_.empty()) *w++ = ' ';
      w = detail::write_short_f32(w, f_.ax(p.dx));
      *w++ = ' ';
      w = detail::write_short_f32(w, f_.ay(p.dy));
      if (comma) *w++ = ',';
      d_.append(buf, w);
      return *this;
    }
    Frame& f_;
    std::string d_;
  };
  PathBuilder path() { return PathBuilder(*this); }

 private:
  float x_, y_, h_;
  Rgba color_;
  float width_;
  std::vector<Cmd>& out_;
};

// The square's side is 2r half-sizes; r = 0.3 gives 0.6 half-sizes, which is 0.3 of the full size.
void fallback_square(Frame& f, float r) { f.polygon({{-r, -r}, {r, -r}, {r, r}, {-r, r}}); }

void libra_into(Frame& f) {
  // Sweep 1 runs clockwise on screen, where y grows downward, so the half circle from left to
  // right arches above the base. The two lines extend the base outward, and the third draws the
  // lower bar.
  f.path().M({-0.28f, 0.05f}).A(0.28f, 0.28f, 1, {0.28f, 0.05f}).done();
  f.line({-0.4675f, 0.05f}, {-0.28f, 0.05f});
  f.line({0.28f, 0.05f}, {0.4675f, 0.05f});
  f.line({-0.4675f, 0.55f}, {0.4675f, 0.55f});
}

void cancer_into(Frame& f) {
  // The two dots and arcs are point-mirrored about the centre: each arc starts beside its dot and
  // curves toward the opposite side.
  f.dot({0.4f, -0.35f}, 0.2f);
  f.dot({-0.4f, 0.35f}, 0.2f);
  f.path().M({0.2f, -0.35f}).A(0.55f, 0.55f, 0, {-0.8f, 0.1f}).done();
  f.path().M({-0.2f, 0.35f}).A(0.55f, 0.55f, 0, {0.8f, -0.1f}).done();
}

void lilith_into(Frame& f) {
  // The two arcs share their end points, and Z closes them into one crescent outline. The two
  // lines below form the cross.
  f.path().M({-0.55f, -0.2f}).A(0.55f, 0.55f, 1, {0.55f, -0.2f}).A(0.55f, 0.3025f, 0, {-0.55f, -0.2f}).Z().done();
  f.line({0.0f, 0.35f}, {0.0f, 0.95f});
  f.line({-0.28f, 0.55f}, {0.28f, 0.55f});
}

}  // namespace

void sign_commands_into(std::vector<DrawCommand>& out, std::string_view key, float x, float y, float size, Rgba color,
                        float width) {
  // Keys are matched exactly; any other key gets fallback_square.
  Frame f(out, x, y, size / 2.0f, color, width);
  if (key == "aries") {
    // The same horn is drawn twice, mirrored about the vertical axis by m = ±1, with both halves
    // starting at (0, 0.7).
    for (float m : {1.0f, -1.0f}) {
      f.path()
          .M({0.0f, 0.7f})
          .C({-0.1f * m, 0.05f}, {-0.48f * m, -0.16f}, {-0.5f * m, -0.66f})
          .C({-0.52f * m, -0.92f}, {-0.8f * m, -0.84f}, {-0.82f * m, -0.52f})
          .done();
    }
  } else if (key == "taurus") {
    f.path().M({-0.7f, -0.85f}).A(0.7f, 0.7f, 0, {0.7f, -0.85f}).done();
    f.circle({0.0f, 0.3f}, 0.38f);
  } else if (key == "gemini") {
    f.line({-0.42f, -0.72f}, {-0.42f, 0.72f});
    f.line({0.42f, -0.72f}, {0.42f, 0.72f});
    f.path().M({-0.54f, -0.72f}).Q({0.0f, -0.92f}, {0.54f, -0.72f}).done();
    f.path().M({-0.54f, 0.72f}).Q({0.0f, 0.92f}, {0.54f, 0.72f}).done();
  } else if (key == "cancer") {
    cancer_into(f);
  } else if (key == "leo") {
    f.circle({0.0f, -0.4f}, 0.3f);
    f.path()
        .M({0.18f, -0.22f})
        .C({0.5f, 0.0f}, {0.7f, 0.3f}, {0.4f, 0.6f})
        .C({0.05f, 0.85f}, {-0.2f, 0.8f}, {-0.45f, 0.6f})
        .done();
  } else if (key == "virgo") {
    f.path()
        .M({-0.66f, 0.55f})
        .L({-0.66f, -0.6f})
        .L({-0.15f, 0.55f})
        .L({-0.15f, -0.6f})
        .L({0.36f, 0.55f})
        .L({0.36f, -0.6f})
        .M({0.36f, 0.55f})
        .C({0.54f, 0.5f}, {0.48f, 0.15f}, {0.21f, 0.3f})
        .done();
  } else if (key == "libra") {
    libra_into(f);
  } else if (key == "scorpio") {
    // The letter body and tail form one path; the arrowhead is a second path of two strokes from
    // the tip at (0.6, −0.2).
    f.path()
        .M({-0.66f, 0.55f})
        .L({-0.66f, -0.6f})
        .L({-0.15f, 0.55f})
        .L({-0.15f, -0.6f})
        .L({0.36f, 0.55f})
        .L({0.36f, -0.6f})
        .L({0.36f, 0.55f})
        .M({0.36f, 0.55f})
        .L({0.6f, 0.55f})
        .L({0.6f, -0.2f})
        .done();
    f.path().M({0.6f, -0.2f}).L({0.42f, -0.02f}).M({0.6f, -0.2f}).L({0.78f, -0.02f}).done();
  } else if (key == "sagittarius") {
    f.path().M({-0.75f, 0.75f}).L({0.75f, -0.75f}).done();
    // The arrowhead runs from the tip at (0.75, −0.75) along both axes, with a short cross stroke
    // on the shaft.
    f.path().M({0.75f, -0.75f}).L({0.35f, -0.75f}).M({0.75f, -0.75f}).L({0.75f, -0.35f}).done();
    f.path().M({-0.22f, -0.22f}).L({0.22f, 0.22f}).done();
  } else if (key == "capricorn") {
    f.path().M({-0.65f, -0.5f}).L({-0.15f, 0.1f}).L({0.05f, -0.7f}).L({0.2f, 0.1f}).done();
    f.path()
        .M({0.2f, 0.1f})
        .C({0.65f, 0.1f}, {0.65f, 0.55f}, {0.2f, 0.6f})
        .C({-0.05f, 0.55f}, {0.05f, 0.25f}, {0.2f, 0.1f})
        .Z()
        .done();
  } else if (key == "aquarius") {
    f.path().M({-0.85f, -0.25f}).L({-0.3f, -0.45f}).L({0.0f, -0.25f}).L({0.3f, -0.45f}).L({0.85f, -0.25f}).done();
    f.path().M({-0.85f, 0.3f}).L({-0.3f, 0.1f}).L({0.0f, 0.3f}).L({0.3f, 0.1f}).L({0.85f, 0.3f}).done();
  } else if (key == "pisces") {
    f.path().M({-0.55f, -0.55f}).A(0.55f, 0.55f, 1, {-0.55f, 0.55f}).done();
    f.path().M({0.55f, -0.55f}).A(0.55f, 0.55f, 0, {0.55f, 0.55f}).done();
    f.line({-0.55f, 0.0f}, {0.55f, 0.0f});
  } else {
    fallback_square(f, 0.3f);
  }
}

std::vector<DrawCommand> sign_commands(std::string_view key, float x, float y, float size, Rgba color, float width) {
  std::vector<DrawCommand> out;
  sign_commands_into(out, key, x, y, size, color, width);
  return out;
}

void planet_commands_into(std::vector<DrawCommand>& out, std::string_view key, float x, float y, float size, Rgba color,
                          float width) {
  // Nodes are dispatched before any Frame exists, because node_into works in absolute units. It
  // receives half the size: size 20 gives node_into 10, so d = 5.
  if (key == "north_node" || key == "south_node") {
    node_into(out, key == "north_node", x, y, size / 2.0f, color, width);
    return;
  }
  Frame f(out, x, y, size / 2.0f, color, width);
  if (key == "lilith") {
    lilith_into(f);
    return;
  }
  if (key == "sun") {
    f.circle({0.0f, 0.0f}, 0.85f);
    f.dot({0.0f, 0.0f}, 0.15f);
  } else if (key == "moon") {
    f.path().M({0.25f, -0.9f}).Q({-1.0f, 0.0f}, {0.25f, 0.9f}).Q({-0.05f, 0.0f}, {0.25f, -0.9f}).Z().done();
  } else if (key == "mercury") {
    f.path().M({-0.33f, -0.5f}).A(0.33f, 0.27f, 0, {0.33f, -0.5f}).done();
    f.path().M({-0.33f, -0.5f}).L({-0.33f, -0.95f}).done();
    f.path().M({0.33f, -0.5f}).L({0.33f, -0.95f}).done();
    f.circle({0.0f, -0.05f}, 0.3f);
    f.line({0.0f, 0.25f}, {0.0f, 0.95f});
    f.line({-0.3f, 0.55f}, {0.3f, 0.55f});
  } else if (key == "venus") {
    f.circle({0.0f, -0.3f}, 0.4f);
    f.line({0.0f, 0.1f}, {0.0f, 0.95f});
    f.line({-0.35f, 0.525f}, {0.35f, 0.525f});
  } else if (key == "mars") {
    // diag = 0.4·cos 45° ≈ 0.283, so the arrow's shaft starts on the circle's upper right at about
    // (0.133, −0.133) and ends in a tip at (0.85, −0.85).
    const float cx = -0.15f, cy = 0.15f, r = 0.4f;
    const float diag = r * std::cos(std::numbers::pi_v<float> / 4.0f);
    f.circle({cx, cy}, r);
    f.line({cx + diag, cy - diag}, {0.85f, -0.85f});
    f.line({0.85f, -0.85f}, {0.69f, -0.85f});
    f.line({0.85f, -0.85f}, {0.85f, -0.69f});
  } else if (key == "jupiter") {
    f.path()
        .M({-0.6f, -0.7f})
        .L({0.0f, -0.7f})
        .M({0.0f, -0.7f})
        .C({0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.45f})
        .L({0.5f, 0.7f})
        .A(0.3f, 0.3f, 0, {0.0f, 0.7f})
        .done();
  } else if (key == "saturn") {
    f.line({0.0f, -0.95f}, {0.0f, -0.15f});
    f.line({-0.25f, -0.55f}, {0.25f, -0.55f});
    f.line({0.0f, -0.55f}, {0.0f, 0.35f});
    // The comma flag writes "Q x y,x y".
    f.path().M({0.0f, 0.35f}).Q({0.0f, 0.95f}, {0.55f, 0.95f}, true).done();
  } else if (key == "uranus") {
    f.path().M({-0.55f, -0.85f}).A(0.45f, 0.45f, 1, {-0.55f, 0.15f}).done();
    f.path().M({0.55f, -0.85f}).A(0.45f, 0.45f, 0, {0.55f, 0.15f}).done();
    f.line({-0.6f, -0.3f}, {0.6f, -0.3f});
    f.line({0.0f, 0.15f}, {0.0f, 0.4f});
    f.circle({0.0f, 0.62f}, 0.22f);
  } else if (key == "neptune") {
    f.path().M({-0.5f, -0.95f}).L({-0.5f, -0.1f}).A(0.5f, 0.5f, 0, {0.5f, -0.1f}).L({0.5f, -0.95f}).done();
    f.line({0.0f, -0.95f}, {0.0f, 0.65f});
    f.line({-0.3f, 0.35f}, {0.3f, 0.35f});
  } else if (key == "pluto") {
    f.path().M({-0.45f, -0.414f}).L({-0.45f, -0.95f}).A(0.45f, 0.45f, 0, {0.45f, -0.95f}).L({0.45f, -0.414f}).done();
    f.circle({0.0f, -0.35f}, 0.32f);
    f.line({0.0f, -0.03f}, {0.0f, 0.95f});
    f.line({-0.3f, 0.55f}, {0.3f, 0.55f});
  } else if (key == "chiron") {
    f.line({-0.35f, -0.95f}, {-0.35f, 0.28f});
    f.line({-0.35f, -0.1f}, {0.4f, -0.95f});
    f.line({-0.35f, -0.1f}, {0.2f, 0.23f});
    f.circle({0.0f, 0.55f}, 0.27f);
  } else {
    f.dot({0.0f, 0.0f}, 0.35f);
  }
}

std::vector<DrawCommand> planet_commands(std::string_view key, float x, float y, float size, Rgba color, float width) {
  std::vector<DrawCommand> out;
  planet_commands_into(out, key, x, y, size, color, width);
  return out;
}

// The frame's h is 1, so offsets here are absolute. For north, the legs run from y1 = d/2 up to y2
// = −0.55d and the arch curves over the top; south flips both signs and the sweep, so the figure
// is mirrored vertically. Size 10 gives d = 5, legs from 2.5 to −2.75, and end circles of radius
// 1.8.
void node_into(std::vector<DrawCommand>& out, bool north, float x, float y, float size, Rgba color, float width) {
  // Here the half-width and the arch radius are d = s/2, in absolute units.
  const float d = size / 2.0f;
  const float y1 = north ? d / 2.0f : -d / 2.0f;
  const float y2 = north ? -0.55f * d : 0.55f * d;
  Frame f(out, x, y, 1.0f, color, width);
  f.path().M({-d, y1}).L({-d, y2}).A(d, d, north ? 1 : 0, {d, y2}).L({d, y1}).done();
  f.circle({-d, y1}, 0.18f * size);
  f.circle({d, y1}, 0.18f * size);
}

std::vector<DrawCommand> node_commands(bool north, float x, float y, float size, Rgba color, float width) {
  std::vector<DrawCommand> out;
  node_into(out, north, x, y, size, color, width);
  return out;
}

std::vector<DrawCommand> lilith_commands(float x, float y, float size, Rgba color, float width) {
  std::vector<DrawCommand> out;
  Frame f(out, x, y, size / 2.0f, color, width);
  lilith_into(f);
  return out;
}

std::vector<DrawCommand> cancer_commands(float x, float y, float size, Rgba color, float width) {
  std::vector<DrawCommand> out;
  Frame f(out, x, y, size / 2.0f, color, width);
  cancer_into(f);
  return out;
}

std::vector<DrawCommand> libra_commands(float x, float y, float size, Rgba color, float width) {
  std::vector<DrawCommand> out;
  Frame f(out, x, y, size / 2.0f, color, width);
  libra_into(f);
  return out;
}

// Keys are matched exactly; any other key gets a dot of 0.22 half-sizes.
std::vector<DrawCommand> aspect_commands(std::string_view key, float x, float y, float size, Rgba color, float width) {
  std::vector<DrawCommand> out;
  Frame f(out, x, y, size / 2.0f, color, width);
  if (key == "conjunction") {
    f.circle({-0.18f, 0.22f}, 0.42f);
    f.line({0.051f, -0.011f}, {0.75f, -0.85f});
  } else if (key == "opposition") {
    f.line({0.0f, -0.7f}, {0.0f, 0.7f});
    f.dot({0.0f, -0.7f}, 0.22f);
    f.dot({0.0f, 0.7f}, 0.22f);
  } else if (key == "trine") {
    f.polygon({{0.0f, -0.8f}, {0.72f, 0.55f}, {-0.72f, 0.55f}});
  } else if (key == "square") {
    fallback_square(f, 0.62f);
  } else if (key == "sextile") {
    // Three diameters 60° apart, each 1.6 half-sizes long; at 90° the line runs from (0, −0.8) to
    // (0, 0.8), since cos 90° is about 0.
    for (float deg : {90.0f, 150.0f, 210.0f}) {
      const float a = deg * (std::numbers::pi_v<float> / 180.0f);
      const float c = std::cos(a) * 0.8f, s = std::sin(a) * 0.8f;
      f.line({-c, -s}, {c, s});
    }
  } else if (key == "quincunx") {
    f.line({0.0f, 0.8f}, {0.0f, -0.25f});
    f.line({0.0f, -0.25f}, {-0.6f, -0.8f});
    f.line({0.0f, -0.25f}, {0.6f, -0.8f});
  } else if (key == "semi_square") {
    f.line({-0.65f, 0.55f}, {0.65f, 0.55f});
    f.line({-0.65f, 0.55f}, {0.4f, -0.6f});
  } else if (key == "semi_sextile") {
    f.line({-0.6f, 0.5f}, {0.0f, -0.5f});
    f.line({0.0f, -0.5f}, {0.6f, 0.5f});
  } else if (key == "sesquiquadrate") {
    // This is the semi_square figure with one more stroke across its upper end.
    f.line({-0.65f, 0.55f}, {0.65f, 0.55f});
    f.line({-0.65f, 0.55f}, {0.4f, -0.6f});
    f.line({0.15f, -0.7f}, {0.7f, -0.2f});
  } else {
    f.dot({0.0f, 0.0f}, 0.22f);
  }
  return out;
}

}  // namespace quorin_render::glyphs
