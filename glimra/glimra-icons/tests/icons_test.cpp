/*
 * Checks the icon table and its painting: distinct names in enum order, exact element lists for
 * chosen icons, and vertex counts of polygon circles and coded arcs. It also checks that every
 * drawing stays on the grid, stated shape sizes, glyph lookup including blanks, selectors and bad
 * UTF-8, and the transform, stroke style and empty cases of `paint_icon`. A final test covers the
 * node that `icon_view` builds.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "glimra_compositor/paint_probe.hpp"
#include "glimra_icons/icons.hpp"

namespace {

using namespace glimra_icons;
using scene2d::PathVerb;

// Rounding to two decimals and relying on default stream formatting lets whole numbers print as
// "12" and halves as "20.5", matching the table's text.
std::string num(double v) {
  std::ostringstream o;
  o << std::round(v * 100) / 100;
  return o.str();
}

// "M 12,20.5 · C 3,14.5 2,10.5 3.5,7.5 · Z", coordinates rounded to two decimals.
std::string elements(const scene2d::BezPath& p) {
  // Lists the points that each verb carries: one for move and line, two for quad, three for cubic,
  // none for close.
  std::string out;
  for (const scene2d::PathEl& e : p.elements()) {
    if (!out.empty()) out += " · ";
    int pts = 1;
    switch (e.verb) {
      case PathVerb::MoveTo: out += "M"; break;
      case PathVerb::LineTo: out += "L"; break;
      // The comma operator lets the verb letter and the point count be set in one statement before
      // `break`.
      case PathVerb::QuadTo: out += "Q", pts = 2; break;
      case PathVerb::CurveTo: out += "C", pts = 3; break;
      case PathVerb::ClosePath: out += "Z", pts = 0; break;
    }
    // Only the first `pts` entries of `e.p` are read; the rest are unused for that verb.
    for (int i = 0; i < pts; ++i) out += " " + num(e.p[i].x) + "," + num(e.p[i].y);
  }
  return out;
}

TEST(Icons, NamesAreDistinctAndInOrder) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < Icon::kCount; ++i) names.insert(Icon::at(i).name());
  // The set keeps only distinct names, so a count of 117 means no two icons share a name.
  EXPECT_EQ(names.size(), 117u);
  EXPECT_EQ(Icon::at(0).name(), "file");
  EXPECT_EQ(Icon::at(116).name(), "upscale");
  EXPECT_EQ(Icon(Icon::heart).name(), "heart");
  EXPECT_EQ(Icon(Icon::circle).name(), "circle");
}

TEST(Icons, ElementListsOfTellingIcons) {
  struct Case {
    Icon icon;
    const char* want;
  };
  // Includes all four rotated chevrons to check the rotation direction. It also covers 'Q'
  // (volume), 'C' and 'Z' (heart), and 'R' expanded into corner lines (stop, line).
  for (const Case& c : {
           Case{Icon::check, "M 5,13 · L 10,18 · L 20,6"},
           Case{Icon::x, "M 6,6 · L 18,18 · M 18,6 · L 6,18"},
           Case{Icon::plus, "M 12,5 · L 12,19 · M 5,12 · L 19,12"},
           Case{Icon::chevron_up, "M 6,14 · L 12,8 · L 18,14"},
           Case{Icon::chevron_down, "M 18,10 · L 12,16 · L 6,10"},
           Case{Icon::chevron_left, "M 14,18 · L 8,12 · L 14,6"},
           Case{Icon::chevron_right, "M 10,6 · L 16,12 · L 10,18"},
           Case{Icon::heart,
                "M 12,20.5 · C 3,14.5 2,10.5 3.5,7.5 · C 5.5,3.5 10.5,4 12,8 · C 13.5,4 18.5,3.5 20.5,7.5 · "
                "C 22,10.5 21,14.5 12,20.5 · Z"},
           Case{Icon::volume,
                "M 3,9 · L 8,9 · L 12,5 · L 12,19 · L 8,15 · L 3,15 · Z · M 15,9 · Q 17.5,12 15,15 · M 17.5,7 · "
                "Q 21.5,12 17.5,17"},
           Case{Icon::stop, "M 7,7 · L 17,7 · L 17,17 · L 7,17 · Z"},
           Case{Icon::line,
                "M 6.5,17.5 · L 17.5,6.5 · M 3.5,17 · L 6.5,17 · L 6.5,20 · L 3.5,20 · Z · M 17.5,4 · L 20.5,4 · "
                "L 20.5,7 · L 17.5,7 · Z"},
       }) {
    EXPECT_EQ(elements(c.icon.path()), c.want) << c.icon.name();
  }
}

// Checks element counts built from `path_circle`'s n + 1 vertices and from the coded arcs, plus
// key vertices.
TEST(Icons, PolygonCirclesAndArcs) {
  // search: the lens as 1 move + 24 lines from (16, 10.5) back to it, then the handle.
  const auto search = Icon(Icon::search).path();
  const auto els = search.elements();
  ASSERT_EQ(els.size(), 27u);
  EXPECT_TRUE(elements(search).starts_with("M 16,10.5 · L "));
  EXPECT_NEAR(els[24].p[0].x, 16, 1e-9);
  EXPECT_NEAR(els[24].p[0].y, 10.5, 1e-9);
  // Clockwise on screen: the second vertex lies below the first.
  EXPECT_GT(els[1].p[0].y, 10.5);
  EXPECT_EQ(els[25].verb, PathVerb::MoveTo);

  const auto clock_path = Icon(Icon::clock).path();
  const auto clock = clock_path.elements();
  // "O 12,12 8.5 28" gives 29 elements, and the two hands add 2 each. The first vertex is at 12 +
  // 8.5 = 20.5.
  ASSERT_EQ(clock.size(), 29u + 4u);
  EXPECT_NEAR(clock[0].p[0].x, 20.5, 1e-9);

  const auto power_path = Icon(Icon::power).path();
  const auto power = power_path.elements();
  // Twenty-nine arc vertices plus the two-element stem. `power[30]` is the stem's lower end, at y
  // = 12.
  ASSERT_EQ(power.size(), 29u + 2u);
  EXPECT_NEAR(power[0].p[0].x, 12 + 7 * std::cos(-M_PI / 2 + 0.55), 1e-9);
  EXPECT_NEAR(power[30].p[0].y, 12, 1e-9);

  const auto refresh_path = Icon(Icon::refresh).path();
  const auto refresh = refresh_path.elements();
  // Twenty-five arc vertices plus the three-point arrowhead. `refresh[25]` is the arrowhead's
  // first point, offset from the arc end.
  ASSERT_EQ(refresh.size(), 25u + 3u);
  EXPECT_NEAR(refresh[24].p[0].x, 7.88, 0.01);
  EXPECT_NEAR(refresh[24].p[0].y, 17.66, 0.01);
  EXPECT_NEAR(refresh[25].p[0].x, refresh[24].p[0].x - 1.6, 1e-9);

  const auto settings_path = Icon(Icon::settings).path();
  const auto settings = settings_path.elements();
  // The 16 star vertices, one close, and the 17 hub vertices; index 16 is the close.
  ASSERT_EQ(settings.size(), 16u + 1u + 17u);
  EXPECT_NEAR(settings[0].p[0].x, 21.5, 1e-9);
  EXPECT_NEAR(settings[1].p[0].x, 12 + 6.5 * std::cos(M_PI / 8), 1e-9);
  EXPECT_EQ(settings[16].verb, PathVerb::ClosePath);
}

// Every outline point stays inside the grid's drawing area; catches typos in the table.
TEST(Icons, EveryDrawingStaysOnTheGrid) {
  for (std::size_t i = 0; i < Icon::kCount; ++i) {
    const Icon icon = Icon::at(i);
    const auto p = icon.path();
    ASSERT_FALSE(p.empty()) << icon.name();
    EXPECT_EQ(p.elements()[0].verb, PathVerb::MoveTo) << icon.name();
    // Tracks the largest end-point x so it can be checked against the tighter 22.2 limit below.
    double max_x = 0;
    for (const scene2d::PathEl& e : p.elements()) {
      const int pts = e.verb == PathVerb::ClosePath ? 0
                      : e.verb == PathVerb::QuadTo  ? 2
                      : e.verb == PathVerb::CurveTo ? 3
                                                    : 1;
      for (int k = 0; k < pts; ++k) {
        const bool end = k == pts - 1;
        // End points must lie in [2, 23] × [2, 21.5], and control points in [1.8, 22.2] on both
        // axes. The 1e-9 slack absorbs rounding in circle vertices.
        const double lo = end ? 2 - 1e-9 : 1.8 - 1e-9;
        const double hx = end ? 23 + 1e-9 : 22.2 + 1e-9, hy = end ? 21.5 + 1e-9 : 22.2 + 1e-9;
        EXPECT_TRUE(e.p[k].x >= lo && e.p[k].x <= hx && e.p[k].y >= lo && e.p[k].y <= hy)
            << icon.name() << " " << e.p[k].x << "," << e.p[k].y;
        if (end) max_x = std::max(max_x, e.p[k].x);
      }
    }
    // `folder_open` reaches x = 23 in its table, so only it is exempt from the 22.2 limit.
    if (icon != Icon::folder_open) {
      EXPECT_LE(max_x, 22.2) << icon.name();
    }
  }
}

TEST(Icons, ShapesWithStatedSizes) {
  const auto extent = [](Icon i) {
    double x0 = 99, y0 = 99, x1 = -99, y1 = -99;
    const auto path = i.path();
    for (const auto& e : path.elements())
      if (e.verb != PathVerb::ClosePath) {
        // Takes p[2] for cubics and p[0] for every other verb, and skips closes.
        const auto& p = e.verb == PathVerb::CurveTo ? e.p[2] : e.p[0];
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
    return std::pair{x1 - x0, y1 - y0};
  };
  // The square "R 3.5,6 20.5,18" spans 17 × 12. The circle's end points span 3.5 to 20.5 by 5.5 to
  // 18.5, which is 17 × 13.
  EXPECT_EQ(extent(Icon::square), (std::pair{17.0, 12.0}));
  EXPECT_EQ(extent(Icon::circle), (std::pair{17.0, 13.0}));
  // The mirrored arrows of `expand` reach all four corners.
  EXPECT_EQ(extent(Icon::expand), (std::pair{17.0, 17.0}));
}

TEST(Icons, FromGlyph) {
  struct Case {
    const char* glyph;
    std::optional<Icon> want;
  };
  const std::optional<Icon> none;
  // Covers trimming of ASCII and Unicode blanks, removal of repeated U+FE0F, code points above
  // U+FFFF, and cases that must give no icon.
  for (const Case& c : {
           Case{"\u2713", Icon::check},
           Case{"  \u2713\t", Icon::check},
           Case{"\u2713\uFE0F", Icon::check},
           Case{"\u2713\uFE0F\uFE0F", Icon::check},
           Case{"\u2699\uFE0F", Icon::settings},
           Case{"\u2605", Icon::sparkle},
           Case{"\u23EA", Icon::skip_back},
           Case{"\u23E9", Icon::skip_forward},
           Case{"\U0001F4C2", Icon::folder},
           Case{"+", Icon::plus},
           Case{"\u00D7", Icon::x},
           Case{"\u2003\u2713\u3000", Icon::check},  // Unicode blanks
           Case{"\U0001D362", Icon::rows},
           Case{"\u2713\uFE0E", none},
           Case{"\u2713\u2713", none},
           Case{"", none},
           Case{"   ", none},
           Case{"\uFE0F", none},
           Case{"-", none},
           Case{"x", none},
           Case{"\U0001F464\U0001F3FD", none},  // skin-tone modifier
           Case{"\xE2\x9C", none},              // truncated U+2713
           Case{"\xFF", none},
       }) {
    EXPECT_EQ(Icon::from_glyph(c.glyph), c.want) << c.glyph;
  }
}

// What painting `check` in red into (x, y, w, h) draws.
glimra_compositor::PaintProbe painted(float x, float y, float w, float h, float width = 1.6f) {
  return glimra_compositor::PaintProbe(
      [&](scene2d::Scene& scene) { paint_icon(scene, x, y, w, h, Icon::check, {1, 0, 0, 1}, width); });
}

TEST(Icons, PaintFitsAndCentresTheStroke) {
  // A 48×24 rectangle gives a 24-unit square, so the scale is 1, centred 12 units to the right and
  // with no vertical offset.
  const auto wide_probe = painted(10, 20, 48, 24);
  const auto& wide = wide_probe.items;
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_TRUE(wide[0].is_stroke);
  EXPECT_EQ(wide[0].join, scene2d::Join::Round);
  EXPECT_EQ(wide[0].start_cap, scene2d::Cap::Round);
  EXPECT_EQ(wide[0].end_cap, scene2d::Cap::Round);
  EXPECT_FLOAT_EQ(wide[0].brush.color.r, 1);
  EXPECT_NEAR(wide[0].transform.a, 1, 1e-6);
  EXPECT_NEAR(wide[0].transform.e, 22, 1e-6);  // x + 12
  EXPECT_NEAR(wide[0].transform.f, 20, 1e-6);

  struct Case {
    float side, width, drawn;
  };
  // Drawn width is `stroke_width` × side / 24: 1.6 × 15/24 = 1.0, 1.6 × 2 = 3.2, and 1.8 × 1 =
  // 1.8.
  for (const Case& c : {Case{15, 1.6f, 1.0f}, Case{48, 1.6f, 3.2f}, Case{24, 1.8f, 1.8f}}) {
    const auto probe = painted(0, 0, c.side, c.side, c.width);
    const auto& it = probe.items;
    ASSERT_EQ(it.size(), 1u);
    EXPECT_NEAR(it[0].line_width * it[0].transform.a, c.drawn, 1e-5) << c.side;
  }
  // A side that is not a number yields to the other one.
  const auto nan_probe = painted(0, 0, std::nanf(""), 24);
  const auto& nan_w = nan_probe.items;
  ASSERT_EQ(nan_w.size(), 1u);
  EXPECT_NEAR(nan_w[0].transform.a, 1, 1e-6);
  EXPECT_NEAR(nan_w[0].transform.e, 0, 1e-6);

  // Zero width, negative height and two NaN sides each fail the `m > 0` check in `paint_icon`, so
  // nothing is drawn.
  for (auto [w, h] : {std::pair{0.0f, 24.0f}, {24.0f, -1.0f}, {std::nanf(""), std::nanf("")}})
    EXPECT_TRUE(painted(0, 0, w, h).items.empty()) << w << "x" << h;
}

TEST(Icons, ViewCoversItsParent) {
  // The expectations show the node placed absolutely at inset 0 with percentage size, carrying
  // only a paint callback.
  auto v = icon_view<int>(Icon::record, {0, 1, 0, 1}, 1.8f);
  const auto& n = v.node();
  EXPECT_EQ(n.style.position, glimra_layout::Position::Absolute);
  EXPECT_EQ(n.style.inset.left.value, 0);
  EXPECT_EQ(n.style.size.width.kind, glimra_layout::Dimension::Kind::Percent);
  EXPECT_EQ(n.style.size.height.value, 100);
  EXPECT_FALSE(n.text);
  EXPECT_FALSE(n.semantics);
  ASSERT_TRUE(n.paint);
  // Painting the callback into a 24×24 box gives scale 1, so the recorded line width equals the
  // 1.8 passed to `icon_view`.
  const glimra_compositor::PaintProbe p(n.paint, {0, 0, 24, 24});
  ASSERT_EQ(p.items.size(), 1u);
  EXPECT_TRUE(p.items[0].is_stroke);  // an outline, never a filled disc
  EXPECT_FLOAT_EQ(p.items[0].line_width, 1.8f);
}

}  // namespace
