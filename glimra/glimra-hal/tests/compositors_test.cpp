// The blur, colour-filter and overlay passes on the real GL stack (EGL surfaceless), checked by
// reading the target back.
#include "glimra_hal/compositors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "glimra_hal/hal.hpp"
#include "glimra_hal/testing.hpp"

namespace {

using namespace glimra_hal;
using Rgba = std::array<int, 4>;

// Fixture built on HalSuite, which supplies the device() and queue() used by every helper. Pixels
// are laid out row by row with four byte channels each, the layout at() indexes into.
class Passes : public glimra_hal::testing::HalSuite {
 protected:
  // A W × H target filled by `paint(x, y)`.
  gpu::Texture target(std::uint32_t w, std::uint32_t h,
                      const std::function<Rgba(std::uint32_t, std::uint32_t)>& paint) {
    gpu::TextureDescriptor d;
    d.label = "test-target";
    d.size = {w, h, 1};
    d.usage = gpu::usage::kTextureBinding | gpu::usage::kRenderAttachment | gpu::usage::kCopyDst | gpu::usage::kCopySrc;
    gpu::Texture t = device().create_texture(d);
    std::vector<std::uint8_t> px;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        for (int c : paint(x, y)) px.push_back(static_cast<std::uint8_t>(c));
    queue().write_texture({t}, std::as_bytes(std::span(px)), {}, {w, h, 1});
    return t;
  }
  // Records with `f` into one encoder, submits once, reads the target back.
  std::vector<std::uint8_t> run(const gpu::Texture& t, const std::function<void(gpu::CommandEncoder&)>& f) {
    gpu::CommandEncoder enc = device().create_command_encoder("test");
    f(enc);
    queue().submit(enc.finish());
    return queue().read_texture_rgba8(t);
  }
  static Rgba at(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    // For x = 3, y = 2 and w = 8 the index is (2·8 + 3)·4 = 76.
    const std::size_t i = (std::size_t{y} * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  static void expect_near(Rgba got, Rgba want, const std::string& where) {
    // Allows ±2 per channel for rounding inside the passes.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 2) << where << " channel " << c;
  }
};

// Cases: {-5,0,20,10} loses its 5 off-screen columns and becomes width 15 at x 0. {90,90,50,50} is
// cut to 10×10 at the corner. A region wholly outside, or of zero width, gives nullopt. A NaN x
// gives x 0 and the full target width of 100.
TEST(PassGeometry, RegionsAreClippedToTheTargetAndRadiiCapped) {
  using Scissor = std::optional<std::array<std::uint32_t, 4>>;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Region region;
    Scissor want;
  };
  for (const Case& c :
       {Case{{10, 20, 30, 40}, std::array<std::uint32_t, 4>{10, 20, 30, 40}},
        Case{{-5, 0, 20, 10}, std::array<std::uint32_t, 4>{0, 0, 15, 10}},
        Case{{90, 90, 50, 50}, std::array<std::uint32_t, 4>{90, 90, 10, 10}}, Case{{120, 0, 10, 10}, std::nullopt},
        Case{{0, 0, 0, 10}, std::nullopt}, Case{{nan, 0, 10, 10}, std::array<std::uint32_t, 4>{0, 0, 100, 10}}})
    EXPECT_EQ(clip_region(c.region, 100, 100), c.want) << c.region[0] << "," << c.region[1];
  EXPECT_EQ(blur_radius(1), 3);
  EXPECT_EQ(blur_radius(20), 32);
}

TEST_F(Passes, BlurSpreadsLightAndKeepsAFlatRegionFlatToItsEdges) {
  constexpr std::uint32_t W = 48, H = 48;
  // Flat orange with one white column at x = 30.
  const auto paint = [](std::uint32_t x, std::uint32_t) {
    // The white column crosses the second region (x 26–35, y 30–39) but stays clear of the first
    // (x 4–19, y 4–19).
    return x == 30 ? Rgba{255, 255, 255, 255} : Rgba{200, 100, 50, 255};
  };
  BlurCompositor blur(device());
  for (int round = 0; round < 2; ++round) {  // the second round reuses a scratch that holds the first
    gpu::Texture t = target(W, H, paint);
    const auto px = run(t, [&](gpu::CommandEncoder& e) {
      blur.blur(device(), queue(), e, t.create_view(), W, H, {4, 4, 16, 16}, 4);
      blur.blur(device(), queue(), e, t.create_view(), W, H, {26, 30, 10, 10}, 2);
    });
    // Columns 4 and 19 are the first region's edges; they must not darken from pixels outside the
    // region.
    for (std::uint32_t y = 4; y < 20; ++y)
      for (std::uint32_t x : {4u, 12u, 19u}) expect_near(at(px, W, x, y), {200, 100, 50, 255}, "flat region");
    EXPECT_EQ(at(px, W, 3, 3), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(at(px, W, 30, 10), (Rgba{255, 255, 255, 255}));  // outside both regions
    // Green in column 29 starts at 100, so a value above 110 shows white light blurred in from
    // column 30.
    EXPECT_GT(at(px, W, 29, 35)[1], 110);                      // light spread sideways
    EXPECT_LT(at(px, W, 30, 35)[1], 250);
    // Rows 30 and 39 are the second region's top and bottom rows; the input is vertically uniform,
    // so they must stay equal.
    expect_near(at(px, W, 30, 30), at(px, W, 30, 39), "edge rows of the second region");
  }
}

TEST_F(Passes, ColourMatricesMapTheRegionOnly) {
  constexpr std::uint32_t W = 16, H = 16;
  const auto paint = [](std::uint32_t x, std::uint32_t y) { return Rgba{int(x * 16), int(y * 16), 77, 200}; };
  ColorFilterCompositor filter(device());
  // 4×5 row-major with the offset in the fifth column. red keeps only the red and alpha offsets at
  // 1, so any pixel maps to {255, 0, 0, 255}.
  const std::array<float, 20> identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  std::array<float, 20> red{};
  red[4] = 1;
  red[19] = 1;
  gpu::Texture t = target(W, H, paint);
  auto px = run(t, [&](gpu::CommandEncoder& e) {
    filter.apply(device(), queue(), e, t.create_view(), W, H, {0, 0, 8, 16}, identity);
    filter.apply(device(), queue(), e, t.create_view(), W, H, {8, 4, 4, 4}, red);
  });
  for (std::uint32_t y = 0; y < H; ++y)
    for (std::uint32_t x = 0; x < W; ++x) {
      const bool is_red = x >= 8 && x < 12 && y >= 4 && y < 8;
      // The identity over the left half must leave even the alpha of 200 as painted.
      expect_near(at(px, W, x, y), is_red ? Rgba{255, 0, 0, 255} : paint(x, y), "pixel");
    }
}

// CTest runs this once with GLIMRA_OVERLAY_BLEND unset and once with it "straight".
TEST_F(Passes, OverlaysBlendOverTheTarget) {
  constexpr std::uint32_t W = 8, H = 8;
  OverlayCompositor overlay(device());
  // A 1×1 source of red 128 at alpha 128, sampled over the whole target. Straight: red 128·0.5 ≈
  // 64 and blue 255·0.5 ≈ 128. Premultiplied: red 128 + 0 and blue 255·(1−0.5) ≈ 128.
  gpu::Texture half = target(1, 1, [](auto, auto) { return Rgba{128, 0, 0, 128}; });
  const auto blue = [](auto, auto) { return Rgba{0, 0, 255, 255}; };
  gpu::Texture t = target(W, H, blue);
  auto whole = run(
      t, [&](gpu::CommandEncoder& e) { overlay.composite(device(), queue(), e, t.create_view(), half.create_view()); });
  expect_near(at(whole, W, 3, 3), overlay.straight() ? Rgba{64, 0, 128, 255} : Rgba{128, 0, 128, 255}, "blend");
  gpu::Texture t2 = target(W, H, blue);
  auto rect = run(t2, [&](gpu::CommandEncoder& e) {
    overlay.composite_rect(device(), queue(), e, t2.create_view(), half.create_view(), {0, 0, W, H}, W, H);
  });
  // A rectangle covering the whole target must match composite byte for byte.
  EXPECT_EQ(rect, whole);
}

TEST_F(Passes, TwoCompositesInOneSubmissionLandAtTheirOwnRectangles) {
  constexpr std::uint32_t W = 8, H = 8;
  OverlayCompositor overlay(device());
  gpu::Texture red = target(1, 1, [](auto, auto) { return Rgba{255, 0, 0, 255}; });
  gpu::Texture t = target(W, H, [](auto, auto) { return Rgba{0, 0, 255, 255}; });
  auto px = run(t, [&](gpu::CommandEncoder& e) {
    overlay.composite_rect(device(), queue(), e, t.create_view(), red.create_view(), {0, 0, 4, 4}, W, H);
    overlay.composite_rect(device(), queue(), e, t.create_view(), red.create_view(), {4, 4, 4, 4}, W, H);
  });
  for (std::uint32_t y = 0; y < H; ++y)
    for (std::uint32_t x = 0; x < W; ++x) {
      // Only the top-left and bottom-right quadrants, where both coordinates fall on the same side
      // of 4, are red.
      const bool inside = (x < 4) == (y < 4);
      const Rgba want = inside ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
      EXPECT_EQ(at(px, W, x, y), want) << x << "," << y;
    }
}

}  // namespace
