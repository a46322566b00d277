/*
 * Tests MapView's zoom and pan state and the camara functions that map MapData onto the recorded
 * canvas rectangle. They cover zoom limits, behaviour before any rectangle is recorded, zooming
 * about a cursor point, focusing a feature, hit testing and unprojection. to_screen builds a
 * FitProjection from the data's bbox and the rectangle and applies the view's zoom and pan, so
 * tests can round-trip positions through unproject.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "terrak_geo_core/camara.hpp"
#include "terrak_geo_core/geom.hpp"

namespace tg = terrak_geo_core;
using tg::MapData;
using tg::MapView;

namespace {

// A 0°–10° box on the equator with one feature of each kind.
MapData sample() {
  // Feature 0 is a point at (2,2) and feature 1 a line along y = 8. Feature 2 is a square from 5
  // to 10 with a hole from 6 to 9, so (7.5,5) lies in the hole. The budget of 1000 covers all 13
  // positions.
  MapData m;
  std::uint64_t budget = 1000;
  auto pt = tg::geom::make_feature(m, "punto");
  tg::geom::push_points(m, {{2, 2}}, budget, pt);
  auto ln = tg::geom::make_feature(m, "linea");
  tg::geom::push_line(m, {{0, 8}, {4, 8}}, budget, ln);
  auto pg = tg::geom::make_feature(m, "poligono");
  tg::geom::push_polygon(m, {{{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}}, {{6, 1}, {9, 1}, {9, 9}, {6, 9}, {6, 1}}},
                         budget, pg);
  return m;
}

std::array<double, 2> to_screen(const MapData& m, const MapView& v, tg::Position p) {
  // Both optionals are dereferenced, so callers must record a rectangle first.
  auto proj = tg::camara::FitProjection::make(*m.bbox(), *v.rect());
  return proj->screen(p, v.zoom, v.pan);
}

}  // namespace

TEST(MapView, ZoomBy) {
  struct Case {
    double factor;
    bool applied;
    double zoom;
  };
  // A factor of zero, a negative factor, NaN or infinity is refused and leaves zoom at 1. Other
  // factors are clamped to the 0.2 to 64 range, e.g. 1000 gives 64 and 0.001 gives 0.2.
  const Case cases[] = {{0, false, 1},    {-2, false, 1},     {NAN, false, 1}, {INFINITY, false, 1},
                        {1000, true, 64}, {0.001, true, 0.2}, {2, true, 2}};
  for (const auto& c : cases) {
    MapView v;
    EXPECT_EQ(v.zoom_by(c.factor), c.applied) << c.factor;
    EXPECT_EQ(v.zoom, c.zoom) << c.factor;
    EXPECT_EQ(v.pan, (std::array<double, 2>{0, 0}));
  }
}

TEST(MapView, BeforeTheFirstPaint) {
  MapData m = sample();
  MapView v;
  // Before record_rect, contains() is false and hit_test and unproject give nullopt. zoom_at still
  // changes zoom but leaves pan at zero.
  EXPECT_FALSE(v.contains(0, 0));
  EXPECT_EQ(tg::camara::hit_test(m, v, 0.5, 0.5), std::nullopt);
  EXPECT_EQ(tg::camara::unproject(m, v, 0.5, 0.5), std::nullopt);
  v.zoom_at(2, 100, 3);
  EXPECT_EQ(v.zoom, 2);
  EXPECT_EQ(v.pan, (std::array<double, 2>{0, 0}));

  v.record_rect({10, 20, 100, 50});
  EXPECT_TRUE(v.contains(10, 20));
  // The far edge counts: the rectangle at (10,20) of size 100 by 50 contains (110,70) but not
  // (110.5,70).
  EXPECT_TRUE(v.contains(110, 70));
  EXPECT_FALSE(v.contains(110.5f, 70));
  tg::Rect empty{0, 0, 0, 10};
  MapView flat;
  flat.record_rect(empty);
  // A zero-width rectangle also makes hit_test return nullopt.
  EXPECT_EQ(tg::camara::hit_test(m, flat, 0.5, 0.5), std::nullopt);
}

TEST(MapView, ZoomAtKeepsTheCursorPoint) {
  MapData m = sample();
  MapView v;
  v.record_rect({0, 0, 200, 100});
  v.zoom_at(3, 100, 50);  // the centre
  EXPECT_EQ(v.pan, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(v.zoom, 3);

  const float cx = 37, cy = 81;
  // The map position under the cursor before zooming must project back onto the cursor afterwards.
  auto before = *tg::camara::unproject(m, v, cx / 200.0, cy / 100.0);
  v.zoom_at(1.7, cx, cy);
  auto after = to_screen(m, v, before);
  EXPECT_NEAR(after[0], cx, 1e-9);
  EXPECT_NEAR(after[1], cy, 1e-9);
  const auto pan = v.pan;
  v.zoom_at(1000, cx, cy);
  v.zoom_at(2, cx, cy);  // already at the limit: nothing moves
  EXPECT_EQ(v.zoom, 64);
  // The 1000 times call moved pan while clamping to 64, so pan differs from the saved value.
  EXPECT_NE(v.pan, pan);
  const auto at_limit = v.pan;
  v.zoom_at(2, cx, cy);
  EXPECT_EQ(v.pan, at_limit);
}

TEST(Camera, FocusOn) {
  MapData m = sample();
  MapView v;
  // With no rectangle, focus_on only records the selection and zoom stays at 1.
  tg::camara::focus_on(m, v, 0);  // no rectangle yet: only the selection
  EXPECT_EQ(v.selected, 0u);
  EXPECT_EQ(v.zoom, 1);

  v.record_rect({0, 0, 128, 128});
  tg::camara::focus_on(m, v, 0);
  // A point is focused at zoom 8 and placed at the centre of the 128-pixel canvas.
  EXPECT_EQ(v.zoom, 8);
  auto s = to_screen(m, v, {2, 2});
  EXPECT_NEAR(s[0], 64, 1e-9);
  EXPECT_NEAR(s[1], 64, 1e-9);

  tg::camara::focus_on(m, v, 2);
  EXPECT_EQ(v.selected, 2u);
  // The polygon's box centre, (7.5,5), is what lands at the canvas centre.
  auto c = to_screen(m, v, {7.5, 5});
  EXPECT_NEAR(c[0], 64, 1e-9);
  EXPECT_NEAR(c[1], 64, 1e-9);
  // The polygon's taller side fills 60 % of the canvas.
  EXPECT_NEAR(to_screen(m, v, {7.5, 0})[1] - to_screen(m, v, {7.5, 10})[1], 0.6 * 128, 1e-9);
}

TEST(Camera, HitTest) {
  MapData m = sample();
  MapView v;
  v.record_rect({0, 0, 128, 128});
  auto at = [&](tg::Position p, double dx, double dy) {
    auto s = to_screen(m, v, p);
    return tg::camara::hit_test(m, v, (s[0] + dx) / 128.0, (s[1] + dy) / 128.0);
  };
  // A point is hit within 10 pixels, with the edge included, so 10.01 misses.
  EXPECT_EQ(at({2, 2}, 0, 10), 0u);
  EXPECT_EQ(at({2, 2}, 0, 10.01), std::nullopt);
  // A line is hit within 7 pixels; 7.01 on the other side misses.
  EXPECT_EQ(at({2, 8}, 0, 7), 1u);
  EXPECT_EQ(at({2, 8}, 0, -7.01), std::nullopt);
  EXPECT_EQ(at({5.5, 5}, 0, 0), 2u);
  EXPECT_EQ(at({7.5, 5}, 0, 0), 2u);  // inside the hole
  EXPECT_EQ(at({-1, -1}, 0, 0), std::nullopt);
}

TEST(Camera, Unproject) {
  MapData m;
  // The data's bbox is 0 to 10 on both axes, and on a 112-pixel square the canvas centre maps back
  // to (5,5).
  m.points = {{0, 0}, {10, 10}};
  m.point_feature = {0, 0};
  m.features.resize(1);
  MapView v;
  v.record_rect({0, 0, 112, 112});
  auto p = tg::camara::unproject(m, v, 0.5, 0.5);
  ASSERT_TRUE(p);
  EXPECT_NEAR((*p)[0], 5, 1e-9);
  EXPECT_NEAR((*p)[1], 5, 1e-9);
  v.zoom = 3;
  v.pan = {12, -7};
  auto q = tg::camara::unproject(m, v, 0.25, 0.8);
  auto back = to_screen(m, v, *q);
  // After zoom 3 and a pan, projecting the unprojected point returns the same fractions: 0.25 of
  // 112 is 28.
  EXPECT_NEAR(back[0], 28, 1e-9);
  EXPECT_NEAR(back[1], 0.8 * 112, 1e-9);
}

TEST(ScreenGeometry, DistanceAndRing) {
  using tg::geom::dist_point_seg;
  // A zero-length segment measures to its point, giving 5 for (3,4). (-3,4) lies beyond the
  // segment's start, so it measures to (0,0) and also gives 5.
  EXPECT_DOUBLE_EQ(dist_point_seg({3, 4}, {0, 0}, {0, 0}), 5);
  EXPECT_DOUBLE_EQ(dist_point_seg({5, 3}, {0, 0}, {10, 0}), 3);
  EXPECT_DOUBLE_EQ(dist_point_seg({-3, 4}, {0, 0}, {10, 0}), 5);
  auto id = [](const tg::Position& p) { return tg::geom::ScreenPoint{p[0], p[1]}; };
  const tg::Ring sq = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  EXPECT_TRUE(tg::geom::point_in_ring_screen(2, 2, sq, id));
  EXPECT_FALSE(tg::geom::point_in_ring_screen(5, 2, sq, id));
  // A two-position ring encloses nothing.
  EXPECT_FALSE(tg::geom::point_in_ring_screen(1, 1, {{0, 0}, {4, 4}}, id));
}
