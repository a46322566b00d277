// A star field drawn by a view's GPU painter through the GPU canvas inside a real frame of the
// runtime (scripted window, EGL surfaceless): the squares land on the presented picture, above
// the node's vector-drawn background, clipped to the painter's box.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "glimra_raster/gpu.hpp"
#include "glimra_ui/runtime.hpp"
#include "scene2d/raster.hpp"
#include "vitrel_render/gpu_canvas.hpp"
#include "winlayer/fake.hpp"

namespace {

using glimra_ui::View;
namespace rg = glimra_raster::gpu;

struct Msg {};

struct TintedStar {
  float x, y, size, t;
};

std::vector<TintedStar> field() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> ux(-20, 420), uy(-20, 320), us(1, 4), ut(0.5f, 1);
  std::vector<TintedStar> out(3000);
  for (auto& s : out) s = {std::floor(ux(rng)), std::floor(uy(rng)), std::floor(us(rng)), ut(rng)};
  return out;
}

struct SkyApp {
  static constexpr std::string_view title = "cielo";
  struct Model {};
  using Msg = ::Msg;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) {
    View<Msg> sky;
    sky.style().size = {glimra_layout::Dimension::length(400), glimra_layout::Dimension::length(300)};
    sky.style().position = glimra_layout::Position::Absolute;
    sky.style().inset.left = glimra_layout::Dimension::length(100);
    sky.style().inset.top = glimra_layout::Dimension::length(50);
    sky = std::move(sky).background({0.02f, 0.03f, 0.1f, 1}).gpu_paint_with([](const auto& a) {
      rg::GpuBatch batch(rg::GpuPipelines::shared(a.device));
      // The painter's box is the dirty rectangle: stars hanging over its edges are cut there.
      batch.scissor =
          rg::ScissorRect{static_cast<std::uint32_t>(a.rect.x), static_cast<std::uint32_t>(a.rect.y),
                          static_cast<std::uint32_t>(a.rect.width), static_cast<std::uint32_t>(a.rect.height)};
      vitrel_render::GpuSceneCanvas canvas(batch);
      for (const auto& s : field())
        canvas.fill_rect({a.rect.x + s.x, a.rect.y + s.y, s.size, s.size}, {s.t, s.t, 1, 1});
      std::move(batch).flush(a.device, a.queue, a.encoder, a.target, static_cast<float>(a.width),
                             static_cast<float>(a.height), rg::TargetLoad::keep());
    });
    return View<Msg>{}.child(std::move(sky));
  }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) { return m; }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

TEST(GpuPainterFrame, StarSquaresThroughTheGpuCanvasReachThePresentedFrame) {
  winlayer::FakeEventLoop loop;
  auto channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<SkyApp> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
  rt.resumed(loop);
  rt.window_event(loop, 1, winlayer::RedrawRequested{});
  const auto& shot = loop.window(1)->script()->last_presented;
  ASSERT_TRUE(shot);

  scene2d::RasterTarget png;
  png.resize(shot->width, shot->height);
  for (std::uint32_t y = 0; y < shot->height; ++y)
    for (std::uint32_t x = 0; x < shot->width; ++x)
      png.pixels[static_cast<std::size_t>(y) * shot->width + x] = 0xFF000000u | std::uint32_t{shot->at(x, y, 0)} << 16 |
                                                                  std::uint32_t{shot->at(x, y, 1)} << 8 |
                                                                  shot->at(x, y, 2);
  ASSERT_TRUE(scene2d::write_png(png, ::testing::TempDir() + "vitrel-gpu-painter-frame.png").has_value());

  int inside = 0, star_pixels = 0;
  for (const auto& s : field()) {
    if (s.x < 0 || s.y < 0 || s.x + s.size > 400 || s.y + s.size > 300) continue;
    ++inside;
    const auto x = static_cast<std::uint32_t>(100 + s.x), y = static_cast<std::uint32_t>(50 + s.y);
    // A later square may cover an earlier one: any star's colour will do.
    if (shot->at(x, y, 0) >= 125 && shot->at(x, y, 2) >= 253) ++star_pixels;
  }
  EXPECT_GT(inside, 2000);
  EXPECT_EQ(star_pixels, inside);
  // Outside the painter's box only the window's base colour shows, though stars were given there.
  const std::uint32_t fx = shot->width - 1, fy = shot->height - 1;
  for (std::uint32_t y = 30; y < 50; ++y)
    for (std::uint32_t x = 80; x < 520; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(shot->at(x, y, c), shot->at(fx, fy, c)) << x << "," << y;
}

}  // namespace
