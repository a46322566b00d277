#include "quorin_app_glimra/chrome/sphere_gpu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <queue>

#include "glimra_compositor/paint_probe.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "quorin_app_glimra/chrome/sphere_view.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_core/constants.hpp"
#include "scene2d/raster.hpp"

namespace sphere_gpu_test {

using namespace quorin_app_glimra;
using namespace quorin_app_glimra::sphere_gpu;
using glimra_layout::LayoutRect;
using quorin_render::palette::Palette;

quorin_render::RenderModel sample_render() {
  return engine::compute(engine::sample_chart(), {}, 1, false, 0, false).model;
}

void expect_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A zenith on the north ecliptic pole leaves no east direction: x becomes the screen's right, so
// the view looks down the pole with longitude 90° at the bottom.
TEST(SphereOrient, ZenithOnTheEclipticPoleFallsBackToX) {
  quorin_render::RenderModel r;
  r.latitude = 66.56f;
  r.mc = 270.0f;  // right ascension 270°
  const auto cam = sphere_camera(north_orient(r), 1.0f);
  expect_near(cam.eye, {0, 1, 0}, 1e-3f);
  expect_near(cam.up, {0, 0, -1}, 1e-3f);
}

TEST(SphereOrient, NorthUpPutsTheZenithInTheMiddleAndThePoleAbove) {
  const auto r = sample_render();
  const auto q = north_orient(r);
  const LayoutRect canvas{10, 20, 400, 300};
  constexpr float kDeg = static_cast<float>(quorin_core::DEG_TO_RAD);
  const Vec3 zen = eq_to_gpu(std::atan2(std::sin(r.mc * kDeg) * 0.9174821f, std::cos(r.mc * kDeg)) / kDeg, r.latitude,
                             ecliptic_rotation());
  const auto mid = project_label(zen, canvas, q, 3.0f);
  ASSERT_TRUE(mid);
  EXPECT_NEAR(mid->first, 210.0f, 0.05f);
  EXPECT_NEAR(mid->second, 170.0f, 0.05f);
  const auto pole = project_label(zen + Vec3{0, 0.2f, 0}, canvas, q, 3.0f);  // a little towards the pole
  ASSERT_TRUE(pole);
  EXPECT_NEAR(pole->first, 210.0f, 0.05f);
  EXPECT_LT(pole->second, 170.0f);
}

TEST(SphereLabels, RimCanvasSizeAndFarSide) {
  const model::Quat q{};  // eye on +z
  const LayoutRect canvas{0, 0, 300, 200};
  struct Case {
    Vec3 p;
    LayoutRect rect;
    bool shown;
  };
  auto behind = [](float dot) { return Vec3{std::sqrt(1 - dot * dot), 0, dot}; };
  const Case cases[] = {
      {{0, 0, 1}, canvas, true},       {behind(-0.049f), canvas, true},  // on the rim
      {behind(-0.06f), canvas, false}, {{0, 0, 1}, {0, 0, 0.5f, 200}, false}, {{0, 0, 1}, {0, 0, 300, 0.9f}, false},
      {{0, 0, 1}, {0, 0, 1, 1}, true}, {{30, 0, 0.5f}, canvas, false},  // far outside the view
  };
  for (const auto& c : cases)
    EXPECT_EQ(project_label(c.p, c.rect, q, 3.0f).has_value(), c.shown) << c.p.x << " " << c.p.z << " " << c.rect.width;
  const auto centre = project_label({0, 0, 1}, canvas, q, 3.0f);
  EXPECT_NEAR(centre->first, 150.0f, 1e-3f);
  EXPECT_NEAR(centre->second, 100.0f, 1e-3f);
}

// Brightness floors: water has none, land 0.55, ice 0.45 on water; without a sun 0.7 everywhere.
TEST(SphereEarth, ColoursByLatitudeLandAndSun) {
  const Mat4 E = ecliptic_rotation();
  auto at = [&](float lat, float lon) { return eq_to_gpu(lon, lat, E); };  // θ = 0, chart longitude 0
  struct Case {
    float lat, lon;
    bool sun;  // straight behind the vertex
    float h;
    Vec3 base;
  };
  const Vec3 water{0.04f, 0.15f, 0.33f}, ice{0.88f, 0.92f, 0.97f};
  const float c = 0.12f * (1 - 5.0f / 60);
  const Vec3 africa{0.22f + c, 0.46f - 0.4f * c, 0.2f};
  const Case cases[] = {
      {0, -30, true, 0.16f, water},  // Atlantic, facing away from the Sun
      {5, 20, true, 0.55f, africa}, {80, -30, true, 0.45f, ice}, {-80, 100, true, 0.45f, ice},
      {0, -30, false, 0.7f, water}, {80, -30, false, 0.7f, ice},
  };
  for (const auto& k : cases) {
    const Vec3 p = at(k.lat, k.lon);
    const Vec3 got = earth_colour(p, k.sun ? std::optional(-p) : std::nullopt, 0, 0);
    expect_near(got, {k.base.x * k.h, k.base.y * k.h + 0.01f, k.base.z * k.h + 0.03f}, 2e-3f);
  }
  // The land test on the outlines.
  EXPECT_TRUE(is_land(5, 20));      // Africa
  EXPECT_TRUE(is_land(50, 90));     // Asia
  EXPECT_TRUE(is_land(-25, 135));   // Australia
  EXPECT_FALSE(is_land(0, -30));    // Atlantic
  EXPECT_FALSE(is_land(-40, 170));  // Tasman Sea
}

TEST(SphereGeometry, SampleChartScene) {
  const auto r = sample_render();
  const auto g = sphere_geometry(r, Palette::dark());
  EXPECT_EQ(g.mesh_vertices.size(), 2701u);
  EXPECT_EQ(g.lines.size() % 2, 0u);
  EXPECT_EQ(g.mesh_indices, glimra_3d::mesh::uv_sphere(36, 72).indices);
  // The sun lights one side: the Earth is not evenly shaded.
  const auto [lo, hi] = std::minmax_element(g.mesh_vertices.begin(), g.mesh_vertices.end(),
                                            [](const auto& a, const auto& b) { return a.colour.z < b.colour.z; });
  EXPECT_LT(lo->colour.z, hi->colour.z - 0.1f);
  const auto labels = sphere_labels(r, Palette::dark());
  ASSERT_GT(labels.size(), 16u);
  EXPECT_EQ(std::get<SignKey>(labels[0].text).key, "aries");
  EXPECT_EQ(std::get<PlainText>(labels[12].text).text, "Asc");
  EXPECT_EQ(std::get<PlainText>(labels[15].text).text, "IC");
  EXPECT_TRUE(std::holds_alternative<BodyKey>(labels[16].text));
  for (const auto& l : labels) EXPECT_NEAR(l.position.y, 0.0f, 1e-6f);
  // Dark palette: the ecliptic in the ornament colour, the equator in colour 11.
  const auto has_line_rgb = [&](int r8, int g8, int b8) {
    return std::any_of(g.lines.begin(), g.lines.end(), [&](const auto& v) {
      return std::lround(v.colour.x * 255) == r8 && std::lround(v.colour.y * 255) == g8 &&
             std::lround(v.colour.z * 255) == b8;
    });
  };
  EXPECT_TRUE(has_line_rgb(209, 202, 189));
  EXPECT_TRUE(has_line_rgb(95, 190, 221));
}

TEST(SphereGeometry, WithoutNatalLayerNoBodiesAndAnEvenEarth) {
  auto r = sample_render();
  const auto full = sphere_geometry(r, Palette::dark());
  std::size_t natal = 0;
  for (const auto& l : r.layers)
    if (l.name == "natal" && l.kind == quorin_render::LayerKind::Bodies) natal += l.glyphs.size();
  ASSERT_GT(natal, 0u);
  std::erase_if(r.layers, [](const auto& l) { return l.name == "natal"; });
  const auto g = sphere_geometry(r, Palette::dark());
  EXPECT_EQ(g.billboards.size() + natal, full.billboards.size());
  EXPECT_EQ(g.glows.size() + natal, full.glows.size());
  EXPECT_EQ(sphere_labels(r, Palette::dark()).size(), 16u);
  for (const auto& v : g.mesh_vertices) {
    const float h = v.colour.x / 0.04f;  // water at 0.7
    if (std::fabs(h - 0.7f) < 1e-4f) {
      EXPECT_NEAR(v.colour.y, 0.15f * 0.7f + 0.01f, 1e-5f);
    }
  }
}

TEST(SphereGeometry, FigurePolylines) {
  using quorin_render::sky_data::SkyVertex;
  const SkyVertex one[] = {{10, 20}};
  const SkyVertex two[] = {{10, 20}, {15, 25}};
  for (bool dark : {true, false}) {
    SphereGeom g;
    push_figure_polyline(g, one, dark);
    EXPECT_TRUE(g.lines.empty());
    ASSERT_EQ(g.glows.size(), 1u);
    ASSERT_EQ(g.billboards.size(), 1u);
    EXPECT_EQ(g.glows[0].tint, dark ? (Vec4{1, 1, 1, 0.6f}) : (Vec4{0.22f, 0.28f, 0.42f, 0.6f}));
    EXPECT_EQ(g.billboards[0].size, (std::array{0.008f, 0.008f}));
    SphereGeom h;
    push_figure_polyline(h, two, dark);
    ASSERT_EQ(h.lines.size(), 4u);  // once at radius 1, once at 1.002
    EXPECT_NEAR(glimra_3d::length(h.lines[2].position), 1.002f, 1e-5f);
    EXPECT_EQ(h.glows.size(), 2u);
  }
}

TEST(SphereTextures, AtlasesAndBackdrop) {
  const auto bb = billboard_atlas();
  ASSERT_EQ(bb.size(), 48u * 48 * 4);
  auto px = [](const std::vector<std::uint8_t>& v, std::size_t w, std::size_t x, std::size_t y) {
    const std::size_t i = (y * w + x) * 4;
    return std::array<int, 4>{v[i], v[i + 1], v[i + 2], v[i + 3]};
  };
  EXPECT_EQ(px(bb, 48, 23, 23), (std::array{255, 255, 255, 255}));
  EXPECT_EQ(px(bb, 48, 0, 0)[3], 0);
  const auto glow = glow_atlas();
  EXPECT_EQ(px(glow, 64, 31, 31)[3], 254);
  EXPECT_EQ(px(glow, 64, 0, 0)[3], 0);
  const auto sky = backdrop_texture();
  ASSERT_EQ(sky.size(), 2048u * 512 * 4);
  EXPECT_EQ(px(sky, 2048, 0, 0), (std::array{4, 5, 13, 255}));
  EXPECT_EQ(sky, backdrop_texture());
  std::size_t lit = 0;
  for (std::size_t i = 0; i < sky.size(); i += 4) lit += sky[i] != 4;
  EXPECT_GT(lit, 6500u * 3);  // stars and their neighbours
  EXPECT_LT(lit, 6500u * 5 + 1);
}

// A star stamped as the backdrop stamps it (its texel and, at 0.45, the four next to it), spread
// by round_stars: at every elevation it reaches as far sideways, in angle, as it does up and down.
TEST(SphereTextures, RoundStarsAreAsWideAsTheyAreHigh) {
  constexpr std::size_t kW = 2048, kH = 512;
  constexpr double kColumn = 360.0 / kW, kRow = 180.0 / kH;
  for (const std::size_t row : {256u, 200u, 128u, 90u, 40u}) {
    std::vector<std::uint8_t> sky(kW * kH * 4);
    for (std::size_t i = 0; i < sky.size(); i += 4) sky[i] = 4, sky[i + 1] = 5, sky[i + 2] = 13, sky[i + 3] = 255;
    const auto stamp = [&](std::size_t c, std::size_t r, std::uint8_t v) {
      std::uint8_t* p = &sky[(r * kW + c) * 4];
      p[0] = p[1] = p[2] = v;
    };
    stamp(1000, row, 200);
    for (auto [c, r] : {std::pair{999u, row}, {1001u, row}, {1000u, row - 1}, {1000u, row + 1}}) stamp(c, r, 90);
    const auto out = round_stars(sky);
    ASSERT_EQ(out.size(), sky.size());
    // How far the star's 0.45 level reaches from its centre: up and down to the far edge of the
    // next row (1.5 rows), sideways to the far edge of the last column at that level.
    std::size_t cols = 0;
    while (out[(row * kW + 1000 + cols + 1) * 4] >= 90) ++cols;
    std::size_t left = 0;
    while (out[(row * kW + 1000 - left - 1) * 4] >= 90) ++left;
    EXPECT_EQ(left, cols) << "row " << row;
    const double el = (90.0 - (double(row) + 0.5) * kRow) * std::numbers::pi / 180.0;
    const double column = kColumn * std::cos(el);
    EXPECT_NEAR((double(cols) + 0.5) * column, 1.5 * kRow, column) << "row " << row;
    EXPECT_EQ(out[(row * kW + 1000) * 4], 200);
    EXPECT_EQ(out[((row - 3) * kW + 1000) * 4], 4) << "rows further off stay dark";
    EXPECT_EQ(out[(row * kW + 1500) * 4], 4) << "the rest of the row stays dark";
  }
}

// The GPU paint on a headless device, probed by reading the target back.
class SphereGpuPaint : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kW = 160, kH = 120;
  void SetUp() override {
    auto h = glimra_hal::Hal::new_inner();
    if (!h) GTEST_SKIP() << h.error().display();
    hal.emplace(std::move(*h));
  }
  // One frame into a fresh grey target; its pixels.
  std::vector<std::uint8_t> frame(glimra_hal::Hal& h, SphereSlot& s, LayoutRect canvas, std::uint32_t width = kW) {
    auto target = glimra_hal::create_intermediate(*h.device, kW, kH).texture;
    std::vector<std::uint8_t> grey(std::size_t{kW} * kH * 4, 60);
    h.queue->write_texture({target}, std::as_bytes(std::span(grey)), {}, {kW, kH, 1});
    auto enc = h.device->create_command_encoder("sphere");
    paint(s, *h.device, *h.queue, enc, target.create_view(), width, kH, canvas, geom, q, 3.0f);
    h.queue->submit(enc.finish());
    return h.queue->read_texture_rgba8(target);
  }
  static std::array<int, 4> at(const std::vector<std::uint8_t>& px, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kW + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  std::optional<glimra_hal::Hal> hal;
  SphereGeom geom = sphere_geometry(sample_render(), Palette::dark());
  model::Quat q = north_orient(sample_render());
};

TEST_F(SphereGpuPaint, FirstFrameCreatesAndDrawsLaterFramesUploadNoTexture) {
  auto s = slot();
  const LayoutRect canvas{20, 10, 120, 100};
  hal->device->push_error_scope(gpu::ErrorFilter::Validation);
  const auto px = frame(*hal, *s, canvas);
  const auto error = hal->device->pop_error_scope();
  EXPECT_FALSE(error.has_value()) << error->display();
  ASSERT_TRUE(s->gpu);
  EXPECT_EQ(s->gpu->device_id, hal->device->id());
  EXPECT_EQ(at(px, 2, 2), (std::array{60, 60, 60, 60})) << "outside the canvas the target is kept";
  const auto centre = at(px, 80, 60);
  EXPECT_NE(centre, (std::array{60, 60, 60, 60}));
  EXPECT_EQ(centre[3], 255);
  const auto corner = at(px, 22, 12);  // the dark sky
  EXPECT_LT(corner[0] + corner[1] + corner[2], 120);
  frame(*hal, *s, canvas);
  EXPECT_EQ(s->gpu->texture_uploads, 3u);
  EXPECT_FALSE(s->poisoned);
}

TEST_F(SphereGpuPaint, CollapsedCanvasCreatesButDrawsNothing) {
  const std::vector<std::uint8_t> grey(std::size_t{kW} * kH * 4, 60);
  for (const auto& [canvas, width] :
       {std::pair{LayoutRect{0, 0, 0, 100}, kW}, std::pair{LayoutRect{0, 0, 100, 100}, 0u}}) {
    auto s = slot();
    EXPECT_EQ(frame(*hal, *s, canvas, width), grey);
    EXPECT_TRUE(s->gpu);
  }
  auto poisoned = slot();
  poisoned->poisoned = true;
  EXPECT_EQ(frame(*hal, *poisoned, {0, 0, 100, 100}), grey);
  EXPECT_FALSE(poisoned->gpu);
}

// The backdrop's stars on the screen, as the window draws them: round at the horizon and high
// above it, in a wide and in a tall canvas. Each star is measured where it stands out from the
// sky around it, apart from the figures, bodies and glows (an empty scene but the Earth).
TEST_F(SphereGpuPaint, BackdropStarsAreRoundAtEveryWindowShapeAndElevation) {
  const SphereGeom empty;
  struct View {
    std::uint32_t w, h;
    float pitch;  // radians the camera looks above (or below) the horizon
  };
  for (const View v : {View{640, 400, 0.0f}, View{360, 640, 0.0f}, View{640, 400, 0.95f}, View{360, 640, -0.95f}}) {
    auto s = slot();
    auto target = glimra_hal::create_intermediate(*hal->device, v.w, v.h).texture;
    auto enc = hal->device->create_command_encoder("stars");
    const model::Quat q{std::sin(v.pitch / 2), 0, 0, std::cos(v.pitch / 2)};
    paint(*s, *hal->device, *hal->queue, enc, target.create_view(), v.w, v.h,
          {0, 0, static_cast<float>(v.w), static_cast<float>(v.h)}, empty, q, 9.0f);
    hal->queue->submit(enc.finish());
    const auto px = hal->queue->read_texture_rgba8(target);
    const auto lum = [&](std::uint32_t x, std::uint32_t y) {
      const std::size_t i = (std::size_t{y} * v.w + x) * 4;
      return px[i] + px[i + 1] + px[i + 2];
    };
    // Stars: connected pixels well above the sky, kept when alone and away from the edges and the
    // middle (where the Earth is); their extent across and down.
    std::vector<bool> seen(std::size_t{v.w} * v.h);
    std::vector<double> ratios;
    for (std::uint32_t y = 0; y < v.h; ++y)
      for (std::uint32_t x = 0; x < v.w; ++x) {
        if (seen[y * v.w + x] || lum(x, y) < 150) continue;
        std::uint32_t x0 = x, x1 = x, y0 = y, y1 = y, n = 0;
        std::queue<std::pair<std::uint32_t, std::uint32_t>> todo;
        todo.push({x, y});
        seen[y * v.w + x] = true;
        while (!todo.empty()) {
          const auto [cx, cy] = todo.front();
          todo.pop();
          ++n;
          x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const auto nx = static_cast<std::uint32_t>(static_cast<int>(cx) + dx);
            const auto ny = static_cast<std::uint32_t>(static_cast<int>(cy) + dy);
            if (nx >= v.w || ny >= v.h || seen[ny * v.w + nx] || lum(nx, ny) < 150) continue;
            seen[ny * v.w + nx] = true;
            todo.push({nx, ny});
          }
        }
        const bool edge = x0 < 3 || y0 < 3 || x1 + 3 >= v.w || y1 + 3 >= v.h;
        const bool middle =
            std::abs(int(x0 + x1) / 2 - int(v.w / 2)) < 60 && std::abs(int(y0 + y1) / 2 - int(v.h / 2)) < 60;
        if (edge || middle || n < 6 || n > 400) continue;
        ratios.push_back(double(x1 - x0 + 1) / double(y1 - y0 + 1));
      }
    ASSERT_GE(ratios.size(), 10u) << v.w << "x" << v.h << " pitch " << v.pitch;
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    EXPECT_GT(median, 0.75) << v.w << "x" << v.h << " pitch " << v.pitch;
    EXPECT_LT(median, 1.34) << v.w << "x" << v.h << " pitch " << v.pitch;
  }
}

// After a device loss the toolkit brings a new device: the slot rebuilds its objects on it.
TEST_F(SphereGpuPaint, NewDeviceGetsNewObjects) {
  auto s = slot();
  frame(*hal, *s, {0, 0, kW, kH});
  const auto first = s->gpu->device_id;
  hal.reset();
  auto next = glimra_hal::Hal::new_inner();
  ASSERT_TRUE(next);
  ASSERT_NE(next->device->id(), first);
  const auto px = frame(*next, *s, {0, 0, kW, kH});
  EXPECT_EQ(s->gpu->device_id, next->device->id());
  EXPECT_NE(at(px, 80, 60), (std::array{60, 60, 60, 60}));
}

// The sample chart's sphere with its labels, written as PNGs to look at: the model's starting
// orientation, north-up, and the nearest and farthest zoom.
TEST_F(SphereGpuPaint, SampleChartPictures) {
  constexpr std::uint32_t kS = 720;
  const auto render = sample_render();
  const auto labels = sphere_labels(render, Palette::dark());
  const model::Model start;
  struct Shot {
    const char* name;
    model::Quat q;
    float distance;
  };
  const Shot shots[] = {{"start", start.sphere_orient, 3.0f},
                        {"north", north_orient(render), 3.0f},
                        {"zoom4", north_orient(render), 1.7f},
                        {"zoom025", north_orient(render), 9.0f}};
  for (const auto& shot : shots) {
    auto s = slot();
    auto target = glimra_hal::create_intermediate(*hal->device, kS, kS).texture;
    auto enc = hal->device->create_command_encoder("look");
    paint(*s, *hal->device, *hal->queue, enc, target.create_view(), kS, kS, {0, 0, kS, kS}, geom, shot.q,
          shot.distance);
    hal->queue->submit(enc.finish());
    const auto px = hal->queue->read_texture_rgba8(target);
    scene2d::RasterTarget over;
    over.resize(kS, kS);
    const glimra_compositor::PaintProbe probe([&](scene2d::Scene& sc) {
      chrome::graficas::paint_sphere_labels(sc, glimra_compositor::PaintProbe::typesetter(), {0, 0, kS, kS}, labels,
                                            shot.q, shot.distance);
    });
    scene2d::rasterize(probe.scene, over, scene2d::Color{0, 0, 0, 0});
    scene2d::RasterTarget out;
    out.resize(kS, kS);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
      const std::uint32_t o = over.pixels[i];
      const std::uint32_t a = o >> 24;
      std::uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t dst = px[i * 4 + static_cast<std::size_t>(c)];
        const std::uint32_t src = (o >> (16 - 8 * c)) & 0xFF;
        rgb |= std::min<std::uint32_t>(255, src + dst * (255 - a) / 255) << (16 - 8 * c);
      }
      out.pixels[i] = 0xFF000000u | rgb;
    }
    EXPECT_TRUE(scene2d::write_png(out, ::testing::TempDir() + "quorin-sphere-" + shot.name + ".png").has_value());
    EXPECT_EQ(px[(std::size_t{kS / 2} * kS + kS / 2) * 4 + 3], 255);
  }
}

}  // namespace sphere_gpu_test
