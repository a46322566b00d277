// A whole 3D frame as the celestial sphere draws it (sky, lit sphere, billboards, lines, glows,
// bloom into a rectangle of a larger target), written as a PNG to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "glimra_3d/glow.hpp"
#include "glimra_3d/lines.hpp"
#include "glimra_3d/postfx.hpp"
#include "glimra_3d/renderer.hpp"
#include "glimra_3d/sky.hpp"
#include "glimra_hal/hal.hpp"
#include "scene2d/raster.hpp"
#include "support.hpp"

namespace {

using namespace glimra_3d;
using glimra_3d_test::kFmt;

// A deterministic star field: dark sky, a faint band along the equator, scattered stars.
std::vector<std::uint8_t> star_field(std::uint32_t w, std::uint32_t h) {
  // std::size_t{w} widens before multiplying, so w·h·4 is computed in size_t and does not wrap at
  // 32 bits.
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Maps each row's centre to a latitude in (−π/2, π/2), positive at the top. With h = 512,
      // row 0 gives about 1.565 and row 255 about 0.003.
      const float lat = (0.5f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h)) * std::numbers::pi_v<float>;
      // The band weight is 1 on the middle rows and falls off as exp(−40·lat²), about 0.2 at lat
      // 0.2. A sine along x scales it between 0.2 and 1, so it never exceeds 1.
      const float band = std::exp(-lat * lat * 40.0f) * (0.6f + 0.4f * std::sin(static_cast<float>(x) * 0.05f));
      std::uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
      // Because band ≤ 1, the colour runs from the dark base (4, 5, 13) up to (34, 33, 53), and
      // the casts truncate.
      p[0] = static_cast<std::uint8_t>(4 + 30 * band);
      p[1] = static_cast<std::uint8_t>(5 + 28 * band);
      p[2] = static_cast<std::uint8_t>(13 + 40 * band);
      p[3] = 255;
    }
  std::uint32_t seed = 12345;
  // A linear congruential step that relies on unsigned 32-bit wraparound. With the fixed seed, the
  // same stars land on the same texels every run.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 1500; ++i) {
    // The two declarators run in order, so x takes the first draw and y the second.
    const std::uint32_t x = next() % w, y = next() % h;
    const auto v = static_cast<std::uint8_t>(120 + next() % 136);
    std::uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
    // Stars replace only RGB, so alpha keeps 255. A later star on the same texel overwrites an
    // earlier one.
    p[0] = p[1] = p[2] = v;
  }
  return px;
}

// n × n: a soft round light (glows) or a disc with a hard edge (billboards).
std::vector<std::uint8_t> round_sprite(std::uint32_t n, bool soft) {
  std::vector<std::uint8_t> px(std::size_t{n} * n * 4);
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      // Maps the texel centre into (−1, 1). With n = 48, x = 0 gives about −0.979, so r reaches
      // about 1.38 in the corners.
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Soft alpha is exp(−5r²)·(1 − r): 1 at the centre, about 0.14 at r = 0.5, and 0 from r = 1
      // outwards. Hard alpha is fully opaque inside r < 0.8 and transparent beyond it.
      const float a = soft ? std::exp(-r * r * 5.0f) * std::fmax(0.0f, 1.0f - r) : (r < 0.8f ? 1.0f : 0.0f);
      std::uint8_t* p = &px[(std::size_t{y} * n + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
  return px;
}

TEST(Scene, SphereFrameWithSkyLinesSpritesAndBloom) {
  auto hal = glimra_hal::Hal::new_inner();
  ASSERT_TRUE(hal.has_value());
  auto& device = *hal->device;
  auto& queue = *hal->queue;
  // This scope is popped only after the submit, so a validation error in any setup, upload or pass
  // below fails the test.
  device.push_error_scope(gpu::ErrorFilter::Validation);

  constexpr std::uint32_t kW = 480, kH = 400;
  // The rectangle spans x 40…440 and y 20…380 of the 480 × 400 frame. Pixel (5, 5) lies outside
  // it, and (240, 200) is its centre.
  constexpr float rx = 40, ry = 20, rw = 400, rh = 360;  // the 3D view's rectangle
  gpu::TextureDescriptor td;
  td.label = "frame";
  td.size = {kW, kH, 1};
  td.usage = gpu::usage::kRenderAttachment | gpu::usage::kTextureBinding | gpu::usage::kCopyDst;
  auto frame = device.create_texture(td);
  // All four bytes are 60, alpha included, which is exactly what the outside check compares
  // against.
  std::vector<std::uint8_t> grey(std::size_t{kW} * kH * 4, 60);
  queue.write_texture({frame}, std::as_bytes(std::span(grey)), {}, {kW, kH, 1});

  SkyBackdrop sky(device, kFmt);
  const auto field = star_field(2048, 512);
  sky.set_texture(device, queue, 2048, 512, field);

  const auto sphere = mesh::uv_sphere(28, 56);
  std::vector<Vertex3d> vertices;
  // Every vertex gets the same dark blue, which is why the centre pixel is expected to have more
  // blue than red.
  for (const Vec3 p : sphere.positions) vertices.push_back({p, {0.05f, 0.16f, 0.34f}});
  Renderer3d globe = Renderer3d::with_mesh(device, kFmt, vertices, sphere.indices);
  globe.model = Mat4::scale(0.6f);
  globe.ambient = {0.35f, 0.35f, 0.35f};
  globe.lights = {{{2.5f, 1.5f, 1}, {4, 3.6f, 3.2f}, 5, 0}};

  // An ecliptic-like ring, tilted, and a few meridians.
  std::vector<LineVertex> lines;
  const float tilt = -0.41f;
  for (int i = 0; i < 96; ++i)
    for (int k : {i, i + 1}) {
      const float a = static_cast<float>(k) / 96 * 2 * std::numbers::pi_v<float>;
      // This is (cos a, 0, sin a) turned about x by tilt, so the point stays at distance 1 from
      // the origin. The bodies below use the same formula and so sit on this ring.
      const float y = std::sin(a) * std::sin(tilt);
      lines.push_back({{std::cos(a), y, std::sin(a) * std::cos(tilt)}, {0.95f, 0.8f, 0.3f, 0.9f}});
    }
  // Six half-circles run pole to pole at longitudes 0, π/6, …, 5π/6, each of 48 segments.
  for (int m = 0; m < 6; ++m)
    for (int i = 0; i < 48; ++i)
      for (int k : {i, i + 1}) {
        const float lon = static_cast<float>(m) / 6 * std::numbers::pi_v<float>;
        const float lat = (static_cast<float>(k) / 48 - 0.5f) * std::numbers::pi_v<float>;
        lines.push_back(
            {{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)}, {0.4f, 0.6f, 1.0f, 0.35f}});
      }
  Lines3d line_pass(device, kFmt);
  line_pass.set_lines(device, lines);

  Billboards bodies(device, kFmt);
  const auto disc = round_sprite(48, false);
  bodies.set_atlas(device, queue, 48, 48, disc);
  Glows glows(device, kFmt);
  const auto light = round_sprite(64, true);
  glows.set_atlas(device, queue, 64, 64, light);
  std::vector<Billboard> bbs, gls;
  const Vec4 colours[] = {{1, 0.85f, 0.3f, 1}, {0.8f, 0.8f, 0.9f, 1}, {1, 0.4f, 0.3f, 1}, {0.4f, 0.9f, 0.5f, 1}};
  for (int i = 0; i < 8; ++i) {
    // The angles run 0, 0.8, …, 5.6 rad, so the eight bodies cover less than a full turn of the
    // ring.
    const float a = static_cast<float>(i) * 0.8f;
    const Vec3 at{std::cos(a), std::sin(a) * std::sin(tilt), std::sin(a) * std::cos(tilt)};
    const Vec4 c = colours[i % 4];
    bbs.push_back({at, {0.07f, 0.07f}, {0, 0}, {1, 1}, c});
    // The glow shares the body's place and hue, but it is five times as large (0.35 against 0.07)
    // and has alpha 0.8.
    gls.push_back({at, {0.35f, 0.35f}, {0, 0}, {1, 1}, {c.x, c.y, c.z, 0.8f}});
  }
  bodies.set_billboards(device, bbs);
  glows.set_glows(device, gls);

  const float yaw = 0.6f, pitch = 0.35f;
  const Camera3d cam = Camera3d::orbit({0, 0, 0}, yaw, pitch, 3.2f);
  // This is the rectangle's aspect, 400 / 360 ≈ 1.11, matching the rw × rh size given to
  // fx.prepare.
  const float aspect = rw / rh;
  PostFx fx(device, kFmt);
  fx.prepare(device, queue, static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh));
  // The sky takes the camera's yaw and pitch. 2·atan(tan(π/6)·aspect) widens an angle of π/3 by
  // the aspect, giving about 1.14 rad here.
  sky.upload(queue,
             {yaw, pitch, 2 * std::atan(std::tan(std::numbers::pi_v<float> / 6) * aspect), aspect, 1, 1, 1, 0, true});
  globe.upload(queue, aspect, cam);
  bodies.upload(queue, aspect, cam);
  line_pass.upload(queue, cam.view_proj(aspect));
  glows.upload(queue, aspect, cam);

  auto enc = device.create_command_encoder("sphere");
  auto pass = fx.scene_pass(enc, {3.0 / 255, 4.0 / 255, 11.0 / 255, 1});
  sky.draw(pass);
  globe.draw(pass);
  bodies.draw(pass);
  line_pass.draw(pass);
  glows.draw(pass);
  // The pass is ended before resolve_in records more work on the same encoder.
  pass.end();
  // Only the rw × rh rectangle at (rx, ry) of the kW × kH frame is written; the grey stays
  // everywhere else.
  fx.resolve_in(enc, frame.create_view(), rx, ry, rw, rh, kW, kH);
  queue.submit(enc.finish());
  const auto error = device.pop_error_scope();
  // The streamed message, and so error->display(), is only evaluated when the expectation fails.
  EXPECT_FALSE(error.has_value()) << error->display();

  const auto px = queue.read_texture_rgba8(frame);
  auto at = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kW + x) * 4;
    return std::array<int, 4>{px[i], px[i + 1], px[i + 2], px[i + 3]};
  };
  EXPECT_EQ(at(5, 5), (std::array<int, 4>{60, 60, 60, 60})) << "outside the rectangle the frame is kept";
  const auto centre = at(static_cast<std::uint32_t>(rx + rw / 2), static_cast<std::uint32_t>(ry + rh / 2));
  EXPECT_GT(centre[2], centre[0]) << "the sphere is blue";
  EXPECT_EQ(centre[3], 255);

  scene2d::RasterTarget out;
  out.resize(kW, kH);
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      const auto c = at(x, y);
      // Pixels are packed as 0xAARRGGBB with alpha forced to FF, so the PNG is opaque even where
      // the frame's alpha is 60.
      out.pixels[std::size_t{y} * kW + x] = 0xFF000000u | static_cast<std::uint32_t>(c[0]) << 16 |
                                            static_cast<std::uint32_t>(c[1]) << 8 | static_cast<std::uint32_t>(c[2]);
    }
  EXPECT_TRUE(scene2d::write_png(out, ::testing::TempDir() + "glimra-3d-sphere-frame.png").has_value());
}

}  // namespace
