/*
 * Turns the basic shapes (rect, rounded rect, ellipse, circle, line) into BezPaths and converts
 * SVG-style elliptical arcs into cubics appended to an existing path. Rects and lines use only
 * straight segments. Curved corners and ellipses are quarter-circle cubics built from kQuarter.
 * arc_to splits an arc into cubics of at most a quarter turn each.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene2d/geometry.hpp"

namespace scene2d {

namespace {
// Control-point distance of a quarter-circle cubic, per unit radius.
constexpr double kQuarter = 0.5522847498307936;
}  // namespace

// Entries are in the order a, b, c, d, e, f, with x' = a·x + c·y + e and y' = b·x + d·y + f. A
// positive angle therefore turns +x toward +y, which is clockwise on screen in y-down space.
Affine Affine::rotate(double radians) {
  const double s = std::sin(radians), c = std::cos(radians);
  return {c, s, -s, c, 0, 0};
}

// Appends cubics for an elliptical arc from p0 to p1. No move is emitted, so p0 must be the path's
// current point. The signs of the radii are ignored.
void BezPath::arc_to(Point p0, Vec2 radii, double x_rotation_deg, bool large_arc, bool sweep, Point p1) {
  double rx = std::fabs(radii.x), ry = std::fabs(radii.y);
  if (p0 == p1) return;  // an arc to its own start draws nothing
  // Zero or infinite radii degrade to a straight segment to p1.
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    line_to(p1);
    return;
  }
  const double phi = x_rotation_deg * std::numbers::pi / 180.0;
  const double cphi = std::cos(phi), sphi = std::sin(phi);
  // Endpoint to centre parameterisation.
  const double dx2 = (p0.x - p1.x) / 2, dy2 = (p0.y - p1.y) / 2;
  // Half the chord, rotated by −phi into the ellipse's own axis frame.
  const double x1p = cphi * dx2 + sphi * dy2, y1p = -sphi * dx2 + cphi * dy2;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // lambda measures how far the chord's midpoint lies outside the ellipse. Scaling both radii by
  // sqrt(lambda) makes the ellipse pass through both ends with its centre on the chord's midpoint.
  // Example: radii (1,1) with endpoints 4 apart horizontally gives lambda 4 and radii (2,2).
  if (lambda > 1) {  // radii too small for the endpoints: scale them up just enough
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // fmax keeps a slightly negative ratio, left by rounding after the scaling above, from turning
  // sqrt into NaN. A zero denominator puts the centre at the chord midpoint.
  double coef = den == 0 ? 0 : std::sqrt(std::fmax(0.0, num / den));
  // Equal flags select the other of the two centres that fit, on the opposite side of the chord.
  if (large_arc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  const double cx = cphi * cxp - sphi * cyp + (p0.x + p1.x) / 2;
  const double cy = sphi * cxp + cphi * cyp + (p0.y + p1.y) / 2;
  const auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  // theta1 is the start angle in the unit-circle parameterisation, and dtheta is the signed angle
  // swept to the end. The two adjustments make dtheta non-positive for sweep 0 and non-negative
  // for sweep 1, within (−2π, 2π).
  const double theta1 = angle(1, 0, ux, uy);
  double dtheta = angle(ux, uy, vx, vy);
  if (!sweep && dtheta > 0) dtheta -= 2 * std::numbers::pi;
  if (sweep && dtheta < 0) dtheta += 2 * std::numbers::pi;

  // At most a quarter turn per cubic keeps the error far below a pixel.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = dtheta / n;
  // Handle length per unit of radius for a cubic spanning step radians. For a quarter turn,
  // 4/3·tan(π/8) ≈ 0.5523, which is the kQuarter value.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  // on maps a parameter t onto the rotated, translated ellipse, and deriv gives its tangent. Each
  // handle is therefore the tangent at that end scaled by k.
  const auto on = [&](double t) {
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    return Point{cx + cphi * x - sphi * y, cy + sphi * x + cphi * y};
  };
  const auto deriv = [&](double t) {
    const double x = -rx * std::sin(t), y = ry * std::cos(t);
    return Vec2{cphi * x - sphi * y, sphi * x + cphi * y};
  };
  double t = theta1;
  for (int i = 0; i < n; ++i) {
    const double t2 = t + step;
    // The final end point is p1 itself, not a recomputed one, so the path ends exactly where the
    // caller asked despite rounding.
    const Point a = on(t), b = i + 1 == n ? p1 : on(t2);
    curve_to(a + deriv(t) * k, b - deriv(t2) * k, b);
    t = t2;
  }
}

// Corners in the order (x0,y0), (x1,y0), (x1,y1), (x0,y1), then closed.
BezPath to_path(const Rect& r) {
  BezPath p;
  p.move_to({r.x0, r.y0});
  p.line_to({r.x1, r.y0});
  p.line_to({r.x1, r.y1});
  p.line_to({r.x0, r.y1});
  p.close_path();
  return p;
}

BezPath to_path(const RoundedRect& rr) {
  const Rect& r = rr.rect;
  // Radii larger than half the shorter side would make the corners overlap.
  const double lim = std::min(std::fabs(r.width()), std::fabs(r.height())) / 2;
  // Non-finite radii become 0, and every radius is clamped into [0, lim], so negative or NaN radii
  // give square corners.
  const auto clamp = [&](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, lim); };
  const double tl = clamp(rr.radii.top_left), tr = clamp(rr.radii.top_right), br = clamp(rr.radii.bottom_right),
               bl = clamp(rr.radii.bottom_left);
  // Each control point lies kQuarter·r from its arc end along the edge, which is (1 − kQuarter)·r
  // from the corner. Example: r = 10 puts the first top-right control at x1 − 4.48.
  const double k = 1 - kQuarter;
  BezPath p;
  p.move_to({r.x0 + tl, r.y0});
  p.line_to({r.x1 - tr, r.y0});
  // A zero radius skips its curve, and the neighbouring line-tos then meet at the square corner.
  if (tr > 0) p.curve_to({r.x1 - tr * k, r.y0}, {r.x1, r.y0 + tr * k}, {r.x1, r.y0 + tr});
  p.line_to({r.x1, r.y1 - br});
  if (br > 0) p.curve_to({r.x1, r.y1 - br * k}, {r.x1 - br * k, r.y1}, {r.x1 - br, r.y1});
  p.line_to({r.x0 + bl, r.y1});
  if (bl > 0) p.curve_to({r.x0 + bl * k, r.y1}, {r.x0, r.y1 - bl * k}, {r.x0, r.y1 - bl});
  p.line_to({r.x0, r.y0 + tl});
  if (tl > 0) p.curve_to({r.x0, r.y0 + tl * k}, {r.x0 + tl * k, r.y0}, {r.x0 + tl, r.y0});
  p.close_path();
  return p;
}

BezPath to_path(const Ellipse& e) {
  // Scale is applied first, then rotation, then translation, turning the unit circle below into
  // the ellipse. The path starts at the end of the rotated x radius.
  const Affine xf = Affine::translate(e.center.x, e.center.y) * Affine::rotate(e.rotation) *
                    Affine::scale_non_uniform(e.radii.x, e.radii.y);
  const double k = kQuarter;
  BezPath p;
  p.move_to(xf * Point{1, 0});
  // Four quarter-circle cubics in the unit frame, running from (1,0) through (0,1), (−1,0) and
  // (0,−1) back to (1,0).
  p.curve_to(xf * Point{1, k}, xf * Point{k, 1}, xf * Point{0, 1});
  p.curve_to(xf * Point{-k, 1}, xf * Point{-1, k}, xf * Point{-1, 0});
  p.curve_to(xf * Point{-1, -k}, xf * Point{-k, -1}, xf * Point{0, -1});
  p.curve_to(xf * Point{k, -1}, xf * Point{1, -k}, xf * Point{1, 0});
  p.close_path();
  return p;
}

BezPath to_path(const Circle& c) { return to_path(Ellipse{c.center, {c.radius, c.radius}, 0}); }

// Left open, with no close_path.
BezPath to_path(const Line& l) {
  BezPath p;
  p.move_to(l.p0);
  p.line_to(l.p1);
  return p;
}

}  // namespace scene2d
