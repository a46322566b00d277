#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene2d/geometry.hpp"

namespace scene2d {
namespace {

// A compact text form of a path, for comparing against expectations: "M0,0 L10,0 Z".
std::string show(const BezPath& p) {
  std::string s;
  auto pt = [&](Point q) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g", q.x, q.y);
    return std::string(buf);
  };
  for (const PathEl& e : p.elements()) {
    if (!s.empty()) s += ' ';
    switch (e.verb) {
      case PathVerb::MoveTo: s += "M" + pt(e.p[0]); break;
      case PathVerb::LineTo: s += "L" + pt(e.p[0]); break;
      case PathVerb::QuadTo: s += "Q" + pt(e.p[0]) + " " + pt(e.p[1]); break;
      case PathVerb::CurveTo: s += "C" + pt(e.p[0]) + " " + pt(e.p[1]) + " " + pt(e.p[2]); break;
      case PathVerb::ClosePath: s += "Z"; break;
    }
  }
  return s;
}

TEST(SvgPath, ParsesTheGrammar) {
  struct Case {
    const char* data;
    const char* path;
  } cases[] = {
      {"", ""},
      {"  \n", ""},
      {"M10 10 h 20 v5 H0 V-1 z", "M10,10 L30,10 L30,15 L0,15 L0,-1 Z"},
      // Extra pairs after a move-to are line-tos, relative after a relative move.
      {"m1 1 2 2 3 3", "M1,1 L3,3 L6,6"},
      {"M1 1 2 2", "M1,1 L2,2"},
      // Compact numbers: "0.5.5" is 0.5 then .5; signs separate numbers; exponents.
      {"M0.5.5L-1-2l1e1,2E-1", "M0.5,0.5 L-1,-2 L9,-1.8"},
      {"M0,0+1,+2", "M0,0 L1,2"},
      // S reflects the previous cubic's second control point; after a non-curve it is the point.
      {"M0 0C1 1 2 2 3 3S5 5 6 6", "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6"},
      {"M0 0L3 3S5 5 6 6", "M0,0 L3,3 C3,3 5,5 6,6"},
      {"M0 0Q1 1 2 0T4 0", "M0,0 Q1,1 2,0 Q3,-1 4,0"},
      {"M0 0t2 0", "M0,0 Q0,0 2,0"},
      // After Z a relative command starts from the closed subpath's start.
      {"M5 5l1 0z l0 1", "M5,5 L6,5 Z L5,6"},
      {"M0 0c1 1 2 2 3 3 1 0 1 0 1 0", "M0,0 C1,1 2,2 3,3 C4,3 4,3 4,3"},
      // Zero radii make a straight line; an arc to its own start draws nothing.
      {"M0 0A0 5 0 0 1 10 0", "M0,0 L10,0"},
      {"M0 0A5 5 0 0 1 0 0", "M0,0"},
  };
  for (const auto& c : cases) {
    auto p = BezPath::from_svg(c.data);
    ASSERT_TRUE(p.has_value()) << c.data << ": " << p.error().display();
    EXPECT_EQ(show(*p), c.path) << c.data;
  }
}

TEST(SvgPath, MalformedDataIsAnErrorAtItsOffset) {
  struct Case {
    std::string data;
    std::size_t offset;
  } cases[] = {
      {"L0 0", 0},
      {"M0", 2},
      {"M0 0 L", 6},
      {"M0 0 X1", 5},
      {"M1e 0", 3},
      {"M0 0 a1 1 0 2 0 1 1", 12},
      {"M0 0 Z 5", 7},
      {"M1e999 0", 1},
      {"M0,0,", 4},
      {"M0 0 L1 1\x01", 9},
      {"M.", 1},
      {"M0 0 L1 -", 8},
      {std::string("M0 0\0L1 1", 9), 4},
      {"M 0 0 nan 1", 6},
  };
  for (const auto& c : cases) {
    auto p = BezPath::from_svg(c.data);
    ASSERT_FALSE(p.has_value()) << c.data;
    EXPECT_EQ(p.error().offset, c.offset) << c.data << ": " << p.error().display();
  }
  EXPECT_EQ(BezPath::from_svg("M0 0 X").error().display(), "invalid path data at byte 5: unexpected character 'X'");
}

Point eval(Point a, Point b, Point c, Point d, double t) {
  const double u = 1 - t;
  return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
          u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

// Every sampled point of the cubics must lie on the ellipse, and the arc must run the right
// way round: the four flag combinations pick four different arcs.
TEST(SvgPath, ArcsBecomeCubicsOnTheEllipse) {
  struct Case {
    const char* data;
    Point center;
    double rx, ry;
    Point probe;  // a point the arc passes (within 0.05)
  } cases[] = {
      {"M0 0 A50 50 0 0 1 100 0", {50, 0}, 50, 50, {50, -50}},
      {"M0 0 A50 50 0 0 0 100 0", {50, 0}, 50, 50, {50, 50}},
      // Radii too small are scaled up to reach the end point (a half circle of radius 50).
      {"M0 0 A10 10 0 0 1 100 0", {50, 0}, 50, 50, {50, -50}},
      {"M0 0 a50 50 0 1 1 50 50", {50, 0}, 50, 50, {100, 0}},
      {"M0 0 a50 50 0 1 0 50 50", {0, 50}, 50, 50, {-50, 50}},
      {"M20 10 A20 10 0 0 1 -20 10", {0, 10}, 20, 10, {0, 20}},
  };
  for (const auto& c : cases) {
    auto p = BezPath::from_svg(c.data);
    ASSERT_TRUE(p.has_value()) << c.data;
    Point cur = p->elements()[0].p[0];
    double best = 1e9;
    for (const PathEl& e : p->elements().subspan(1)) {
      ASSERT_EQ(e.verb, PathVerb::CurveTo) << c.data;
      for (int i = 0; i <= 16; ++i) {
        const Point q = eval(cur, e.p[0], e.p[1], e.p[2], i / 16.0);
        const double dx = (q.x - c.center.x) / c.rx, dy = (q.y - c.center.y) / c.ry;
        EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1e-3) << c.data;
        best = std::min(best, std::hypot(q.x - c.probe.x, q.y - c.probe.y));
      }
      cur = e.p[2];
    }
    EXPECT_LT(best, 0.05) << c.data;
  }
  // A rotated ellipse: the end point is exact.
  auto r = BezPath::from_svg("M0 0 A30 10 45 0 1 20 20");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->elements().back().p[2], (Point{20, 20}));
}

TEST(Shapes, RoundedRectClampsRadiiAndAffineComposes) {
  // Radii beyond half the shorter side are cut to it: the 20 × 10 box gets corners of 5.
  const BezPath p = to_path(RoundedRect(Rect{0, 0, 20, 10}, 12));
  EXPECT_EQ(p.elements()[0].p[0], (Point{5, 0}));
  EXPECT_EQ(p.elements()[1].p[0], (Point{15, 0}));
  const Affine t = Affine::translate(10, 0) * Affine::scale(2);
  EXPECT_EQ((t * Point{1, 1}), (Point{12, 2}));
  EXPECT_DOUBLE_EQ((Affine::rotate(M_PI / 2) * Point{1, 0}).y, 1.0);
}

}  // namespace
}  // namespace scene2d
