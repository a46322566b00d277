#pragma once
// 2D geometry in f64: points, rectangles, the simple shapes, affine transforms and Bézier paths.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scene2d {

struct Vec2 {
  double x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Point {
  double x = 0, y = 0;
  friend Point operator+(Point p, Vec2 v) { return {p.x + v.x, p.y + v.y}; }
  friend Point operator-(Point p, Vec2 v) { return {p.x - v.x, p.y - v.y}; }
  friend Vec2 operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(Point, Point) = default;
};

struct Size {
  double width = 0, height = 0;
  friend bool operator==(Size, Size) = default;
};

// Edges x0 ≤ x1, y0 ≤ y1 when well formed; nothing here reorders them silently.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  static Rect from_origin_size(Point p, Size s) { return {p.x, p.y, p.x + s.width, p.y + s.height}; }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Corner radii clockwise from the top-left.
struct RoundedRectRadii {
  double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
  static RoundedRectRadii all(double r) { return {r, r, r, r}; }
  friend bool operator==(const RoundedRectRadii&, const RoundedRectRadii&) = default;
};

struct RoundedRect {
  Rect rect;
  RoundedRectRadii radii;
  RoundedRect() = default;
  RoundedRect(Rect r, double radius) : rect(r), radii(RoundedRectRadii::all(radius)) {}
  RoundedRect(Rect r, RoundedRectRadii rr) : rect(r), radii(rr) {}
  friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

struct Circle {
  Point center;
  double radius = 0;
};

// Axis radii, rotated by `rotation` radians about the centre.
struct Ellipse {
  Point center;
  Vec2 radii;
  double rotation = 0;
};

struct Line {
  Point p0, p1;
};

// x' = a·x + c·y + e,  y' = b·x + d·y + f  (coefficients in that order: a b c d e f).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr Affine identity() { return {}; }
  static Affine translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Affine scale(double s) { return {s, 0, 0, s, 0, 0}; }
  static Affine scale_non_uniform(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotate(double radians);
  // (this ∘ other): applies `other` first.
  friend Affine operator*(const Affine& l, const Affine& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,       l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
  }
  Point operator*(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  double determinant() const { return a * d - b * c; }
  friend bool operator==(const Affine&, const Affine&) = default;
};

enum class PathVerb : std::uint8_t { MoveTo, LineTo, QuadTo, CurveTo, ClosePath };

struct PathEl {
  PathVerb verb;
  Point p[3];  // 1 point for move/line, 2 for quad, 3 for curve, none for close
};

struct PathError {
  std::size_t offset = 0;  // byte offset of the first character that does not fit the grammar
  std::string message;
  std::string display() const;
};

class BezPath {
 public:
  void move_to(Point p) { els_.push_back({PathVerb::MoveTo, {p, {}, {}}}); }
  void line_to(Point p) { els_.push_back({PathVerb::LineTo, {p, {}, {}}}); }
  void quad_to(Point c, Point p) { els_.push_back({PathVerb::QuadTo, {c, p, {}}}); }
  void curve_to(Point c1, Point c2, Point p) { els_.push_back({PathVerb::CurveTo, {c1, c2, p}}); }
  void close_path() { els_.push_back({PathVerb::ClosePath, {}}); }
  // An elliptical arc from the current point, in the endpoint form of SVG path data, as cubics.
  void arc_to(Point current, Vec2 radii, double x_rotation_deg, bool large_arc, bool sweep, Point to);

  std::span<const PathEl> elements() const { return els_; }
  bool empty() const { return els_.empty(); }
  void clear() { els_.clear(); }

  // SVG path data ("M10 10 h 20 a5 5 0 0 1 5 5 z"), the whole grammar: every command in both
  // cases, implicit repetition, compact number forms and the arc flags written without spaces.
  static std::expected<BezPath, PathError> from_svg(std::string_view data);

 private:
  std::vector<PathEl> els_;
};

// The outline of each simple shape as path elements (closed where the shape is closed).
BezPath to_path(const Rect&);
BezPath to_path(const RoundedRect&);
BezPath to_path(const Circle&);
BezPath to_path(const Ellipse&);
BezPath to_path(const Line&);
// A path is its own outline; the reference lives as long as the path passed in.
inline const BezPath& to_path(const BezPath& p) { return p; }  // NOLINT(bugprone-return-const-ref-from-parameter)

}  // namespace scene2d
