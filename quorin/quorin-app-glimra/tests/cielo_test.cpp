#include "quorin_app_glimra/chrome/cielo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "chrome_probe.hpp"
#include "glimra_compositor/paint_probe.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "glimra_raster/gpu.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "scene2d/raster.hpp"

namespace cielo_test {

using namespace quorin_app_glimra::chrome::graficas;
using glimra_layout::LayoutRect;

TEST(Sky, DiscFollowsRectanglePanAndZoom) {
  const SkyDisc d = sky_disc(LayoutRect{10, 20, 400, 300}, 2.0, {5.0f, -4.0f}, false);
  EXPECT_DOUBLE_EQ(d.cx, 215);
  EXPECT_DOUBLE_EQ(d.cy, 166);
  EXPECT_DOUBLE_EQ(d.r, 0.42 * 300 * 2);
}

TEST(Sky, ProjectionOfBothHemispheres) {
  const SkyDisc zen{100, 100, 90, false}, nad{100, 100, 90, true};
  struct Case {
    const SkyDisc* disc;
    double alt, az;
    std::optional<std::pair<double, double>> at;
  };
  const Case cases[] = {
      {&zen, 30, 90, std::pair{160.0, 100.0}},   // east to the right, 2R/3 out
      {&nad, -30, 90, std::pair{40.0, 100.0}},   // east to the left below the horizon
      {&zen, -30, 90, std::nullopt},
      {&nad, 30, 90, std::nullopt},
      {&zen, 0, 45, std::nullopt},  // the horizon belongs to neither view
      {&nad, 0, 45, std::nullopt},
      {&zen, 90, 0, std::pair{100.0, 100.0}},
      {&zen, 45, 0, std::pair{100.0, 55.0}},     // north up
      {&nad, -45, 180, std::pair{100.0, 145.0}},  // south down in both
  };
  for (const auto& c : cases) {
    const auto p = project(*c.disc, c.alt, c.az);
    ASSERT_EQ(p.has_value(), c.at.has_value()) << c.alt << " " << c.az << " nadir " << c.disc->nadir;
    if (p) {
      EXPECT_NEAR(p->first, c.at->first, 1e-9);
      EXPECT_NEAR(p->second, c.at->second, 1e-9);
    }
  }
}

TEST(Sky, AtThePoleDeclinationIsAltitude) {
  for (double ra : {0.0, 77.0, 200.0})
    for (double dec : {30.0, 60.0, 80.0, 0.0}) EXPECT_NEAR(horizontal(ra, dec, 123.0, 90.0).first, dec, 1e-9);
  // At latitude 0 a star on the meridian at declination 0 is at the zenith; one hour angle 90° west.
  EXPECT_NEAR(horizontal(50, 0, 50, 0).first, 90, 1e-9);
  const auto [alt, az] = horizontal(50, 0, 140, 0);
  EXPECT_NEAR(alt, 0, 1e-9);
  EXPECT_NEAR(az, 270, 1e-9);
  const auto [alt2, az2] = horizontal(0, 10, 0, 40);  // upper culmination south of the zenith
  EXPECT_NEAR(alt2, 60, 1e-9);
  EXPECT_NEAR(az2, 180, 1e-9);
}

TEST(Sky, PainterStoresItsRectangleAndDrawsBothViews) {
  for (bool nadir : {false, true}) {
    SkyCapture sky;
    sky.cell = std::make_shared<quorin_app_glimra::model::CanvasCell>();
    sky.bodies = {{"sun", 30, 90}, {"saturn", -30, 90}, {"moon", 0, 10}};
    sky.lst_deg = 100;
    sky.lat_deg = -12;
    sky.nadir = nadir;
    sky.color_a = {0.55f, 0.6f, 0.67f, 1};
    const glimra_compositor::PaintProbe probe([&](scene2d::Scene& s) {
      paint_sky(s, glimra_compositor::PaintProbe::typesetter(), LayoutRect{0, 0, 600, 400}, sky);
    });
    EXPECT_GT(probe.items.size(), 500u);
    const auto rect = sky.cell->rect;
    ASSERT_TRUE(rect);
    EXPECT_EQ((std::tuple{rect->x, rect->y, rect->width, rect->height}), (std::tuple{0.0f, 0.0f, 600.0f, 400.0f}));
  }
}

// The largest difference of any channel of any pixel, and how many pixels differ at all.
std::pair<int, std::size_t> difference(const scene2d::RasterTarget& a, const scene2d::RasterTarget& b) {
  EXPECT_EQ(a.pixels.size(), b.pixels.size());
  int most = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    ++n;
    for (int shift = 0; shift < 32; shift += 8)
      most = std::max(most, std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF)));
  }
  return {most, n};
}

// A frame drawn from a kept raster differs from a fresh draw only by the rounding of blending the
// raster as one image: a few channel steps on some edges, never a misplaced map.
void expect_like_fresh(const scene2d::RasterTarget& drawn, const scene2d::RasterTarget& fresh, const char* what) {
  const auto [most, n] = difference(drawn, fresh);
  EXPECT_LE(most, 3) << what;
  EXPECT_LT(n, drawn.pixels.size() / 50) << what;
}

TEST(SkyDrag, AViewDragMovesTheKeptMapAndItsEndDrawsItAnew) {
  quorin_app_glimra::model::Model m;
  m.chart = quorin_app_glimra::engine::sample_chart();
  auto astro = quorin_app_glimra::astroview::compute_astro(m.chart, false);
  ASSERT_TRUE(astro) << astro.error();
  m.astro = std::make_shared<const quorin_app_glimra::astroview::AstroState>(std::move(*astro));
  m.chart_view = quorin_app_glimra::model::ChartView::Cielo;
  const auto frame = [&m] {
    return chrome_probe::Laid(graphic_for(m, m.chart, m.render, 720, m.theme, true), 720, 800).raster(720, 800);
  };
  chrome_probe::Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true), 720, 800);
  const auto* c = l.find([](const glimra_compositor::MountedNode& n) { return n.paint && n.r().on_drag_at; });
  ASSERT_TRUE(c && c->r().on_click_at);
  const auto move_to = [&](float x, float y) {
    const auto msg = (*c->r().on_drag_at)(false, x, y).get<quorin_app_glimra::model::Msg>();
    const auto* pan = msg.get_if<quorin_app_glimra::model::msg::Pan>();
    ASSERT_TRUE(pan);
    m.pan.first += pan->dx, m.pan.second += pan->dy;
  };
  EXPECT_FALSE((*c->r().on_click_at)(300, 300));
  EXPECT_FALSE(m.canvas_cell->dragging) << "a press alone is no drag";
  const std::uint64_t made = sky_map_rasters();
  move_to(330, 310);
  EXPECT_TRUE(m.canvas_cell->dragging);
  (void)frame();
  EXPECT_EQ(sky_map_rasters(), made + 1) << "the drag's first frame keeps a raster";
  move_to(341, 304);
  const auto moved = frame();
  EXPECT_EQ(sky_map_rasters(), made + 1) << "a further movement reuses it";

  EXPECT_FALSE((*c->r().on_drag_at)(true, 341, 304));
  EXPECT_FALSE(m.canvas_cell->dragging);
  const auto ended = frame();
  expect_like_fresh(moved, ended, "moved");
  // The frame after the drag is the one a sky never dragged shows at that pan.
  auto fresh_model = quorin_app_glimra::model::Model{};
  fresh_model.chart = m.chart;
  fresh_model.astro = m.astro;
  fresh_model.chart_view = m.chart_view;
  fresh_model.pan = m.pan;
  const auto fresh =
      chrome_probe::Laid(graphic_for(fresh_model, m.chart, m.render, 720, m.theme, true), 720, 800).raster(720, 800);
  EXPECT_EQ(ended.pixels, fresh.pixels);
  EXPECT_EQ(sky_map_rasters(), made + 1);
}

// During a drag, the kept raster is used only while nothing but the pan has changed and it
// covers the box: any other change, or a pan past its margin, draws it anew.
TEST(SkyDrag, AnythingButTheMovedPanMakesTheRasterAnew) {
  SkyCapture base;
  base.bodies = {{"sun", 30, 90}, {"saturn", 50, 200}, {"moon", 10, 10}};
  base.lst_deg = 100;
  base.lat_deg = -12;
  base.color_a = {0.55f, 0.6f, 0.67f, 1};
  base.color_b = {0.18f, 0.21f, 0.27f, 1};
  base.color_c = {0.84f, 0.87f, 0.91f, 1};
  base.palette = quorin_render::palette::Palette::dark();
  const LayoutRect box{30, 20, 560, 420};
  const auto shot = [](const SkyCapture& sky, const LayoutRect& r) {
    scene2d::Scene s;  // clipped to its box, as the canvas is
    paint_clipped(s, r, [&] { paint_sky(s, glimra_compositor::PaintProbe::typesetter(), r, sky); });
    scene2d::RasterTarget t;
    t.resize(640, 480);
    scene2d::rasterize(s, t, scene2d::Color{14 / 255.0f, 15 / 255.0f, 22 / 255.0f, 1});
    return t;
  };
  struct Case {
    const char* what;
    std::function<void(SkyCapture&, LayoutRect&)> change;
    bool anew;
    double zoom = 1;  // from the drag's start
  };
  const Case cases[] = {
      {"a pan by whole pixels", [](SkyCapture& s, LayoutRect&) { s.pan = {-23, 17}; }, false},
      {"a pan within the margin, zoomed", [](SkyCapture& s, LayoutRect&) { s.pan = {-150, 120}; }, false, 8},
      {"a pan past the margin, zoomed", [](SkyCapture& s, LayoutRect&) { s.pan = {0, 300}; }, true, 8},
      {"zoom", [](SkyCapture& s, LayoutRect&) { s.zoom = 1.25; }, true},
      {"time", [](SkyCapture& s, LayoutRect&) { s.lst_deg = 101; }, true},
      {"latitude", [](SkyCapture& s, LayoutRect&) { s.lat_deg = 40; }, true},
      {"a body", [](SkyCapture& s, LayoutRect&) { s.bodies[1].az_deg = 210; }, true},
      {"zenith to nadir", [](SkyCapture& s, LayoutRect&) { s.nadir = true; }, true},
      {"light theme", [](SkyCapture& s, LayoutRect&) { s.dark = false; }, true},
      {"theme colour", [](SkyCapture& s, LayoutRect&) { s.color_b.g = 0.5f; }, true},
      {"palette", [](SkyCapture& s, LayoutRect&) { s.palette = quorin_render::palette::Palette::print(); }, true},
      {"window size", [](SkyCapture&, LayoutRect& r) { r.width = 500; }, true},
  };
  for (const auto& c : cases) {
    SkyCapture sky = base;
    sky.zoom = c.zoom;
    LayoutRect r = box;
    (void)shot(sky, r);  // not dragging: nothing kept
    sky.dragging = true;
    const std::uint64_t made = sky_map_rasters();
    (void)shot(sky, r);
    ASSERT_EQ(sky_map_rasters(), made + 1) << c.what;
    c.change(sky, r);
    const auto drawn = shot(sky, r);
    EXPECT_EQ(sky_map_rasters(), made + (c.anew ? 2 : 1)) << c.what;
    sky.dragging = false;
    expect_like_fresh(drawn, shot(sky, r), c.what);
  }
}

TEST(Sky, CaptureTakesBodyColoursFromThePrintPaletteAndTheDiscFromTheTheme) {
  quorin_app_glimra::model::Model m;
  m.theme = *glimra_theme::Theme::by_name("Dark");
  m.cfg.print_mode = true;
  m.cfg.theme_dark = true;
  m.sky_nadir = true;
  m.zoom = 2.0f;
  const SkyCapture sky = sky_capture(m, m.theme, 10, 20, {{"sun", 1, 2}});
  EXPECT_EQ(sky.palette.planet("sun"), quorin_render::palette::Palette::print().planet("sun"));
  EXPECT_TRUE(sky.dark);
  EXPECT_TRUE(sky.nadir);
  EXPECT_EQ(sky.zoom, 2.0);
  EXPECT_EQ(sky.cell, m.canvas_cell);
  EXPECT_FALSE(sky.dragging);
  m.canvas_cell->dragging = true;
  EXPECT_TRUE(sky_capture(m, m.theme, 10, 20, {}).dragging);
  // Dark theme colour 10.
  EXPECT_EQ((std::array{std::lround(sky.color_a.r * 255), std::lround(sky.color_a.g * 255),
                        std::lround(sky.color_a.b * 255)}),
            (std::array{140L, 152L, 170L}));
}

// Dots land on the GPU target over what it holds; no list or an empty one records nothing.
TEST(SkyStars, DotsOnlyWithAStarList) {
  auto hal = glimra_hal::Hal::new_inner();
  if (!hal) GTEST_SKIP() << hal.error().display();
  auto& dev = *hal->device;
  constexpr std::uint32_t kW = 200, kH = 200;
  auto target = glimra_hal::create_intermediate(dev, kW, kH).texture;
  const auto view = target.create_view();
  const auto run = [&](const quorin_app_glimra::estrellas_catalogo::StarList& stars, bool nadir,
                       LayoutRect box = LayoutRect{0, 0, 200, 200}, std::pair<float, float> pan = {0.0f, 0.0f}) {
    auto enc = dev.create_command_encoder("sky-stars");
    const glimra_compositor::GpuPaintArgs args{dev, *hal->queue, enc, view, box, kW, kH};
    const bool drew = paint_sky_stars(args, stars, 1.0, pan, nadir);
    hal->queue->submit(enc.finish());
    return std::pair{drew, hal->queue->read_texture_rgba8(target)};
  };
  const auto before = hal->queue->read_texture_rgba8(target);
  using quorin_app_glimra::estrellas_catalogo::VisibleStar;
  EXPECT_FALSE(run(nullptr, false).first);
  const auto empty = std::make_shared<const std::vector<VisibleStar>>();
  const auto [drew_empty, after_empty] = run(empty, false);
  EXPECT_FALSE(drew_empty);
  EXPECT_EQ(after_empty, before);

  // A bright star at the zenith: a dot at the centre. In the nadir view it is hidden.
  const auto zenith = std::make_shared<const std::vector<VisibleStar>>(std::vector<VisibleStar>{{90.0, 0.0, -1.0f}});
  const auto [drew_nadir, after_nadir] = run(zenith, true);
  EXPECT_TRUE(drew_nadir);
  EXPECT_EQ(after_nadir, before);
  const auto [drew, after] = run(zenith, false);
  EXPECT_TRUE(drew);
  const std::size_t centre = (100 * kW + 100) * 4;
  EXPECT_GT(after[centre], 180) << "red at the centre";
  EXPECT_EQ(after[(10 * kW + 10) * 4], before[(10 * kW + 10) * 4]);

  // A sky panned out of its box draws nothing outside the box: the zenith dot would fall at x 70.
  const auto [drew_box, in_box] = run(zenith, false, LayoutRect{100, 0, 100, 200}, {-80.0f, 0.0f});
  EXPECT_TRUE(drew_box);
  const std::size_t left = (100 * kW + 70) * 4;
  EXPECT_EQ(in_box[left], after[left]) << "no dot left of the box";
}

// The dots of a drag come from a layer kept since it began, laid moved by whole pixels: like a
// fresh draw, made anew for anything but the pan and past its margin, and exact once it ends.
TEST(SkyStars, ADragLaysAKeptLayerThatAnyOtherChangeDrawsAnew) {
  auto hal = glimra_hal::Hal::new_inner();
  if (!hal) GTEST_SKIP() << hal.error().display();
  auto& dev = *hal->device;
  constexpr std::uint32_t kW = 320, kH = 240;
  auto target = glimra_hal::create_intermediate(dev, kW, kH).texture;
  const auto view = target.create_view();
  using quorin_app_glimra::estrellas_catalogo::VisibleStar;
  std::vector<VisibleStar> list;
  for (int i = 0; i < 3000; ++i)
    list.push_back({2.0 + (i * 37 % 880) / 10.0, (i * 7919 % 36000) / 100.0, -1.0f + static_cast<float>(i % 11)});
  const auto stars = std::make_shared<const std::vector<VisibleStar>>(list);
  struct Frame {
    LayoutRect box{20, 10, 280, 220};
    double zoom = 1;
    std::pair<float, float> pan{0.0f, 0.0f};
    bool nadir = false;
    quorin_app_glimra::estrellas_catalogo::StarList stars;
  };
  const auto run = [&](const Frame& f, bool dragging) {
    auto enc = dev.create_command_encoder("sky-stars");
    glimra_raster::gpu::GpuBatch(glimra_raster::gpu::GpuPipelines::shared(dev))
        .flush(dev, *hal->queue, enc, view, kW, kH, glimra_raster::gpu::TargetLoad::clear({0.05, 0.06, 0.09, 1}));
    const glimra_compositor::GpuPaintArgs args{dev, *hal->queue, enc, view, f.box, kW, kH};
    EXPECT_TRUE(paint_sky_stars(args, f.stars, f.zoom, f.pan, f.nadir, dragging));
    hal->queue->submit(enc.finish());
    return hal->queue->read_texture_rgba8(target);
  };
  const auto expect_like = [](const std::vector<std::uint8_t>& drawn, const std::vector<std::uint8_t>& fresh,
                              const char* what) {
    ASSERT_EQ(drawn.size(), fresh.size());
    int most = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) most = std::max(most, std::abs(drawn[i] - fresh[i]));
    EXPECT_LE(most, 3) << what;
  };
  struct Case {
    const char* what;
    std::function<void(Frame&)> change;
    bool anew;
    double zoom = 1;  // from the drag's start
  };
  const Case cases[] = {
      {"a pan by whole pixels", [](Frame& f) { f.pan = {31, -12}; }, false},
      {"a pan within the margin, zoomed", [](Frame& f) { f.pan = {-150, 120}; }, false, 8},
      {"a pan past the margin, zoomed", [](Frame& f) { f.pan = {0, 300}; }, true, 8},
      {"zoom", [](Frame& f) { f.zoom = 1.5; }, true},
      {"zenith to nadir", [](Frame& f) { f.nadir = true; }, true},
      {"a new star list", [&](Frame& f) { f.stars = std::make_shared<const std::vector<VisibleStar>>(list); }, true},
      {"window size", [](Frame& f) { f.box.width = 250; }, true},
  };
  for (const auto& c : cases) {
    Frame f{.zoom = c.zoom, .stars = stars};
    (void)run(f, false);  // not dragging: nothing kept
    const std::uint64_t made = sky_star_layers();
    (void)run(f, true);
    ASSERT_EQ(sky_star_layers(), made + 1) << c.what;
    c.change(f);
    const auto dragged = run(f, true);
    EXPECT_EQ(sky_star_layers(), made + (c.anew ? 2 : 1)) << c.what;
    const auto ended = run(f, false);
    expect_like(dragged, ended, c.what);
    Frame never = f;  // the same frame without any drag before it
    EXPECT_EQ(ended, run(never, false)) << c.what;
    EXPECT_NE(dragged, run(Frame{.stars = stars}, false)) << c.what << ": the dots moved";
  }
  // A frame laid from the layer is not the same work as a fresh draw of the same dots.
  EXPECT_NE(sky_stars_key(stars, 1, {3, 4}, false, true), sky_stars_key(stars, 1, {3, 4}, false, false));
}

}  // namespace cielo_test
