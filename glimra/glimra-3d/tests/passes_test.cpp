// The mesh, sky, line, sprite and post-effect passes on the real GL stack (EGL surfaceless),
// checked by reading the target back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "glimra_3d/glow.hpp"
#include "glimra_3d/lines.hpp"
#include "glimra_3d/postfx.hpp"
#include "glimra_3d/renderer.hpp"
#include "glimra_3d/sky.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_hal/testing.hpp"
#include "support.hpp"

namespace {

using namespace glimra_3d;
using Rgba = std::array<int, 4>;
using glimra_3d_test::kFmt;

// HalSuite supplies device() and queue(); the helpers here build targets, run one pass and read
// pixels back.
class Passes : public glimra_hal::testing::HalSuite {
 protected:
  // No format is set, so the descriptor's default applies; the usage allows sampling, rendering
  // and CPU writes.
  gpu::Texture colour(std::uint32_t w, std::uint32_t h) {
    gpu::TextureDescriptor d;
    d.label = "test-colour";
    d.size = {w, h, 1};
    d.usage = gpu::usage::kTextureBinding | gpu::usage::kRenderAttachment | gpu::usage::kCopyDst;
    return device().create_texture(d);
  }
  // One pass over a fresh colour target (cleared to `clear`) and depth buffer; the pixels after.
  std::vector<std::uint8_t> frame(std::uint32_t w, std::uint32_t h, const std::function<void(gpu::RenderPass&)>& draw,
                                  gpu::Color clear = {0, 0, 0, 1}) {
    auto c = colour(w, h);
    gpu::TextureDescriptor d;
    d.label = "test-depth";
    d.size = {w, h, 1};
    // A Depth32Float attachment is created for every frame, so depth-tested passes start from a
    // fresh buffer.
    d.format = gpu::TextureFormat::Depth32Float;
    d.usage = gpu::usage::kRenderAttachment;
    auto depth = device().create_texture(d);
    auto enc = device().create_command_encoder("test");
    // The colour attachment is cleared to `clear`; the depth attachment is given only as a view,
    // with its other settings left at their defaults.
    auto pass = enc.begin_render_pass({"test",
                                       {{c.create_view(), gpu::LoadOp::Clear, clear}},
                                       gpu::RenderPassDepthStencilAttachment{depth.create_view()}});
    draw(pass);
    pass.end();
    queue().submit(enc.finish());
    return queue().read_texture_rgba8(c);
  }
  static Rgba at(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    // The pixel index is (y · w + x) · 4; for (16, 16) in a 33-wide frame that is (528 + 16) · 4 =
    // 2176.
    const std::size_t i = (std::size_t{y} * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  static void expect_rgb(Rgba got, Rgba want, const std::string& where) {
    // Only RGB is compared, within 2 levels to absorb rounding; alpha is never checked here.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << where << " channel " << c;
  }
  // A w × h RGBA image from `paint(x, y)`.
  static std::vector<std::uint8_t> image(std::uint32_t w, std::uint32_t h, const std::function<Rgba(int, int)>& paint) {
    // Rows run outer and columns inner, and each channel is narrowed to one byte in R, G, B, A
    // order.
    std::vector<std::uint8_t> px;
    px.reserve(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        for (int c : paint(static_cast<int>(x), static_cast<int>(y))) px.push_back(static_cast<std::uint8_t>(c));
    return px;
  }
};

Camera3d looking_down_minus_z(Vec3 eye, float near = 0.1f, float far = 5000.0f) {
  // The camera looks one unit along −Z with +Y up, using the same fovy, near and far as the orbit
  // defaults.
  return {eye, eye + Vec3{0, 0, -1}, {0, 1, 0}, 1.0471976f, near, far};
}

// A square of half-size h in the plane z = 0, one colour.
mesh::Mesh square(float h, Vec3 colour) {
  // The corners run counter-clockwise seen from +Z, and the two triangles share the diagonal 0–2.
  return {{{{-h, -h, 0}, colour}, {{h, -h, 0}, colour}, {{h, h, 0}, colour}, {{-h, h, 0}, colour}}, {0, 1, 2, 0, 2, 3}};
}

TEST_F(Passes, EveryShaderCompilesAndLinks) {
  // The validation scope catches errors raised by every constructor below, including any shader
  // that fails to compile or link.
  device().push_error_scope(gpu::ErrorFilter::Validation);
  Renderer3d mesh = Renderer3d::create(device(), kFmt);
  SkyBackdrop sky(device(), kFmt);
  Lines3d lines(device(), kFmt);
  Glows glows(device(), kFmt);
  Billboards billboards(device(), kFmt);
  PostFx fx(device(), kFmt);
  const auto error = device().pop_error_scope();
  // gtest evaluates the streamed message only when the check fails, so error is dereferenced only
  // when it holds a value.
  EXPECT_FALSE(error.has_value()) << error->display();
}

TEST_F(Passes, MeshShowsVertexColoursWithTheDefaults) {
  Renderer3d r = Renderer3d::create(device(), kFmt);
  EXPECT_EQ(r.index_count(), 36u);
  const auto cam = Camera3d::orbit({0, 0, 0}, 0, 0, 3);
  const auto px = frame(33, 33, [&](gpu::RenderPass& p) {
    r.upload(queue(), 1.0f, cam);
    r.draw(p);
  });
  // The front face (z = +0.5) blends its corner colours (0,0,1) (1,0,1) (1,1,1) (0,1,1).
  expect_rgb(at(px, 33, 16, 16), {128, 128, 255, 255}, "centre");
  expect_rgb(at(px, 33, 1, 1), {0, 0, 0, 255}, "corner");
}

TEST_F(Passes, LightsAttenuateAndOnlyTheFirstEightCount) {
  const auto sq = square(5, {1, 1, 1});
  Renderer3d r = Renderer3d::with_mesh(device(), kFmt, sq.vertices, sq.indices);
  r.ambient = {0.2f, 0.2f, 0.2f};
  const auto cam = looking_down_minus_z({0, 0, 2});
  auto centre = [&] {
    const auto px = frame(17, 17, [&](gpu::RenderPass& p) {
      r.upload(queue(), 1.0f, cam);
      r.draw(p);
    });
    return at(px, 17, 8, 8);
  };
  // One light at the eye, range 10: distance 2 gives (1 − 0.2)² = 0.64 at n·l = 1.
  r.lights = {{{0, 0, 2}, {0.5f, 0.5f, 0.5f}, 10, 0}};
  // 0.2 ambient + 0.64 × 0.5 light = 0.52, and 0.52 × 255 ≈ 133.
  expect_rgb(centre(), {133, 133, 133, 255}, "one light");
  // Eight dark lights and a ninth bright one: the ninth is ignored.
  r.lights.assign(8, PointLight{{0, 0, 2}, {0, 0, 0}, 10, 0});
  r.lights.push_back({{0, 0, 2}, {1, 1, 1}, 10, 0});
  // Only ambient remains: 0.2 × 255 = 51, so the bright ninth light never reaches the shader.
  expect_rgb(centre(), {51, 51, 51, 255}, "nine lights");
  // In the block, byte 140 holds the light count, positions start at byte 160 (16 bytes per slot,
  // range in w), and colours start at 160 + 8 × 16 = 288.
  const auto u = r.uniform_block(1.0f, cam);
  float w = 0, slot8[4];
  std::memcpy(&w, u.data() + 140, 4);
  EXPECT_EQ(w, 8.0f);
  std::memcpy(slot8, u.data() + 160 + 16 * 7, 16);
  EXPECT_EQ(slot8[3], 10.0f);
  // Unused slots: position (0, 0, 0, 1), colour zero.
  r.lights.resize(1);
  const auto u1 = r.uniform_block(1.0f, cam);
  float pos[4], col[4];
  std::memcpy(pos, u1.data() + 160 + 16, 16);
  std::memcpy(col, u1.data() + 288 + 16, 16);
  EXPECT_EQ((std::array<float, 4>{pos[0], pos[1], pos[2], pos[3]}), (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ((std::array<float, 4>{col[0], col[1], col[2], col[3]}), (std::array<float, 4>{0, 0, 0, 0}));
}

// A face so small on screen that its derivative normal is below 1e-8 is drawn colour × ambient,
// however bright the light.
TEST_F(Passes, FaceWithoutANormalShowsColourTimesAmbient) {
  const auto sq = square(0.001f, {1, 0.5f, 0.25f});
  Renderer3d r = Renderer3d::with_mesh(device(), kFmt, sq.vertices, sq.indices);
  r.ambient = {0.5f, 0.5f, 0.5f};
  r.lights = {{{0, 0, 0.001f}, {1, 1, 1}, 10, 0}};
  const auto cam = looking_down_minus_z({0, 0, 0.001f}, 0.0001f, 1.0f);
  const auto px = frame(64, 64, [&](gpu::RenderPass& p) {
    r.upload(queue(), 1.0f, cam);
    r.draw(p);
  });
  // (1, 0.5, 0.25) × 0.5 ambient × 255 ≈ (128, 64, 32); the light adds nothing.
  expect_rgb(at(px, 64, 32, 32), {128, 64, 32, 255}, "centre");
}

TEST_F(Passes, StandAloneRenderKeepsTheTargetAndReusesItsDepthBuffer) {
  Renderer3d r = Renderer3d::create(device(), kFmt);
  const auto cam = Camera3d::orbit({0, 0, 0}, 0, 0, 3);
  auto target = colour(17, 17);
  const auto blue = image(17, 17, [](int, int) { return Rgba{0, 0, 255, 255}; });
  queue().write_texture({target}, std::as_bytes(std::span(blue)), {}, {17, 17, 1});
  auto enc = device().create_command_encoder("render");
  // A zero width returns early, so no depth buffer is created.
  r.render(device(), queue(), enc, target.create_view(), 0, 17, cam);
  EXPECT_FALSE(r.depth_buffer().has_value());
  r.render(device(), queue(), enc, target.create_view(), 17, 17, cam);
  const auto first = r.depth_buffer()->texture.core();
  r.render(device(), queue(), enc, target.create_view(), 17, 17, cam);
  // A second render at the same size reuses the same depth texture.
  EXPECT_EQ(r.depth_buffer()->texture.core(), first);
  queue().submit(enc.finish());
  const auto px = queue().read_texture_rgba8(target);
  // Nothing clears the target, so the blue written beforehand survives outside the cube.
  expect_rgb(at(px, 17, 0, 0), {0, 0, 255, 255}, "kept outside the cube");
  expect_rgb(at(px, 17, 8, 8), {128, 128, 255, 255}, "cube");
  auto small = colour(8, 8);
  auto enc2 = device().create_command_encoder("render");
  r.render(device(), queue(), enc2, small.create_view(), 8, 8, cam);
  // A different target size replaces the depth buffer with one 8 wide.
  EXPECT_NE(r.depth_buffer()->texture.core(), first);
  EXPECT_EQ(r.depth_buffer()->width, 8u);
}

// Sky texture: red = column, green = row, so a sample shows where it was taken.
TEST_F(Passes, SkyBackdropSamplesThePanoramaAndTheStrip) {
  SkyBackdrop sky(device(), kFmt);
  // The clear is red, so any sky drawing without a texture would show.
  const auto red = frame(8, 8, [&](gpu::RenderPass& p) { sky.draw(p); }, {1, 0, 0, 1});
  expect_rgb(at(red, 8, 4, 4), {255, 0, 0, 255}, "no texture yet: nothing drawn");

  const auto ramp = image(256, 256, [](int x, int y) { return Rgba{x, y, 0, 255}; });
  sky.set_texture(device(), queue(), 256, 256, ramp);
  const float pi = std::numbers::pi_v<float>;
  auto sample = [&](SkyParams params, std::uint32_t w, std::uint32_t x, std::uint32_t y = 16) {
    const auto px = frame(w, 33, [&](gpu::RenderPass& p) {
      sky.upload(queue(), params);
      sky.draw(p);
    });
    return at(px, w, x, y);
  };
  SkyParams sph{0, 0, 1.0f, 1.0f, 1, 1, 1, 0, true};
  // Yaw 0: the centre ray is (0, 0, −1), on the seam (u 0 or 1, half of each edge column) at v 0.5.
  const Rgba seam = sample(sph, 33, 16);
  EXPECT_NEAR(seam[0], 128, 3);
  EXPECT_NEAR(seam[1], 128, 2);
  EXPECT_GT(sample(sph, 33, 17)[0], 240) << "right of the seam: u just below 1";
  EXPECT_LT(sample(sph, 33, 15)[0], 15) << "left of the seam: u just above 0";
  // Yaw −π/2 turns the centre ray to (1, 0, 0): u 0.75.
  sph.yaw = -pi / 2;
  // u 0.75 on a 256-wide ramp is red 0.75 · 256 = 192.
  EXPECT_NEAR(sample(sph, 33, 16)[0], 192, 2);
  // Looking straight down: |d.y| ≥ 0.995 is black, alpha included.
  sph.pitch = 1.55f;
  // At pitch 1.55 the centre ray has d.y ≈ sin 1.55 ≈ 0.9998, beyond the 0.995 cut.
  EXPECT_EQ(sample(sph, 33, 16), (Rgba{0, 0, 0, 0}));

  // Strip: a full turn across the screen wrapping twice shows the same column twice; v clamps.
  struct Case {
    float v_offset;
    std::uint32_t x;
    Rgba want;
  } cases[] = {{0.5f, 8, {188, 128, 0, 255}},
               {0.5f, 40, {188, 128, 0, 255}},
               {-3, 8, {188, 0, 0, 255}},
               {3, 8, {188, 255, 0, 255}}};
  // Columns 8 and 40 of 64 are half a screen apart, so two wraps across the screen make them
  // sample the same column; v offsets of −3 and 3 clamp green to 0 and 255.
  for (const auto& c : cases) {
    const SkyParams strip{0, 0, 2 * pi, 1, 2, 0, 1, c.v_offset, false};
    expect_rgb(sample(strip, 64, c.x), c.want,
               "strip x " + std::to_string(c.x) + " v_offset " + std::to_string(c.v_offset));
  }
}

TEST_F(Passes, LinesDrawPairsAndFadeWithDepth) {
  Lines3d lines(device(), kFmt);
  // With near 1 and far 10, segments at z −1.0001 and −9.99 sit just inside each plane.
  const Camera3d cam = looking_down_minus_z({0, 0, 0}, 1, 10);
  const Vec4 white{1, 1, 1, 1};
  // Brightest red in the middle column between two rows.
  auto brightest = [](const std::vector<std::uint8_t>& px, std::uint32_t y0, std::uint32_t y1) {
    // Scans column 16 of a 32-wide frame and keeps the largest red value in rows y0 up to y1.
    int best = 0;
    for (std::uint32_t y = y0; y < y1; ++y) best = std::max(best, at(px, 32, 16, y)[0]);
    return best;
  };
  auto draw = [&] {
    return frame(32, 32, [&](gpu::RenderPass& p) {
      lines.upload(queue(), cam.view_proj(1.0f));
      lines.draw(p);
    });
  };
  // A near segment in the upper half and a lone third vertex: one segment.
  const LineVertex three[] = {{{-2, 0.2f, -1.0001f}, white}, {{2, 0.2f, -1.0001f}, white}, {{0, -2, -9.99f}, white}};
  // Vertices are paired, so the lone third vertex forms no segment and leaves the lower half
  // empty.
  lines.set_lines(device(), three);
  auto px = draw();
  EXPECT_NEAR(brightest(px, 0, 16), 255, 2) << "near plane keeps its alpha";
  EXPECT_EQ(brightest(px, 16, 32), 0) << "the odd vertex draws nothing";
  // A segment at the far plane keeps 0.55 of its alpha.
  const LineVertex two[] = {{{-30, -2, -9.99f}, white}, {{30, -2, -9.99f}, white}};
  lines.set_lines(device(), two);
  px = draw();
  // A far-plane alpha of 0.55 over black gives 0.55 × 255 ≈ 140.
  EXPECT_NEAR(brightest(px, 16, 32), 140, 2);
  // An empty list leaves a vertex count of zero and draws nothing.
  lines.set_lines(device(), {});
  EXPECT_EQ(lines.vertex_count(), 0u);
  EXPECT_EQ(brightest(draw(), 0, 32), 0);
}

TEST_F(Passes, GlowsAddUpBillboardsCutOutAndKeepTheFirst) {
  Glows glows(device(), kFmt);
  Billboards bbs(device(), kFmt);
  const auto white = image(4, 4, [](int, int) { return Rgba{255, 255, 255, 255}; });
  glows.set_atlas(device(), queue(), 4, 4, white);
  bbs.set_atlas(device(), queue(), 4, 4, white);
  const auto cam = looking_down_minus_z({0, 0, 3});
  auto sprite = [](Vec3 at, Vec4 tint) { return Billboard{at, {1, 1}, {0, 0}, {1, 1}, tint}; };
  auto centre = [&](std::span<const Billboard> g, std::span<const Billboard> b) {
    glows.set_glows(device(), g);
    bbs.set_billboards(device(), b);
    const auto px = frame(17, 17, [&](gpu::RenderPass& p) {
      glows.upload(queue(), 1, cam);
      bbs.upload(queue(), 1, cam);
      // Billboards are drawn before glows in every frame, so glows meet the billboards' depth.
      bbs.draw(p);
      glows.draw(p);
    });
    return at(px, 17, 8, 8);
  };
  const Billboard one_glow[] = {sprite({0, 0, 0}, {0.2f, 0.2f, 0.2f, 1})};
  const Billboard two_glows[] = {one_glow[0], one_glow[0]};
  expect_rgb(centre(one_glow, {}), {51, 51, 51, 255}, "one glow");
  // Glows blend additively: 2 × 51 = 102.
  expect_rgb(centre(two_glows, {}), {102, 102, 102, 255}, "two glows add up");
  const Billboard red_green[] = {sprite({0, 0, 0}, {1, 0, 0, 1}), sprite({0, 0, 0}, {0, 1, 0, 1})};
  // Both sprites are at the same depth, so the second does not replace the first.
  expect_rgb(centre({}, red_green), {255, 0, 0, 255}, "same depth: the first stays");
  // Tinted alpha 0.49: no trace as a billboard, a faint light as a glow (premultiplied).
  const Billboard faint[] = {sprite({0, 0, 0}, {1, 1, 1, 0.49f})};
  expect_rgb(centre({}, faint), {0, 0, 0, 255}, "cut out");
  // As a premultiplied glow, a white tint at alpha 0.49 adds 0.49 × 255 ≈ 125.
  expect_rgb(centre(faint, {}), {125, 125, 125, 255}, "faint glow");
  // A glow in front of a billboard adds onto it; one behind it is hidden.
  const Billboard blue[] = {sprite({0, 0, 0}, {0, 0, 0.5f, 1})};
  const Billboard glow_front[] = {sprite({0, 0, 1}, {0.2f, 0.2f, 0.2f, 1})};
  const Billboard glow_behind[] = {sprite({0, 0, -1}, {0.2f, 0.2f, 0.2f, 1})};
  // The glow in front adds 51 to each channel over the billboard's 0.5 blue (128), giving 179 in
  // blue.
  expect_rgb(centre(glow_front, blue), {51, 51, 179, 255}, "glow in front");
  expect_rgb(centre(glow_behind, blue), {0, 0, 128, 255}, "glow behind");
  // An empty list draws nothing; a later list draws again.
  expect_rgb(centre({}, {}), {0, 0, 0, 255}, "empty");
  EXPECT_EQ(bbs.instance_count(), 0u);
  expect_rgb(centre(one_glow, {}), {51, 51, 51, 255}, "again");
}

TEST_F(Passes, GlowBehindTheMeshIsHidden) {
  Renderer3d mesh = Renderer3d::create(device(), kFmt);
  Glows glows(device(), kFmt);
  const auto white = image(2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; });
  glows.set_atlas(device(), queue(), 2, 2, white);
  const auto cam = Camera3d::orbit({0, 0, 0}, 0, 0, 3);
  // The default cube spans ±0.5, so a glow at z −2 is behind it and hidden, while one at 1.5 adds
  // 51 on top of (128, 128, 255).
  for (float z : {-2.0f, 1.5f}) {
    const Billboard g[] = {{{0, 0, z}, {0.4f, 0.4f}, {0, 0}, {1, 1}, {0.2f, 0.2f, 0.2f, 1}}};
    glows.set_glows(device(), g);
    const auto px = frame(33, 33, [&](gpu::RenderPass& p) {
      mesh.upload(queue(), 1, cam);
      glows.upload(queue(), 1, cam);
      mesh.draw(p);
      glows.draw(p);
    });
    expect_rgb(at(px, 33, 16, 16), z < 0 ? Rgba{128, 128, 255, 255} : Rgba{179, 179, 255, 255},
               "glow at z " + std::to_string(z));
  }
}

TEST(SpriteUniforms, CameraBasisAndItsDegenerateCase) {
  auto basis = [](const Camera3d& c) {
    // Bytes 64–95 of the sprite block are two vec4s: the camera's right and up axes.
    const auto u = billboard::sprite_uniforms(1, c);
    std::array<float, 8> f;
    std::memcpy(f.data(), u.data() + 64, 32);
    return f;
  };
  const auto b = basis(Camera3d::orbit({0, 0, 0}, 0, 0, 3));
  EXPECT_EQ(b, (std::array<float, 8>{1, 0, 0, 0, 0, 1, 0, 0}));
  // Looking along the up vector: right and up collapse to zero, not NaN.
  EXPECT_EQ(basis({{0, 0, 0}, {0, 5, 0}, {0, 1, 0}, 1, 0.1f, 10}), (std::array<float, 8>{}));
}

TEST(AtlasDeathTest, ByteCountMustMatchTheSize) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto hal = glimra_hal::Hal::new_inner();
  ASSERT_TRUE(hal.has_value());
  Billboards bbs(*hal->device, kFmt);
  // 48 × 48 × 4 = 9216 bytes is accepted; one byte fewer must abort with the message.
  std::vector<std::uint8_t> bytes(9216);
  bbs.set_atlas(*hal->device, *hal->queue, 48, 48, bytes);
  bytes.pop_back();
  EXPECT_DEATH(bbs.set_atlas(*hal->device, *hal->queue, 48, 48, bytes), "RGBA8 w\\*h\\*4 esperado");
  // 65,536 × 16,384 × 4 wraps to 0 in 32 bits: an empty list must still be refused.
  SkyBackdrop sky(*hal->device, kFmt);
  EXPECT_DEATH(sky.set_texture(*hal->device, *hal->queue, 65536, 16384, {}), "RGBA8 w\\*h\\*4 esperado");
}

TEST(PostFxSizes, TargetsBlocksAndScissor) {
  auto hal = glimra_hal::Hal::new_inner();
  ASSERT_TRUE(hal.has_value());
  // Scene targets are twice the requested size, and bloom targets are half of it with a floor of
  // 1: 3×5 gives 6×10 and 1×2.
  PostFx fx(*hal->device, kFmt);
  struct Case {
    std::uint32_t w, h, sw, sh, bw, bh;
  } cases[] = {{1, 1, 2, 2, 1, 1}, {3, 5, 6, 10, 1, 2}, {600, 400, 1200, 800, 300, 200}};
  for (const auto& c : cases) {
    fx.prepare(*hal->device, *hal->queue, c.w, c.h);
    EXPECT_EQ(fx.scene_target()->width, c.sw);
    EXPECT_EQ(fx.scene_target()->height, c.sh);
    EXPECT_EQ(fx.bloom_target()->width, c.bw);
    EXPECT_EQ(fx.bloom_target()->height, c.bh);
  }
  const auto kept = fx.scene_target()->colour.core();
  // The zero-width prepare changes nothing, and re-preparing at the size already in use keeps the
  // same texture.
  fx.prepare(*hal->device, *hal->queue, 0, 600);
  fx.prepare(*hal->device, *hal->queue, 600, 400);
  EXPECT_EQ(fx.scene_target()->colour.core(), kept) << "a zero side changes nothing; the same size reuses";

  PostFxConfig zero;
  zero.scale = 0;
  zero.knee = 0;
  PostFx flat(*hal->device, kFmt, zero);
  // Scale 0 leaves the scene at the requested size, and knee 0 is floored to 0.0001 at byte 4 of
  // the bright block.
  EXPECT_EQ(flat.scene_size(800, 600), (std::pair<std::uint32_t, std::uint32_t>{800, 600}));
  float knee = 0;
  std::memcpy(&knee, flat.bright_block().data() + 4, 4);
  EXPECT_EQ(knee, 0.0001f);

  using postfx::ScissorRect;
  struct Rect {
    float x, y, w, h;
    std::optional<ScissorRect> want;
  } rects[] = {{-10, 20, 100, 50, ScissorRect{0, 20, 64, 44}},
               {0.5f, 0.5f, 10.9f, 3, ScissorRect{0, 0, 10, 3}},
               {0, 0, 0.9f, 10, std::nullopt},
               {70, 0, 10, 10, std::nullopt},
               {0, 0, NAN, 10, std::nullopt}};
  // Results against a 64×64 target: (−10, 20, 100, 50) clips to (0, 20, 64, 44). A width under 1,
  // a rectangle off screen or NaN gives no scissor.
  for (const auto& r : rects)
    EXPECT_EQ(postfx::resolve_scissor(r.x, r.y, r.w, r.h, 64, 64), r.want) << r.x << "," << r.y << "," << r.w;
}

// Threshold 128/255 and knee 64/255 fall on 8-bit levels: a grey at the threshold adds no bloom,
// one at threshold + knee adds all of itself (× intensity 0.25).
TEST_F(Passes, BloomFollowsTheSoftThresholdAndStaysInItsRectangle) {
  PostFxConfig cfg;
  cfg.threshold = 128.0f / 255;
  cfg.knee = 64.0f / 255;
  cfg.bloom_intensity = 0.25f;
  PostFx fx(device(), kFmt, cfg);
  auto target = colour(16, 16);
  // Each run refills the target with blue, clears the scene pass to grey, and resolves either the
  // whole target or only the given rectangle.
  auto run = [&](double grey, std::optional<std::array<float, 4>> rect) {
    const auto blue = image(16, 16, [](int, int) { return Rgba{0, 0, 255, 255}; });
    queue().write_texture({target}, std::as_bytes(std::span(blue)), {}, {16, 16, 1});
    fx.prepare(device(), queue(), rect ? 8 : 16, rect ? 8 : 16);
    auto enc = device().create_command_encoder("fx");
    auto pass = fx.scene_pass(enc, {grey, grey, grey, 1});
    pass.end();
    if (rect)
      fx.resolve_in(enc, target.create_view(), (*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3], 16, 16);
    else
      fx.resolve(enc, target.create_view());
    queue().submit(enc.finish());
    return queue().read_texture_rgba8(target);
  };
  expect_rgb(at(run(128.0 / 255, std::nullopt), 16, 8, 8), {128, 128, 128, 255}, "at the threshold");
  // 192 plus full bloom of 0.25 × 192 = 48 gives 240.
  expect_rgb(at(run(192.0 / 255, std::nullopt), 16, 8, 8), {240, 240, 240, 255}, "threshold + knee");
  // On the 16-wide target, the rectangle (−4, 4, 8, 8) covers x 0–4 and y 4–12, so (1, 6) is
  // inside while (5, 6) and (1, 2) keep the blue.
  const auto px = run(192.0 / 255, std::array<float, 4>{-4, 4, 8, 8});
  expect_rgb(at(px, 16, 1, 6), {240, 240, 240, 255}, "inside");
  expect_rgb(at(px, 16, 5, 6), {0, 0, 255, 255}, "right of the rectangle");
  expect_rgb(at(px, 16, 1, 2), {0, 0, 255, 255}, "above the rectangle");
}

TEST_F(Passes, ResolveBeforePrepareLeavesTheTarget) {
  PostFx fx(device(), kFmt);
  auto target = colour(4, 4);
  const auto blue = image(4, 4, [](int, int) { return Rgba{0, 0, 255, 255}; });
  queue().write_texture({target}, std::as_bytes(std::span(blue)), {}, {4, 4, 1});
  auto enc = device().create_command_encoder("fx");
  // No targets exist before prepare, so both resolve calls return without drawing.
  fx.resolve(enc, target.create_view());
  fx.resolve_in(enc, target.create_view(), 0, 0, 4, 4, 4, 4);
  queue().submit(enc.finish());
  expect_rgb(at(queue().read_texture_rgba8(target), 4, 2, 2), {0, 0, 255, 255}, "untouched");
}

TEST(PostFxDeathTest, ScenePassBeforePrepareStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Calling scene_pass before any prepare aborts with the given message.
  EXPECT_DEATH(
      {
        auto hal = glimra_hal::Hal::new_inner();
        PostFx fx(*hal->device, kFmt);
        auto enc = hal->device->create_command_encoder("fx");
        (void)fx.scene_pass(enc, {0, 0, 0, 1});
      },
      "PostFx::scene_pass sin prepare\\(\\) previo");
}

}  // namespace
