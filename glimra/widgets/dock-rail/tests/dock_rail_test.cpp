/*
 * These tests check the dock rail helpers by painting into a PaintProbe and reading back its draw
 * items. They cover the brush colours and the path bounds of what was drawn. The tests cover
 * mover_grupo reordering, the level bar's minimum fill, the glint's timing and centring, and the
 * chevron's orientation. They also check the handlers that dock_rail_view_core_at installs on a
 * tooth view, with and without the rail's optional callbacks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "glimra_compositor/paint_probe.hpp"
#include "glimra_widget_dock_rail/dock_rail.hpp"

namespace {

using namespace glimra_widget_dock_rail;
using glimra_compositor::PaintProbe;

struct Box {
  // These start at opposite extremes, so the first point seen sets every edge.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};
Box bounds(const scene2d::DrawItem& it) {
  Box b;
  const scene2d::BezPath path = it.path.to_bez_path();
  for (const scene2d::PathEl& el : path.elements()) {
    // This is the number of points each verb carries. Control points are included, so the box
    // bounds the control polygon rather than the curve.
    const int n = el.verb == scene2d::PathVerb::ClosePath ? 0
                  : el.verb == scene2d::PathVerb::QuadTo  ? 2
                  : el.verb == scene2d::PathVerb::CurveTo ? 3
                                                          : 1;
    for (int k = 0; k < n; ++k) {
      const scene2d::Point p = el.p[k];
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
  }
  return b;
}

PaintProbe bar(float level, LayoutRect r) {
  return PaintProbe(
      [&](scene2d::Scene& s) { barra_del_borde({0.2f, 0.6f, 1, 0.5f}, level)(s, PaintProbe::typesetter(), r); });
}

TEST(DockRail, MoverGrupo) {
  using V = std::vector<std::uint64_t>;
  struct Case {
    V ids;
    std::uint64_t from, to;
    V want;
  };
  // The cases cover a forward move, a backward move, a missing source, a missing target, a
  // self-move, an empty list, and duplicates, where the first 7 moves behind 2.
  for (const Case& c : {Case{{1, 2, 3, 4}, 1, 3, {2, 3, 1, 4}}, Case{{1, 2, 3, 4}, 4, 2, {1, 4, 2, 3}},
                        Case{{1, 2, 3}, 5, 2, {1, 2, 3}}, Case{{1, 2, 3}, 2, 5, {1, 2, 3}},
                        Case{{1, 2, 3}, 2, 2, {1, 2, 3}}, Case{{}, 1, 2, {}}, Case{{7, 1, 7, 2}, 7, 2, {1, 7, 2, 7}}}) {
    EXPECT_EQ(mover_grupo(c.ids, c.from, c.to), c.want) << c.from << "→" << c.to;
  }
}

TEST(DockRail, LevelBarFillsFromTheBottomAtLeastTwoHigh) {
  const LayoutRect r{10, 20, 4, 40};
  struct Case {
    float level;
    double fill_top;
  };
  // The rect spans y 20 to 60. Level 0.5 fills from 40. Levels 1 and 3 clamp to the top at 20.
  // Levels 0, -1 and NaN keep the 2-high minimum, so the fill starts at 58.
  for (const Case& c : {Case{0, 58}, Case{0.5f, 40}, Case{1, 20}, Case{3, 20}, Case{-1, 58}, Case{NAN, 58}}) {
    const auto p = bar(c.level, r);
    ASSERT_EQ(p.items.size(), 2u) << c.level;
    EXPECT_FLOAT_EQ(p.items[0].brush.color.a, 0.5f * 0.16f);
    EXPECT_EQ(bounds(p.items[0]).y0, 20);
    EXPECT_FLOAT_EQ(p.items[1].brush.color.a, 0.5f);
    EXPECT_NEAR(bounds(p.items[1]).y0, c.fill_top, 1e-4) << c.level;
    EXPECT_NEAR(bounds(p.items[1]).y1, 60, 1e-4);
  }
  // A zero-width rect draws nothing at all, not even the track.
  EXPECT_TRUE(bar(1, {0, 0, 0, 40}).items.empty());
  // Shorter than the minimum: the fill stops at the top of the track.
  EXPECT_NEAR(bounds(bar(0, {0, 0, 4, 1}).items[1]).y0, 0, 1e-4);
}

TEST(DockRail, GlintCrossesInTheFirstNineTenthsOfEverySixSeconds) {
  const LayoutRect r{0, 0, 40, 42};
  const auto glint = [&](double t) {
    return std::make_unique<PaintProbe>([&](scene2d::Scene& s) { paint_brillo(s, r, t, {8, 0, 0, 8}); });
  };
  // 0.9 and later fall outside the drawing window. 6.0 and -6.0 fold to 0, where the alpha rounds
  // to 0. NaN and infinity are rejected before any arithmetic.
  for (double t : {0.0, 0.9, 1.0, 3.0, 5.99, 6.0, -6.0, double(NAN), double(INFINITY)})
    EXPECT_TRUE(glint(t)->items.empty()) << t;
  // All three times fold to 0.45, which is phase 0.5 and gives the full 70/255 peak.
  for (double t : {0.45, 6.45, -5.55}) {
    const auto p = glint(t);
    ASSERT_EQ(p->items.size(), 1u) << t;
    const auto& b = p->items[0].brush;
    ASSERT_EQ(b.stops.size(), 3u);
    EXPECT_FLOAT_EQ(b.stops[1].color.a, 70.0f / 255.0f) << t;
    EXPECT_EQ(b.stops[0].color.a, 0);
    // Halfway along its travel the glint's centre is the rectangle's centre.
    EXPECT_NEAR((b.p0.x + b.p1.x) / 2, 20, 1e-4);
    EXPECT_NEAR((b.p0.y + b.p1.y) / 2, 21, 1e-4);
  }
  const auto early = glint(0.1);
  ASSERT_EQ(early->items.size(), 1u);
  // At 0.1 the sine is still rising, so the peak stop is dimmer.
  EXPECT_LT(early->items[0].brush.stops[1].color.a, 70.0f / 255.0f);
}

TEST(DockRail, ChevronPointsDownWhenOpen) {
  const LayoutRect r{0, 0, 20, 20};
  // The rect is 20 × 20, so the centre is (10, 10). Open reaches 12.89 at its bottom tip, and
  // closed reaches 12.89 at its right tip.
  const PaintProbe open([&](scene2d::Scene& s) { paint_chevron(s, r, true, {1, 1, 1, 1}); });
  const PaintProbe closed([&](scene2d::Scene& s) { paint_chevron(s, r, false, {1, 1, 1, 1}); });
  const Box o = bounds(open.items.at(0)), c = bounds(closed.items.at(0));
  EXPECT_NEAR(o.x1 - o.x0, 6.8, 1e-5);
  EXPECT_NEAR(o.y1, 12.89, 1e-5);
  EXPECT_NEAR(c.y1 - c.y0, 6.8, 1e-5);
  EXPECT_NEAR(c.x1, 12.89, 1e-5);
}

TEST(DockRail, ToothHandlers) {
  using Msg = std::string;
  glimra_compositor::View<Msg> tooth;
  // The handlers carry the click message "click", the tooth id 3 and the key 30. The context, drop
  // and glint callbacks are filled in below.
  ToothHandlers<Msg> h{"click", 3, 30, nullptr, nullptr, std::nullopt};
  h.context = glimra_compositor::make_shared_fn<std::optional<Msg>(std::uint64_t, float, float)>(
      [](std::uint64_t id, float x, float y) -> std::optional<Msg> {
        return "menu " + std::to_string(id) + " " + std::to_string(int(x)) + "," + std::to_string(int(y));
      });
  h.drop = glimra_compositor::make_shared_fn<std::optional<Msg>(std::uint64_t, std::uint64_t)>(
      [](std::uint64_t p, std::uint64_t key) -> std::optional<Msg> {
        return "drop " + std::to_string(p) + " on " + std::to_string(key);
      });
  h.glint = std::pair{Radii{8, 0, 0, 8}, 0.45};
  dock_rail_view_core_at(tooth, h);
  const auto& n = tooth.node();
  const auto& r = n.rare_or_default();
  EXPECT_EQ(n.on_click.get<Msg>(), "click");
  // A click at any position yields the same message as a plain click.
  EXPECT_EQ((*r.on_click_at)(7, 9).get<Msg>(), "click");
  // The context callback receives the tooth id and the screen coordinates.
  EXPECT_EQ((*r.on_right_click_screen)(120, 45).get<Msg>(), "menu 3 120,45");
  EXPECT_EQ(r.drag_payload, 30u);
  EXPECT_FALSE((*r.on_drag_at)(false, 5, 5));
  EXPECT_FALSE((*r.on_drag_at)(true, 5, 5));
  // The drop callback gets the dropped payload first and this tooth's key second.
  EXPECT_EQ((*r.on_drop)(12).get<Msg>(), "drop 12 on 30");
  // A glint at time 0.45 is at its peak, so the tooth paints exactly one item.
  EXPECT_EQ(PaintProbe(n.paint, {0, 0, 40, 42}).items.size(), 1u);

  // Without the rail's handlers: no right click, no drop target, no glint; still a drag source.
  glimra_compositor::View<Msg> plain;
  dock_rail_view_core_at(plain, ToothHandlers<Msg>{"c", 1, 1, nullptr, nullptr, std::nullopt});
  const auto& pr = plain.node().rare_or_default();
  EXPECT_FALSE(pr.on_right_click_screen);
  EXPECT_FALSE(pr.on_drop);
  EXPECT_TRUE(pr.on_drag_at);
  EXPECT_FALSE(plain.node().paint);
}

}  // namespace
