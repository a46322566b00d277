// One celestial-sphere frame on llvmpipe: sky backdrop, the sphere mesh, 500 billboards, lines,
// glows and bloom at scale 2, composited into a 600 × 600 rectangle of the frame, waited for.
// Target: one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "glimra_3d/glow.hpp"
#include "glimra_3d/lines.hpp"
#include "glimra_3d/postfx.hpp"
#include "glimra_3d/renderer.hpp"
#include "glimra_3d/sky.hpp"
#include "glimra_hal/hal.hpp"

namespace {

using namespace glimra_3d;
constexpr auto kFmt = gpu::TextureFormat::Rgba8Unorm;

// Returns w × h RGBA bytes. Grey comes from the high bits of byte index × 2654435761: i = 4 gives
// 10617743044 >> 27 = 79. Alpha is alpha_edge in column 0 and 255 everywhere else.
std::vector<std::uint8_t> filled(std::uint32_t w, std::uint32_t h, std::uint8_t alpha_edge) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const auto v = static_cast<std::uint8_t>((i * 2654435761u) >> 27);
    px[i] = px[i + 1] = px[i + 2] = v;
    px[i + 3] = (i / 4) % w == 0 ? alpha_edge : 255;
  }
  return px;
}

void BM_SphereFrame(benchmark::State& state) {
  auto hal = glimra_hal::Hal::new_inner();
  if (!hal) {
    state.SkipWithError(hal.error().display().c_str());
    return;
  }
  auto& device = *hal->device;
  auto& queue = *hal->queue;
  constexpr std::uint32_t kW = 1200, kH = 860;
  gpu::TextureDescriptor td;
  td.label = "frame";
  td.size = {kW, kH, 1};
  td.usage = gpu::usage::kRenderAttachment | gpu::usage::kTextureBinding;
  // One 1200 × 860 texture, drawn into as a render attachment and bindable for sampling, is reused
  // by every frame.
  auto frame = device.create_texture(td);

  SkyBackdrop sky(device, kFmt);
  // The sky texture is fully opaque. Both atlases below pass 0, so their first column is
  // transparent.
  const auto field = filled(2048, 512, 255);
  sky.set_texture(device, queue, 2048, 512, field);
  const auto sphere = mesh::uv_sphere(28, 56);
  std::vector<Vertex3d> vertices;
  for (const Vec3 p : sphere.positions) vertices.push_back({p, {0.05f, 0.16f, 0.34f}});
  Renderer3d globe = Renderer3d::with_mesh(device, kFmt, vertices, sphere.indices);
  globe.model = Mat4::scale(0.23f);
  Billboards bodies(device, kFmt);
  const auto bb_atlas = filled(48, 48, 0);
  bodies.set_atlas(device, queue, 48, 48, bb_atlas);
  Glows glows(device, kFmt);
  const auto glow_atlas = filled(64, 64, 0);
  glows.set_atlas(device, queue, 64, 64, glow_atlas);
  Lines3d lines(device, kFmt);
  PostFx fx(device, kFmt);

  std::vector<Billboard> bbs, gls;
  std::vector<LineVertex> segs;
  // Spreads 500 points over the unit sphere. Each step turns by 2.399963 rad while z falls evenly
  // from 0.999 to −0.999, and r = √(1 − z²) keeps each point at radius 1.
  for (int i = 0; i < 500; ++i) {
    const float a = static_cast<float>(i) * 2.399963f, z = 1 - 2 * (static_cast<float>(i) + 0.5f) / 500;
    const float r = std::sqrt(1 - z * z);
    const Vec3 at{r * std::cos(a), z, r * std::sin(a)};
    bbs.push_back({at, {0.03f, 0.03f}, {0, 0}, {1, 1}, {1, 1, 1, 1}});
    // Every tenth point, 50 in all, also gets a larger, warmer glow.
    if (i % 10 == 0) gls.push_back({at, {0.2f, 0.2f}, {0, 0}, {1, 1}, {1, 0.9f, 0.6f, 0.8f}});
    // Joins each point to the one before it: 499 segments, 998 line vertices.
    if (i > 0) {
      segs.push_back({bbs[static_cast<std::size_t>(i) - 1].centre, {0.5f, 0.7f, 1, 0.5f}});
      segs.push_back({at, {0.5f, 0.7f, 1, 0.5f}});
    }
  }
  constexpr float rw = 600, rh = 600;
  float yaw = 0;
  for (auto _ : state) {
    // Turning the camera 0.01 rad every frame changes the view, so each frame's uploads carry new
    // data.
    yaw += 0.01f;
    const Camera3d cam = Camera3d::orbit({0, 0, 0}, yaw, 0.3f, 3);
    // Billboards, glows and lines are set again every frame, so their buffer uploads are part of
    // the timed cost.
    bodies.set_billboards(device, bbs);
    glows.set_glows(device, gls);
    lines.set_lines(device, segs);
    fx.prepare(device, queue, 600, 600);
    // 2·atan(tan(π/6)) evaluates to π/3.
    sky.upload(queue, {yaw, 0.3f, 2 * std::atan(std::tan(std::numbers::pi_v<float> / 6)), 1, 1, 1, 1, 0, true});
    globe.upload(queue, 1, cam);
    bodies.upload(queue, 1, cam);
    lines.upload(queue, cam.view_proj(1));
    glows.upload(queue, 1, cam);
    auto enc = device.create_command_encoder("sphere");
    auto pass = fx.scene_pass(enc, {3.0 / 255, 4.0 / 255, 11.0 / 255, 1});
    sky.draw(pass);
    globe.draw(pass);
    bodies.draw(pass);
    lines.draw(pass);
    glows.draw(pass);
    // The scene pass must end before resolve_in records its own work on the same encoder.
    pass.end();
    // Composites the 600 × 600 scene at (300, 130). It ends at 900 × 730, inside the 1200 × 860
    // frame.
    fx.resolve_in(enc, frame.create_view(), 300, 130, rw, rh, kW, kH);
    queue.submit(enc.finish());
    // Waiting for the queue puts the GPU's work inside the real-time measurement.
    queue.wait_idle();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
