#include "quorin_app_glimra/chrome/cielo.hpp"

#include <gtest/gtest.h>

#include "glimra_compositor/paint_probe.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"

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

}  // namespace cielo_test
