// One drawing interface, three back ends: what each makes of the same calls, and a star field
// drawn on the GPU batch and through the vector scene that should look alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "glimra_raster/gpu.hpp"
#include "glimra_raster/gpu_atlas.hpp"
#include "scene2d/raster.hpp"
#include "vitrel_render/glimra_backend.hpp"
#include "vitrel_render/gpu_canvas.hpp"
#include "vitrel_render/recorder.hpp"

namespace vitrel_render {
namespace {

namespace rg = glimra_raster::gpu;

// Reads raw instance bytes as floats; any trailing bytes short of a full float are dropped.
std::vector<float> floats(const std::vector<std::byte>& bytes) {
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// Decodes the scene's encoding into its draw items, in the order they were added.
std::vector<scene2d::DrawItem> items(const scene2d::Scene& s) {
  std::vector<scene2d::DrawItem> out;
  scene2d::Decoder d(s.encoding());
  while (auto it = d.next()) out.push_back(*it);
  return out;
}

// Three whole points plus a lone x. Both back ends draw two segments and ignore the 5.
constexpr float kPolyline[] = {0, 0, 10, 0, 10, 10, 5};
constexpr float kStrip[] = {0, 0, 10, 0, 0, 10, 10, 10};
// Only two colours for the four strip points, so points 2 and 3 fall back to each back end's
// default.
constexpr Color kStripColors[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
// Channels outside [0,1]: quantized, r gives 255, g gives 0 and b (0.5) gives 128.
constexpr Color kOutOfRange{1.5f, -0.2f, 0.5f, 1};

TEST(Quantize, Channels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.5 × 255 = 127.5 rounds to 128. Infinity is caught by the c > 1 test before rounding.
  const std::pair<float, unsigned> cases[] = {
      {0, 0},      {1, 255}, {1.5f, 255},    {-0.2f, 0},
      {0.5f, 128}, {nan, 0}, {1.0001f, 255}, {std::numeric_limits<float>::infinity(), 255}};
  for (auto [c, want] : cases) EXPECT_EQ(quantize_channel(c), want) << c;
}

// The recorder must keep what the drawing back ends would alter or drop: out-of-range colours,
// empty text, clips and the trailing odd float.
TEST(PlanRecorder, KeepsEveryCallUnchanged) {
  PlanRecorder r;
  r.stroke_polyline(kPolyline, {kOutOfRange, 2});
  r.fill_triangle_strip(kStrip, kStripColors);
  r.draw_text(1, 2, "", kOutOfRange, 12);
  r.push_clip({1, 2, 3, 4});
  r.fill_rect({1, 2, 3, 4}, kOutOfRange);
  r.pop_clip();
  r.stroke_line(1, 2, 3, 4, {kOutOfRange, 1});
  r.stroke_rect({0, 0, 5, 5}, {kOutOfRange, 3});
  const auto& cmds = r.plan().cmds();
  ASSERT_EQ(cmds.size(), 8u);
  const auto& poly = std::get<StrokePolyline>(cmds[0]);
  EXPECT_EQ(poly.points, std::vector<float>(std::begin(kPolyline), std::end(kPolyline)));
  EXPECT_EQ(poly.style.color, kOutOfRange);
  EXPECT_EQ(std::get<FillTriangleStrip>(cmds[1]).colors.size(), 2u);
  EXPECT_EQ(std::get<DrawText>(cmds[2]).text, "");
  EXPECT_EQ(std::get<PushClip>(cmds[3]).rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(std::get<FillRect>(cmds[4]).color, kOutOfRange);
  EXPECT_TRUE(std::holds_alternative<PopClip>(cmds[5]));
  EXPECT_EQ(std::get<StrokeLine>(cmds[6]), (StrokeLine{1, 2, 3, 4, {kOutOfRange, 1}}));
  EXPECT_EQ(std::get<StrokeRect>(cmds[7]).style.width, 3);
}

TEST(GpuSceneCanvas, FillsTheBatch) {
  // The batch is never flushed here, so only its CPU-side instance lists and counters are checked.
  rg::GpuBatch b(nullptr);
  GpuSceneCanvas c(b);
  c.stroke_polyline(kPolyline, {kOutOfRange, 1});
  ASSERT_EQ(b.line_count, 2u);
  auto lines = floats(b.line_instances);
  // Each line instance is nine floats: x0, y0, x1, y1, the rgba colour, then the width.
  EXPECT_EQ(std::vector<float>(lines.begin(), lines.begin() + 9),
            (std::vector<float>{0, 0, 10, 0, 1, 0, 128.0f / 255, 1, 1}));
  EXPECT_EQ(std::vector<float>(lines.begin() + 9, lines.begin() + 13), (std::vector<float>{10, 0, 10, 10}));

  // With one point nothing is added, so the following stroke_line becomes instance 2 and its width
  // sits at float 2 × 9 + 8.
  c.stroke_polyline(std::span(kPolyline, 3), {kOutOfRange, 1});  // one point and a lone x
  c.stroke_line(0, 0, 1, 1, {kOutOfRange, 3});
  EXPECT_EQ(b.line_width, 3);
  lines = floats(b.line_instances);
  EXPECT_EQ(lines[2 * 9 + 8], 3);
  EXPECT_EQ(lines[8], 1);  // the earlier lines keep theirs

  // The four edges become instances 3 to 6, after the three lines already in the batch.
  c.stroke_rect({1, 2, 10, 20}, {kOutOfRange, 2});
  lines = floats(b.line_instances);
  ASSERT_EQ(b.line_count, 7u);
  const float edges[4][4] = {{1, 2, 11, 2}, {11, 2, 11, 22}, {11, 22, 1, 22}, {1, 22, 1, 2}};
  for (int e = 0; e < 4; ++e)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lines[static_cast<std::size_t>((3 + e) * 9 + k)], edges[e][k]) << e;

  c.fill_triangle_strip(kStrip, kStripColors);
  ASSERT_EQ(b.triangle_vertex_count, 6u);
  const auto tris = floats(b.triangle_vertices);
  // Each triangle vertex is six floats, with alpha at offset 5. Vertices 3 to 5 are points 1, 2
  // and 3 of the second triangle.
  const auto alpha = [&](int v) { return tris[static_cast<std::size_t>(v * 6 + 5)]; };
  EXPECT_EQ(alpha(0), 1);  // point 0, red
  EXPECT_EQ(alpha(1), 1);  // point 1, blue
  for (int v : {2, 4, 5}) EXPECT_EQ(alpha(v), 0) << v;  // points 2 and 3: transparent
  EXPECT_EQ(alpha(3), 1);                                 // point 1 again
  // Five floats make only two whole points, fewer than a triangle needs.
  c.fill_triangle_strip(std::span(kStrip, 5), kStripColors);  // two points: nothing
  EXPECT_EQ(b.triangle_vertex_count, 6u);

  c.fill_rect({0, 0, 4, 4}, kOutOfRange);
  // A rect instance is eight floats: x, y, width, height and the rgba colour.
  EXPECT_EQ(floats(b.rect_instances), (std::vector<float>{0, 0, 4, 4, 1, 0, 128.0f / 255, 1}));
  // Text and clips reach Canvas's empty defaults, so no glyph is queued.
  c.draw_text(0, 0, "ignored", kOutOfRange, 12);
  c.push_clip({0, 0, 1, 1});
  c.pop_clip();
  EXPECT_EQ(b.glyph_count, 0u);
}

TEST(SceneCanvas, DrawsIntoTheScene) {
  scene2d::Scene scene;
  glimra_text::Typesetter ts;
  SceneCanvas c(scene, ts);
  c.stroke_polyline(kPolyline, {kOutOfRange, 2});
  c.stroke_polyline(std::span(kPolyline, 3), {kOutOfRange, 2});
  c.fill_triangle_strip(kStrip, kStripColors);
  c.draw_text(0, 0, "", kOutOfRange, 12);
  c.fill_rect({1, 2, 3, 4}, kOutOfRange);
  const auto got = items(scene);
  // Four items: the polyline, the strip's two triangles and the rect. The three-float polyline and
  // the empty text add none.
  ASSERT_EQ(got.size(), 4u);

  const auto& poly = got[0];
  EXPECT_TRUE(poly.is_stroke);
  EXPECT_EQ(poly.line_width, 2);
  EXPECT_EQ(poly.join, scene2d::Join::Round);
  EXPECT_EQ(poly.start_cap, scene2d::Cap::Round);
  EXPECT_EQ(poly.end_cap, scene2d::Cap::Round);
  EXPECT_EQ(poly.miter_limit, 4);
  // One move_to and two line_to calls, one per segment.
  EXPECT_EQ(poly.path.to_bez_path().elements().size(), 3u);  // move and two segments
  EXPECT_EQ(poly.brush.color, scene2d::Color::rgba8(255, 0, 128, 255));

  EXPECT_FALSE(got[1].is_stroke);
  EXPECT_EQ(got[1].brush.color, scene2d::Color::rgba8(128, 0, 128, 255));  // mean of red and blue
  EXPECT_EQ(got[2].brush.color, scene2d::Color::rgba8(0, 0, 255, 255));    // blue alone
  EXPECT_EQ(got[3].brush.color, scene2d::Color::rgba8(255, 0, 128, 255));

  // With an empty colour span every strip triangle averages nothing and comes out transparent
  // black.
  scene2d::Scene none;
  SceneCanvas n(none, ts);
  n.fill_triangle_strip(kStrip, {});
  EXPECT_EQ(items(none)[0].brush.color, scene2d::Color::rgba8(0, 0, 0, 0));
  // Non-empty text does reach the scene, appended as a glyph-run item.
  n.draw_text(3, 4, "Vega", {1, 1, 1, 1}, 14);
  EXPECT_EQ(items(none).back().tag, scene2d::DrawTag::GlyphRun);
}

// --- the same sky on both drawing back ends --------------------------------------------------

constexpr std::uint32_t kW = 320, kH = 200;
// The same night colour clears the GPU target and serves as the vector rasterizer's background.
constexpr ::gpu::Color kNight{0.02, 0.03, 0.08, 1};

struct Star {
  float x, y, size;
  Color color;
};

std::vector<Star> stars() {
  // A fixed seed keeps the field the same on every run. Floored coordinates and sizes make each
  // star an exact pixel square on both back ends.
  std::mt19937 rng(7);
  // Bounds of kW − 4 and kH − 4 keep every square, at most 2 pixels wide after flooring, inside
  // the target.
  std::uniform_real_distribution<float> ux(0, kW - 4), uy(0, kH - 4), us(1, 3), ut(0.6f, 1);
  std::vector<Star> out;
  for (int i = 0; i < 2000; ++i) {
    const float t = ut(rng);
    out.push_back({std::floor(ux(rng)), std::floor(uy(rng)), std::floor(us(rng)), {t, t, 1, 0.9f}});
  }
  return out;
}

// Drawing code written once against the interface.
void draw_sky(Canvas& c, const std::vector<Star>& field) {
  for (const auto& s : field) c.fill_rect({s.x, s.y, s.size, s.size}, s.color);
  const float constellation[] = {40, 150, 80, 120, 130, 135, 170, 90, 220, 100};
  c.stroke_polyline(constellation, {{0.4f, 0.8f, 1, 0.8f}, 2});
  c.stroke_line(0, 180, 320, 180, {{0.9f, 0.6f, 0.2f, 1}, 3});
  // The points zigzag bottom-left, top-left, bottom-right, top-right, so the strip's two triangles
  // cover the band y = 185 to 200.
  const float ground[] = {0, 200, 0, 185, 320, 200, 320, 185};
  const Color ground_colors[] = {
      {0.1f, 0.3f, 0.1f, 1}, {0.1f, 0.3f, 0.1f, 1}, {0.1f, 0.3f, 0.1f, 1}, {0.1f, 0.3f, 0.1f, 1}};
  c.fill_triangle_strip(ground, ground_colors);
  c.stroke_rect({250, 20, 50, 40}, {{1, 0.3f, 0.3f, 1}, 2});
  // Only the scene back end draws this label; the GPU canvas drops it.
  c.draw_text(252, 64, "M42", {1, 1, 1, 1}, 12);
}

// A stroke of 0 means a filled disc; otherwise the disc is a ring whose band is stroke wide.
struct Disc {
  float x, y, r, stroke;
  Color color;
};
constexpr Disc kDiscs[] = {{60, 40, 14, 0, {1, 0.85f, 0.4f, 1}},
                           {110, 45, 9, 0, {0.7f, 0.8f, 1, 0.9f}},
                           {160, 40, 16, 2.5f, {0.9f, 0.9f, 0.9f, 1}},
                           {205, 45, 6, 0, {1, 0.5f, 0.3f, 1}}};

// Turns straight RGBA8 bytes into the premultiplied ARGB words RasterTarget holds. For example, r
// = 255 at a = 128 stores 128, with integer division truncating.
scene2d::RasterTarget to_raster(const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t h) {
  scene2d::RasterTarget t;
  t.resize(w, h);
  for (std::size_t i = 0; i < t.pixels.size(); ++i) {
    const std::uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
    t.pixels[i] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
  }
  return t;
}

// Unpacks a pixel into r, g, b, a, with alpha taken from the top byte.
std::array<int, 4> raster_px(const scene2d::RasterTarget& t, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t p = t.at(x, y);
  return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255),
          static_cast<int>(p >> 24)};
}

TEST(CanvasBackEnds, TheSameSkyOnTheGpuBatchAndTheVectorScene) {
  // The test needs a real GPU device and fails its first assertion when none is available.
  auto hal = glimra_hal::Hal::new_inner();
  ASSERT_TRUE(hal.has_value()) << hal.error().display();
  auto& dev = *hal->device;
  auto pipes = rg::GpuPipelines::shared(dev);
  glimra_text::Typesetter ts;
  const auto field = stars();

  // The vector scene: the canvas, then the discs and a label as the scene's own shapes.
  scene2d::Scene scene;
  SceneCanvas sc(scene, ts);
  draw_sky(sc, field);
  for (const auto& d : kDiscs) {
    const scene2d::Color col{d.color.r, d.color.g, d.color.b, d.color.a};
    // The circle's radius is reduced by half the band, so for r = 16 and stroke 2.5 the band runs
    // from 13.5 to 16. That puts the "ring band" probe, 15 from the centre, inside it.
    if (d.stroke > 0)
      scene.stroke(scene2d::Stroke(d.stroke), scene2d::Affine::identity(), col, std::nullopt,
                   scene2d::Circle{{d.x, d.y}, d.r - d.stroke / 2});
    else
      scene.fill(scene2d::Fill::NonZero, scene2d::Affine::identity(), col, std::nullopt,
                 scene2d::Circle{{d.x, d.y}, d.r});
  }
  sc.draw_text(40, 64, "Sirius", {0.6f, 0.9f, 1, 1}, 16);
  scene2d::RasterTarget want;
  want.resize(kW, kH);
  scene2d::rasterize(scene, want,
                     {static_cast<float>(kNight.r), static_cast<float>(kNight.g), static_cast<float>(kNight.b), 1});

  // The glyph atlas: the label's coverage, rasterised once on the CPU.
  constexpr std::uint32_t kAtlas = 64;
  scene2d::Scene label;
  // The label is rendered white at the origin on a transparent target, so each pixel's alpha is
  // the glyph coverage the atlas needs.
  SceneCanvas(label, ts).draw_text(0, 0, "Sirius", {1, 1, 1, 1}, 16);
  scene2d::RasterTarget cover;
  cover.resize(kAtlas, kAtlas);
  scene2d::rasterize(label, cover, {0, 0, 0, 0});
  std::vector<std::uint8_t> cpu(kAtlas * kAtlas);
  for (std::size_t i = 0; i < cpu.size(); ++i) cpu[i] = static_cast<std::uint8_t>(cover.pixels[i] >> 24);
  auto atlas = glimra_raster::gpu_atlas::AtlasTextura::create(dev, *pipes, kAtlas);
  atlas.subir(*hal->queue, cpu, 0, 0, kAtlas, 20);

  // The GPU batch: the same canvas calls, the discs and the label as a glyph quad.
  rg::GpuBatch batch(pipes);
  GpuSceneCanvas gc(batch);
  draw_sky(gc, field);
  // The same discs go through the batch's ring primitive; like the scene circles, they pass
  // unquantized colours.
  for (const auto& d : kDiscs) batch.add_ring(d.x, d.y, d.r, d.stroke, {d.color.r, d.color.g, d.color.b, d.color.a});
  batch.atlas = atlas.bind_group;
  batch.add_glyph(40, 64, kAtlas, 20, 0, 0, 1, 20.0f / kAtlas, {0.6f, 0.9f, 1, 1});
  auto target = glimra_hal::create_intermediate(dev, kW, kH).texture;
  auto enc = dev.create_command_encoder("sky");
  // The batch is consumed by flush, which clears the target to the night colour before drawing.
  std::move(batch).flush(dev, *hal->queue, enc, target.create_view(), kW, kH, rg::TargetLoad::clear(kNight));
  hal->queue->submit(enc.finish());
  // The readback is converted to the same premultiplied form as want, so the pixels compare
  // directly.
  const auto got = to_raster(hal->queue->read_texture_rgba8(target), kW, kH);

  // Both pictures are written to the test's temp directory for side-by-side inspection.
  ASSERT_TRUE(scene2d::write_png(got, ::testing::TempDir() + "vitrel-sky-gpu-batch.png").has_value());
  ASSERT_TRUE(scene2d::write_png(want, ::testing::TempDir() + "vitrel-sky-vector-scene.png").has_value());

  // Inside shapes both agree; edges differ only by anti-aliasing.
  struct Probe {
    std::uint32_t x, y;
    const char* what;
  };
  // The probes avoid anti-aliased shape edges. Each channel may differ by up to 8.
  const Probe probes[] = {{60, 40, "disc centre"},       {160, 40, "ring hole"}, {160, 25, "ring band"},
                          {100, 180, "horizon line"},    {10, 196, "ground"},    {275, 21, "rectangle edge"},
                          {275, 40, "inside rectangle"}, {300, 120, "night"}};
  for (const auto& p : probes) {
    const auto a = raster_px(got, p.x, p.y), b = raster_px(want, p.x, p.y);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], b[c], 8) << p.what << " channel " << c;
  }
  int same = 0;
  for (const auto& s : field) {
    // The cast is exact because every star position was already floored; the probe is each
    // square's top-left pixel.
    const auto x = static_cast<std::uint32_t>(s.x), y = static_cast<std::uint32_t>(s.y);
    const auto a = raster_px(got, x, y), b = raster_px(want, x, y);
    bool near = true;
    for (int c = 0; c < 4; ++c) near = near && std::abs(a[c] - b[c]) <= 3;
    same += near ? 1 : 0;
  }
  // At least 1600 of the 2000 stars must match within 3 per channel, leaving room for stars whose
  // pixel ends up under later shapes or edges.
  EXPECT_GT(same, 1600) << "star squares should land on the same pixels";
}

}  // namespace
}  // namespace vitrel_render
