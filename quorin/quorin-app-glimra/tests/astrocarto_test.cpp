/*
 * Checks the astrocartography map helpers against worked numbers: the transform that fits and
 * centres the map, the minor graticule chosen by zoom, the MC, IC, rising and setting lines of one
 * body, sidereal time and longitude wrapping, and the drag-to-pan message. Map units run 320 wide
 * and 160 high, and every expected figure below is derived from that size. The painter test builds
 * a Capture from the computed sample chart, paints it through a PaintProbe and counts the recorded
 * strokes by colour and dash. It then rasterises three zooms into PNG files in the test temp
 * folder.
 */
#include "quorin_app_glimra/chrome/astrocarto.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glimra_compositor/paint_probe.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_astrocartography/astrocartography.hpp"
#include "scene2d/raster.hpp"

namespace astrocarto_test {

using namespace quorin_app_glimra::astrocarto;
using glimra_layout::LayoutRect;
using quorin_astrocartography::project_lon_lat;

// At zoom 1 in a 640 × 400 node, g = min(640/320, 400/160) = 2, so the map is 640 × 320 and the 80
// spare pixels split 40 above and 40 below; the node's corner and the pan are then added to tx and
// ty.
TEST(AstrocartoMap, TransformFitsCentresAndClampsTheZoom) {
  struct Case {
    LayoutRect rect;
    double zoom, pan_x, pan_y;
    double g, tx, ty;
  };
  // Zoom 2 gives g = 4 and a 1280 × 640 map centred on (320, 200), so tx = 320 − 640 = −320 and ty
  // = 200 − 320 = −120; zooms 0.05 and 0.1 give the same result, so the zoom is clamped at 0.1: g
  // = 0.2, a 64 × 32 map, tx = (640 − 64)/2 = 288 and ty = (400 − 32)/2 = 184.
  const Case cases[] = {
      {{0, 0, 640, 400}, 1, 0, 0, 2, 0, 40},        // 640 × 320, 40 px above and below
      {{10, 20, 640, 400}, 1, 5, -3, 2, 15, 57},   // the node's corner and the pan add
      {{0, 0, 640, 400}, 2, 0, 0, 4, -320, -120},  // about the node's centre
      {{0, 0, 640, 400}, 0.05, 0, 0, 0.2, 288, 184}, {{0, 0, 640, 400}, 0.1, 0, 0, 0.2, 288, 184},
  };
  for (const auto& c : cases) {
    const auto t = map_transform(c.rect, c.zoom, c.pan_x, c.pan_y);
    EXPECT_NEAR(t.g, c.g, 1e-9) << c.zoom;
    EXPECT_NEAR(t.tx, c.tx, 1e-9) << c.zoom;
    EXPECT_NEAR(t.ty, c.ty, 1e-9) << c.zoom;
  }
}

// Below zoom 2.5 there is no minor grid; from 2.5 the step is 10°, from 5 it is 5°, and any value
// that is a multiple of 30° is left out of both lists.
TEST(AstrocartoMap, MinorGraticuleByZoom) {
  EXPECT_TRUE(minor_graticule(2.4).parallels.empty());
  EXPECT_TRUE(minor_graticule(2.4).meridians.empty());
  for (const auto& [zoom, step] :
       {std::pair{2.5, 10.0}, std::pair{4.9, 10.0}, std::pair{5.0, 5.0}, std::pair{8.0, 5.0}}) {
    const auto g = minor_graticule(zoom);
    ASSERT_FALSE(g.parallels.empty());
    EXPECT_EQ(g.parallels.front(), -85.0);
    EXPECT_EQ(g.parallels.back(), 85.0);
    EXPECT_EQ(g.meridians.front(), -180.0 + step);  // −180 is a multiple of 30
    EXPECT_EQ(g.meridians.back(), 180.0 - step);
    for (const auto& [list, start] : {std::pair{&g.parallels, -85.0}, std::pair{&g.meridians, -180.0}})
      for (double v : *list) {
        EXPECT_NE(std::fmod(std::fabs(v), 30.0), 0.0) << v;
        EXPECT_EQ(std::fmod(v - start, step), 0.0) << v;
      }
  }
  // Step 5 over −180..180 gives 73 values, less the 13 multiples of 30 leaves 60; step 10 gives 37
  // − 13 = 24.
  EXPECT_EQ(minor_graticule(5).meridians.size(), 60u);    // 73 values less the 13 multiples of 30
  EXPECT_EQ(minor_graticule(2.5).meridians.size(), 24u);
}

// body_lines takes right ascension, declination and GMST in degrees; the MC longitude is α − GMST,
// so α = GMST puts the MC at x = 160 and the IC at x = 320.
TEST(AstrocartoMap, MeridianLinesAndCurves) {
  // α = GMST: MC on the prime meridian, IC on 180°.
  const auto at_gmst = body_lines(123.0, 10.0, 123.0);
  EXPECT_NEAR(project_lon_lat(at_gmst.mc_lon, 0).first, 160.0f, 1e-4f);
  EXPECT_NEAR(project_lon_lat(at_gmst.ic_lon, 0).first, 320.0f, 1e-4f);

  // δ = 0: the curves are the meridians 90° west and east of the MC, at every sampled latitude.
  const auto eq = body_lines(40.0, 0.0, 10.0);  // MC at 30°
  ASSERT_EQ(eq.asc.size(), 1u);
  ASSERT_EQ(eq.desc.size(), 1u);
  // With δ = 0 every one of the 57 sampled latitudes lands on the same meridian, so each curve is
  // a single vertical piece.
  EXPECT_EQ(eq.asc[0].size(), 57u);
  for (const auto& [x, y] : eq.asc[0]) EXPECT_NEAR(x, project_lon_lat(-60, 0).first, 1e-4f);
  for (const auto& [x, y] : eq.desc[0]) EXPECT_NEAR(x, project_lon_lat(120, 0).first, 1e-4f);

  // δ = 23.44°: no points beyond about ±66.56°.
  const auto tropic = body_lines(90.0, 23.44, 0.0);
  ASSERT_EQ(tropic.asc.size(), 1u);
  // The curve stops before 90° − 23.44° = 66.56°; the first sample kept lies at latitude −64 and
  // the last at 65.
  EXPECT_NEAR(tropic.asc[0].front().second, project_lon_lat(0, -64).second, 1e-4f);
  EXPECT_NEAR(tropic.asc[0].back().second, project_lon_lat(0, 65).second, 1e-4f);

  // Near a pole: MC and IC only.
  const auto polar = body_lines(10.0, 89.95, 0.0);
  EXPECT_TRUE(polar.asc.empty());
  EXPECT_TRUE(polar.desc.empty());
}

// A curve that crosses ±180° is split there instead of crossing the whole map.
TEST(AstrocartoMap, CurvesBreakAtTheSeam) {
  const auto lines = body_lines(100.0, 20.0, 0.0);  // the setting curve passes 180°
  ASSERT_GE(lines.desc.size(), 2u);
  std::size_t points = 0;
  for (const auto* curve : {&lines.asc, &lines.desc})
    for (const auto& piece : *curve)
      for (std::size_t i = 1; i < piece.size(); ++i) {
        // Each step inside one piece stays under 160 units, half the map width; a segment drawn
        // across the seam would jump by almost the full 320.
        EXPECT_LT(std::fabs(piece[i].first - piece[i - 1].first), 160.0f);
        ++points;
      }
  // More than 40 segments in all, so the split pieces still carry most of the curve.
  EXPECT_GT(points, 40u);
}

TEST(AstrocartoMap, SiderealTimeAndDrag) {
  quorin_model::StoredBirthData b;
  b.year = 2000;
  b.month = 1;  // counted as month 13 of 1999
  b.day = 1;
  b.hour = 12;
  // 2000-01-01 12:00 UTC is the J2000.0 epoch, whose GMST is 280.46061837°.
  EXPECT_NEAR(gmst_deg(b), 280.46061837, 1e-6);
  b.hour = 13;
  // 13:00 local time at UTC+60 minutes is the same instant, so the offset is taken off before the
  // sidereal time is computed.
  b.tz_offset_minutes = 60;
  EXPECT_NEAR(gmst_deg(b), 280.46061837, 1e-6);
  b.month = 2;
  b.day = 0;  // Jan 31 as day 0 of February: the same count
  b.hour = 12;
  b.tz_offset_minutes = 0;
  quorin_model::StoredBirthData jan31 = b;
  jan31.month = 1;
  jan31.day = 31;
  EXPECT_NEAR(gmst_deg(b), gmst_deg(jan31), 1e-6);
  EXPECT_GE(gmst_deg(b), 0.0);
  EXPECT_LT(gmst_deg(b), 360.0);
  // norm_lon wraps into (−180, 180]: −180 becomes 180, 190 becomes −170, −190 becomes 170 and 720
  // becomes 0.
  const std::pair<double, double> norms[] = {{180, 180}, {-180, 180}, {190, -170}, {-190, 170}, {720, 0}};
  for (const auto& [in, out] : norms) EXPECT_EQ(norm_lon(in), out) << in;

  // A drag still in progress (false) with a 5, −3 move yields a Pan message numbered 7; a finished
  // drag (true) yields nothing.
  const auto msg = drag_message(false, 5, -3);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->number(), 7);
  EXPECT_EQ(msg->get_if<quorin_app_glimra::model::msg::Pan>()->dx, 5.0f);
  EXPECT_EQ(msg->get_if<quorin_app_glimra::model::msg::Pan>()->dy, -3.0f);
  EXPECT_FALSE(drag_message(true, 5, -3));
}

TEST(AstrocartoMap, PainterDrawsBodiesInTheirColoursAndStoresItsRectangle) {
  const auto chart = quorin_app_glimra::engine::sample_chart();
  const auto render = quorin_app_glimra::engine::compute(chart, {}, 1, false, 0, false).model;
  const auto theme = *glimra_theme::Theme::by_name("Dark");
  auto cell = std::make_shared<quorin_app_glimra::model::CanvasCell>();
  // The capture is taken at zoom 1 with no pan, and it holds the shared cell into which paint_map
  // writes the rectangle it painted.
  const Capture cap = capture(chart, render, theme, 1.0f, 0, 0, cell);
  ASSERT_FALSE(cap.natal.empty());
  const glimra_compositor::PaintProbe probe([&](scene2d::Scene& s) {
    paint_map(s, glimra_compositor::PaintProbe::typesetter(), LayoutRect{0, 0, 640, 400}, cap);
  });
  ASSERT_TRUE(cell->rect);
  EXPECT_EQ(cell->rect->width, 640.0f);
  const auto sun = color_de_cuerpo("sun");
  std::size_t sun_strokes = 0, dashed = 0;
  for (const auto& it : probe.items) {
    if (!it.is_stroke) continue;
    // Only red and green are compared with the Sun's colour.
    if (std::fabs(it.brush.color.r - sun.r) < 1e-3f && std::fabs(it.brush.color.g - sun.g) < 1e-3f) ++sun_strokes;
    dashed += !it.dashes.empty();
  }
  EXPECT_GE(sun_strokes, 3u);  // MC, IC, and at least one curve
  // There is at least one dashed stroke for each natal body in the capture.
  EXPECT_GE(dashed, cap.natal.size());
  EXPECT_EQ(color_de_cuerpo("chiron").r, 140 / 255.0f);

  // Pictures to look at: zoom 1, 2.5 and 5.
  for (const auto& [zoom, name] : {std::pair{1.0f, "1"}, std::pair{2.5f, "2.5"}, std::pair{5.0f, "5"}}) {
    // The same cell is reused, so each picture overwrites the rectangle stored by the previous
    // paint.
    const Capture c = capture(chart, render, theme, zoom, 0, 0, cell);
    const glimra_compositor::PaintProbe pic([&](scene2d::Scene& s) {
      paint_map(s, glimra_compositor::PaintProbe::typesetter(), LayoutRect{0, 0, 960, 520}, c);
    });
    scene2d::RasterTarget out;
    out.resize(960, 520);
    scene2d::rasterize(pic.scene, out, scene2d::Color{0.1f, 0.11f, 0.15f, 1});
    EXPECT_TRUE(scene2d::write_png(out, ::testing::TempDir() + "quorin-astrocarto-" + name + ".png").has_value());
  }
}

}  // namespace astrocarto_test
