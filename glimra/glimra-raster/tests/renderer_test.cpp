// The renderer on the real stack (EGL surfaceless): what reaches the texture is cairo's raster.
#include <gtest/gtest.h>

#include <cmath>

#include "glimra_hal/surface.hpp"
#include "glimra_raster/renderer.hpp"
#include "winlayer/fake.hpp"

namespace {

using glimra_raster::RasterError;
using glimra_raster::Renderer;
using scene2d::Affine;
using scene2d::Color;

// `shift` moves only the first rect along x. Two `sample_scene()` calls therefore give equal
// content, while `sample_scene(1)` differs.
scene2d::Scene sample_scene(double shift = 0) {
  scene2d::Scene s;
  const Affine id = Affine::identity();
  s.fill(scene2d::Fill::NonZero, id, Color{0.1f, 0.2f, 0.6f, 1}, std::nullopt, scene2d::Rect{4 + shift, 4, 40, 30});
  s.fill(scene2d::Fill::NonZero, id,
         scene2d::Gradient::linear({0, 0}, {64, 0}, {{0, Color{1, 0, 0, 1}}, {1, Color{0, 1, 0, 0.5f}}}), std::nullopt,
         scene2d::RoundedRect(scene2d::Rect{20, 20, 60, 44}, 6));
  s.stroke(scene2d::Stroke(3), id, Color{1, 1, 1, 0.8f}, std::nullopt, scene2d::Circle{{32, 24}, 14});
  return s;
}

// Straight RGBA of a cairo pixel over an opaque base (alpha 255, so no division is needed).
std::array<int, 4> cairo_px(const scene2d::RasterTarget& t, std::uint32_t x, std::uint32_t y) {
  // The pixel is packed with alpha in the top byte, then red, green and blue. For example,
  // 0xFF336699 becomes {0x33, 0x66, 0x99, 255}.
  const std::uint32_t p = t.at(x, y);
  return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255),
          static_cast<int>(p >> 24)};
}

void expect_same_pixels(const std::vector<std::uint8_t>& rgba, const scene2d::RasterTarget& want) {
  // `ASSERT` returns early on a size mismatch, so the loop below never indexes past `rgba`.
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(want.width) * want.height * 4);
  int worst = 0;
  for (std::uint32_t y = 0; y < want.height; ++y)
    for (std::uint32_t x = 0; x < want.width; ++x) {
      const auto w = cairo_px(want, x, y);
      // Row-major RGBA offset. In a 64-wide target, pixel (2, 1) starts at (1*64+2)*4 = 264.
      const std::size_t i = (static_cast<std::size_t>(y) * want.width + x) * 4;
      // `worst` keeps the largest single-channel difference over the whole image. The check then
      // allows off-by-one values.
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(rgba[i + static_cast<std::size_t>(c)] - w[c]));
    }
  EXPECT_LE(worst, 1);
}

gpu::Texture intermediate(const glimra_hal::Hal& hal, std::uint32_t w, std::uint32_t h) {
  return glimra_hal::create_intermediate(*hal.device, w, h).texture;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = glimra_hal::Hal::new_inner();
    ASSERT_TRUE(h.has_value()) << h.error().display();
    hal = *h;
    renderer.emplace(*Renderer::create(hal));
  }
  glimra_hal::Hal hal;
  // Held in an optional so it can be built in `SetUp` only after `hal` exists.
  std::optional<Renderer> renderer;
};

TEST_F(RendererTest, OverOpaqueBlackTheTextureHoldsCairosRaster) {
  const auto scene = sample_scene();
  auto t = intermediate(hal, 64, 48);
  // The base is opaque black, which keeps every cairo pixel at alpha 255 as `cairo_px` requires.
  ASSERT_TRUE(renderer->render_to_view(hal, scene, t.create_view(), 64, 48, {0, 0, 0, 1}).has_value());
  scene2d::RasterTarget want;
  want.resize(64, 48);
  scene2d::rasterize(scene, want, {0, 0, 0, 1});
  expect_same_pixels(hal.queue->read_texture_rgba8(t), want);
}

// `rasterisations` grows only when the scene content, the size or the base differs from the last
// render. A new target texture alone reuses the raster. Traced: steps one to three stay at 1, then
// the base change gives 2, the size change 3, and the shifted scene 4.
TEST_F(RendererTest, TheRasterIsReusedWhileSceneSizeAndBaseStay) {
  auto a = intermediate(hal, 64, 48), b = intermediate(hal, 64, 48), small = intermediate(hal, 32, 24);
  const auto scene = sample_scene();
  struct Step {
    const char* what;
    gpu::Texture target;
    scene2d::Scene scene;
    Color base;
    std::uint64_t rasterisations;
  };
  const Step steps[] = {
      {"first", a, scene, {0, 0, 0, 1}, 1},
      {"same again", a, sample_scene(), {0, 0, 0, 1}, 1},
      {"same into another texture", b, scene, {0, 0, 0, 1}, 1},
      {"another base", b, scene, {1, 1, 1, 1}, 2},
      {"another size", small, scene, {1, 1, 1, 1}, 3},
      {"another scene", small, sample_scene(1), {1, 1, 1, 1}, 4},
  };
  // A new raster and a reused one reach the target by different uploads: the pixels must agree.
  std::vector<std::uint8_t> first;
  for (const auto& s : steps) {
    ASSERT_TRUE(
        renderer->render_to_view(hal, s.scene, s.target.create_view(), s.target.width(), s.target.height(), s.base))
        << s.what;
    EXPECT_EQ(renderer->rasterisations(), s.rasterisations) << s.what;
    // `what` is a `const char*`, so it is wrapped in `string_view` to compare text rather than
    // pointers.
    if (std::string_view(s.what) == "first") first = hal.queue->read_texture_rgba8(a);
    if (std::string_view(s.what) == "same into another texture") {
      EXPECT_EQ(first, hal.queue->read_texture_rgba8(b)) << "the reused raster was uploaded";
    }
  }
}

TEST_F(RendererTest, FailuresAreRenderErrorsAndTheRendererStaysUsable) {
  const auto scene = sample_scene();
  auto t = intermediate(hal, 8, 8);
  // The view is 8x8 but the call asks for 4x4. The mismatch comes back as an error value.
  auto wrong = renderer->render_to_view(hal, scene, t.create_view(), 4, 4, {0, 0, 0, 1});
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().display(), "scene2d render: the target is 8x8, asked to draw 4x4");
  EXPECT_EQ(wrong.error().debug(), "Render(\"the target is 8x8, asked to draw 4x4\")");

  // The usage is texture binding only, with no copy destination, so the upload into this texture
  // is refused by validation.
  auto sealed = hal.device->create_texture({"sealed",
                                            {8, 8, 1},
                                            1,
                                            1,
                                            gpu::TextureDimension::D2,
                                            gpu::TextureFormat::Rgba8Unorm,
                                            gpu::usage::kTextureBinding});
  auto refused = renderer->render_to_view(hal, scene, sealed.create_view(), 8, 8, {0, 0, 0, 1});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(),
            "scene2d render: Validation Error: write_texture into 'sealed' without COPY_DST");

  // After both failures, the same renderer still draws into `t` at the correct size.
  EXPECT_TRUE(renderer->render_to_view(hal, scene, t.create_view(), 8, 8, {0, 0, 0, 1}).has_value());
  // The Init kind prefixes "scene2d init:", where Render errors prefix "scene2d render:".
  EXPECT_EQ(RasterError(RasterError::Kind::Init, "x").display(), "scene2d init: x");
}

TEST_F(RendererTest, AFrameRenderedAndPresentedReachesTheSurface) {
  winlayer::FakeEventLoop loop;
  auto window = *loop.create_window({"t", 64, 48});
  auto ws = *glimra_hal::WindowSurface::create(hal, window);
  // Order matters here: acquire a frame, render into it, then present it. Presenting to the fake
  // window records the pixels in `last_presented`, which is read below.
  auto frame = ws.acquire();
  ASSERT_TRUE(frame.has_value());
  const auto scene = sample_scene();
  ASSERT_TRUE(renderer->render(hal, scene, *frame, {0, 0, 0, 1}).has_value());
  ws.present(std::move(*frame), hal);
  const auto& shown = loop.window(window->id())->script()->last_presented;
  ASSERT_TRUE(shown.has_value());
  scene2d::RasterTarget want;
  want.resize(64, 48);
  scene2d::rasterize(scene, want, {0, 0, 0, 1});
  expect_same_pixels(shown->rgba, want);
}

}  // namespace
