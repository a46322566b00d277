// The shape batch and the glyph atlas on the real stack (EGL surfaceless, llvmpipe): records,
// regions and chunks, then pixels read back from the target.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "glimra_raster/gpu.hpp"
#include "glimra_raster/gpu_atlas.hpp"
#include "gpu/testing.hpp"

namespace {

namespace rg = glimra_raster::gpu;
using rg::GpuBatch;
using rg::Rgba;
using Px = std::array<int, 4>;

// The colours are RGBA floats in 0..1.
constexpr Rgba kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

// Reinterprets instance bytes as floats. Trailing bytes that do not make a whole float are
// dropped.
std::vector<float> floats(const std::vector<std::byte>& bytes) {
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// flush_region rounds the scissor origin down to even and widens the size so the far edge stays
// put: {5,7,10,10} becomes origin (4,6) with size 11×11, ending at 15 and 17. Target sizes round
// up (7.6 gives 8), 0, negative and NaN become 1, and 1e12 saturates at the uint32 maximum.
TEST(GpuRegion, ScissorTargetSizeAndEvenOrigin) {
  using rg::Region;
  using rg::ScissorRect;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float w, h;
    std::optional<ScissorRect> scissor;
    std::optional<Region> want;
  };
  // Each Region is read here as x, y, width, height, then the target's width and height.
  const Case cases[] = {
      {100, 100, std::nullopt, Region{0, 0, 100, 100, 100, 100}},
      {100, 100, ScissorRect{5, 7, 10, 10}, Region{4, 6, 11, 11, 100, 100}},
      {100, 100, ScissorRect{4, 6, 10, 10}, Region{4, 6, 10, 10, 100, 100}},
      {100, 100, ScissorRect{95, 99, 10, 10}, Region{94, 98, 6, 2, 100, 100}},  // cut at the target's edge
      {100, 100, ScissorRect{100, 0, 10, 10}, std::nullopt},                    // wholly outside
      {100, 100, ScissorRect{3, 3, 0, 10}, std::nullopt},
      {0, 7.6f, std::nullopt, Region{0, 0, 1, 8, 1, 8}},
      {-5, nan, std::nullopt, Region{0, 0, 1, 1, 1, 1}},
      {nan, 1e12f, std::nullopt, Region{0, 0, 1, 4294967295u, 1, 4294967295u}},
  };
  for (const auto& c : cases) EXPECT_EQ(rg::flush_region(c.w, c.h, c.scissor), c.want) << c.w << " x " << c.h;
}

// The arguments are unit bytes, maximum buffer bytes and the multiple. For example, 24 bytes with
// a 100-byte limit fits 4 units, which rounds down to 3. A limit under one multiple still gives
// one multiple, and a 1-byte unit under an unbounded limit saturates at the uint32 maximum.
TEST(GpuChunks, UnitsPerChunk) {
  EXPECT_EQ(rg::units_per_chunk(24, 72, 3), 3u);
  EXPECT_EQ(rg::units_per_chunk(24, 100, 3), 3u);     // 4 fit, whole triangles only
  EXPECT_EQ(rg::units_per_chunk(24, 10, 3), 3u);      // at least one multiple
  EXPECT_EQ(rg::units_per_chunk(0, 5, 0), 5u);        // sizes of 0 count as 1
  EXPECT_EQ(rg::units_per_chunk(1, ~0ull, 1), 4294967295u);
}

// A batch with no pipelines still records instances on the CPU side, which is all this test
// checks.
TEST(GpuBatchRecords, LinesPolylinesRingsAndCounts) {
  GpuBatch b(nullptr);
  b.add_line(0, 0, 1, 1, kRed);
  b.line_width = 3;
  b.add_line(2, 2, 3, 3, kBlue);
  // Each line instance is nine floats: the ends at 0-3, the colour at 4-7 and the width at 8.
  const auto lines = floats(b.line_instances);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[8], 1.0f);  // each line keeps the width it was added with
  EXPECT_EQ(lines[17], 3.0f);
  EXPECT_EQ(lines[4], 1.0f);  // red

  // A one-point polyline adds no segment; five points add four, taking the count from 2 to 6.
  const std::pair<float, float> one[] = {{1, 1}};
  b.add_polyline(one, kRed);
  EXPECT_EQ(b.line_count, 2u);
  const std::pair<float, float> five[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  b.add_polyline(five, kRed);
  EXPECT_EQ(b.line_count, 6u);
  EXPECT_EQ(b.line_instances.size(), 6u * rg::kLineBytes);

  b.add_ring(5, 5, 4, -1, kRed);
  b.add_ring(5, 5, 4, std::numeric_limits<float>::quiet_NaN(), kRed);
  b.add_ring(5, 5, 4, 9, kRed);
  b.add_disc(5, 5, 4, kRed);
  // Each disc instance is eight floats with the stroke at index 3. Negative and NaN strokes are
  // stored as 0, and a plain disc stores 0 too.
  const auto discs = floats(b.disc_instances);
  EXPECT_EQ(discs[3], 0.0f);
  EXPECT_EQ(discs[11], 0.0f);
  EXPECT_EQ(discs[19], 9.0f);  // kept; the shader clamps the hole
  EXPECT_EQ(discs[27], 0.0f);

  // A maximum of 0 bytes is raised to 1.
  b.max_buffer_bytes(0);
  EXPECT_EQ(b.maximum_buffer_bytes, 1u);
}

// Runs on a real device. Each test gets a fresh hal and the shared default pipelines for its
// device.
class GpuBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = glimra_hal::Hal::new_inner();
    ASSERT_TRUE(h.has_value()) << h.error().display();
    hal = *h;
    pipes = rg::GpuPipelines::shared(*hal.device);
  }
  ::gpu::Texture target(std::uint32_t w, std::uint32_t h) {
    return glimra_hal::create_intermediate(*hal.device, w, h).texture;
  }
  // Flushes onto `t` and reads it back; also reports how many commands were recorded.
  std::vector<std::uint8_t> run(GpuBatch&& b, const ::gpu::Texture& t, rg::TargetLoad load,
                                std::size_t* recorded = nullptr) {
    // flush consumes the batch. command_count is read before finish closes the encoder.
    auto enc = hal.device->create_command_encoder("test");
    std::move(b).flush(*hal.device, *hal.queue, enc, t.create_view(), static_cast<float>(t.width()),
                       static_cast<float>(t.height()), load);
    if (recorded) *recorded = enc.command_count();
    hal.queue->submit(enc.finish());
    return hal.queue->read_texture_rgba8(t);
  }
  static Px px(const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    // Pixel (x, y) starts at byte (y*w+x)*4 in the tightly packed RGBA8 readback.
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  static void expect_px(const Px& got, const Px& want, const char* what) {
    // A tolerance of 2 per channel absorbs rounding between float colours and 8-bit storage.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 2) << what << " channel " << c;
  }
  static constexpr ::gpu::Color kBlack{0, 0, 0, 1};
  glimra_hal::Hal hal;
  std::shared_ptr<const rg::GpuPipelines> pipes;
};

// Building both sampling sets inside a validation scope surfaces any shader or pipeline error as a
// popped error.
TEST_F(GpuBatchTest, EveryShaderCompilesAndPipelinesFollowTheDevice) {
  for (const auto sampling : {rg::Sampling::Multisampled, rg::Sampling::Direct}) {
    hal.device->push_error_scope(::gpu::ErrorFilter::Validation);
    auto own = rg::GpuPipelines::create(*hal.device, ::gpu::TextureFormat::Rgba8Unorm, sampling);
    EXPECT_FALSE(hal.device->pop_error_scope().has_value());
  }
  // The shared cell is keyed by device and sampling: repeated calls return the same pointer, and
  // the Direct set is a different one.
  EXPECT_EQ(rg::GpuPipelines::shared(*hal.device), pipes);  // built once per device
  const auto direct = rg::GpuPipelines::shared(*hal.device, rg::Sampling::Direct);
  EXPECT_NE(direct, pipes);
  EXPECT_EQ(rg::GpuPipelines::shared(*hal.device, rg::Sampling::Direct), direct);

  // After a loss the shared cell hands out pipelines of the new device, and they draw there.
  // (Devices straight from the adapter: the stack's process-wide loss flag stays untouched.)
  auto first = hal.adapter->request_device({"first", hal.device->limits(), ::gpu::MemoryHints::Performance, false});
  ASSERT_TRUE(first.has_value());
  // Pipelines built for the first device, kept to show that the second device gets new ones.
  auto old = rg::GpuPipelines::shared(*first->device);
  ::gpu::testing::lose_device(*first->device, "test loss");
  auto second = hal.adapter->request_device({"second", hal.device->limits(), ::gpu::MemoryHints::Performance, false});
  ASSERT_TRUE(second.has_value());
  hal.device = second->device;
  hal.queue = second->queue;
  pipes = rg::GpuPipelines::shared(*hal.device);
  EXPECT_NE(pipes, old);
  EXPECT_EQ(pipes->device_id, hal.device->id());
  // Each set must actually draw on the replacement device, not just be built there.
  for (const auto sampling : {rg::Sampling::Multisampled, rg::Sampling::Direct}) {
    GpuBatch b(rg::GpuPipelines::shared(*hal.device, sampling));
    EXPECT_EQ(b.pipelines().device_id, hal.device->id());
    b.add_rect(0, 0, 4, 4, kRed);
    auto t = target(4, 4);
    expect_px(px(run(std::move(b), t, rg::TargetLoad::clear(kBlack)), 4, 2, 2), {255, 0, 0, 255}, "new device");
  }
}

// The kinds are drawn in a fixed order that ignores the order they were added: the line lies above
// the rectangle even though the rectangle came later.
TEST_F(GpuBatchTest, KindsDrawInFixedOrder) {
  auto t = target(32, 32);
  GpuBatch b(pipes);
  b.line_width = 6;
  b.add_line(0, 16, 32, 16, kBlue);
  b.add_rect(8, 8, 16, 16, kRed);  // added later, still below the line
  b.add_tri(0, 0, 8, 0, 0, 8, kWhite, kWhite, kWhite);
  const auto rgba = run(std::move(b), t, rg::TargetLoad::clear(kBlack));
  expect_px(px(rgba, 32, 16, 16), {0, 0, 255, 255}, "line over rectangle");
  expect_px(px(rgba, 32, 16, 10), {255, 0, 0, 255}, "rectangle");
  expect_px(px(rgba, 32, 1, 1), {255, 255, 255, 255}, "triangle");
  expect_px(px(rgba, 32, 28, 28), {0, 0, 0, 255}, "background");
  // Square ends: the line stops at its end points' x.
  expect_px(px(rgba, 32, 31, 16), {0, 0, 255, 255}, "line end");
}

// At pixel 26, the centre 26.5 lies 10.5 from the disc's centre, just past radius 10, so its alpha
// is partial. Ring pixel (48,7), centred at (48.5,7.5), lies about 8.5 away, between the inner
// radius 7 and the outer radius 10.
TEST_F(GpuBatchTest, DiscsAndRingsAreSmoothAndRingsWithoutHoleAreFilled) {
  auto t = target(64, 32);
  GpuBatch b(pipes);
  b.add_disc(16, 16, 10, kWhite);
  b.add_ring(48, 16, 10, 3, kWhite);
  const auto rgba = run(std::move(b), t, rg::TargetLoad::clear({0, 0, 0, 0}));
  expect_px(px(rgba, 64, 16, 16), {255, 255, 255, 255}, "disc centre");
  expect_px(px(rgba, 64, 16, 2), {0, 0, 0, 0}, "outside");
  const int edge = px(rgba, 64, 26, 16)[3];  // the pixel the rim crosses
  EXPECT_GT(edge, 40);
  EXPECT_LT(edge, 215);
  expect_px(px(rgba, 64, 48, 16), {0, 0, 0, 0}, "ring hole");
  expect_px(px(rgba, 64, 48, 7), {255, 255, 255, 255}, "ring band");

  // Strokes of 0 and below are stored as 0 and fill the disc. Strokes of 10 and 25 leave an inner
  // radius clamped to 0, so the shader skips the hole.
  for (float stroke : {0.0f, -2.0f, 10.0f, 25.0f}) {
    auto u = target(32, 32);
    GpuBatch r(pipes);
    r.add_ring(16, 16, 10, stroke, kWhite);
    const auto got = run(std::move(r), u, rg::TargetLoad::clear({0, 0, 0, 0}));
    for (std::uint32_t x : {15u, 16u, 20u}) expect_px(px(got, 32, x, 16), {255, 255, 255, 255}, "filled ring");
  }
}

// A clear happens even with nothing to draw. With keep and no shapes, no commands are recorded,
// and glyphs without an atlas bind group are skipped while other kinds still draw.
TEST_F(GpuBatchTest, EmptyBatchesAndGlyphsWithoutAtlas) {
  auto t = target(8, 8);
  run(GpuBatch(pipes), t, rg::TargetLoad::clear({0, 1, 0, 1}));  // a requested clear still happens
  expect_px(px(hal.queue->read_texture_rgba8(t), 8, 3, 3), {0, 255, 0, 255}, "cleared");

  std::size_t recorded = 99;
  run(GpuBatch(pipes), t, rg::TargetLoad::keep(), &recorded);
  EXPECT_EQ(recorded, 0u);

  GpuBatch glyphs_only(pipes);
  glyphs_only.add_glyph(0, 0, 8, 8, 0, 0, 1, 1, kRed);
  const auto kept = run(std::move(glyphs_only), t, rg::TargetLoad::keep(), &recorded);
  EXPECT_EQ(recorded, 0u);
  expect_px(px(kept, 8, 3, 3), {0, 255, 0, 255}, "untouched");

  GpuBatch mixed(pipes);
  mixed.add_glyph(0, 0, 8, 8, 0, 0, 1, 1, kRed);
  mixed.add_rect(0, 0, 4, 8, kBlue);
  const auto drawn = run(std::move(mixed), t, rg::TargetLoad::keep());
  expect_px(px(drawn, 8, 1, 3), {0, 0, 255, 255}, "rect drawn");
  expect_px(px(drawn, 8, 6, 3), {0, 255, 0, 255}, "glyph skipped");

  GpuBatch outside(pipes);
  outside.add_rect(0, 0, 8, 8, kRed);
  // The scissor starts at x 8 on an 8-wide target, so the region is empty. Nothing is recorded,
  // not even the requested clear.
  outside.scissor = rg::ScissorRect{8, 0, 4, 4};
  run(std::move(outside), t, rg::TargetLoad::clear(kBlack), &recorded);
  EXPECT_EQ(recorded, 0u);
}

// The region's origin is rounded to (4,6), so pixel (4,6) is covered. Its far edge stays at
// (15,17) exclusive, so pixel (14,16) is inside and (15,16) is not. Half-alpha red over blue gives
// about (128,0,127).
TEST_F(GpuBatchTest, ScissorLimitsTheCompositeAndKeepsTargetCoordinates) {
  // Both sets: a large rectangle and many small ones (point sprites in the direct set).
  const auto direct = rg::GpuPipelines::shared(*hal.device, rg::Sampling::Direct);
  for (const auto& set : {pipes, direct}) {
    for (const bool dots : {false, true}) {
      auto t = target(32, 32);
      GpuBatch base(set);
      base.add_rect(0, 0, 32, 32, kBlue);
      run(std::move(base), t, rg::TargetLoad::clear(kBlack));
      GpuBatch b(set);
      b.scissor = rg::ScissorRect{5, 7, 10, 10};
      // 2×2 rectangles, which the direct set draws as point sprites.
      if (dots) {
        for (int y = 0; y < 32; y += 2)
          for (int x = 0; x < 32; x += 2) b.add_rect(float(x), float(y), 2, 2, {1, 0, 0, 0.5f});
      } else {
        b.add_rect(0, 0, 32, 32, {1, 0, 0, 0.5f});
      }
      const auto rgba = run(std::move(b), t, rg::TargetLoad::keep());
      SCOPED_TRACE(set == direct ? (dots ? "direct, dots" : "direct, rectangle") : "multisampled");
      expect_px(px(rgba, 32, 4, 6), {128, 0, 127, 255}, "region corner (even origin)");
      expect_px(px(rgba, 32, 14, 16), {128, 0, 127, 255}, "region far corner");
      expect_px(px(rgba, 32, 15, 16), {0, 0, 255, 255}, "right of the region");
      expect_px(px(rgba, 32, 3, 6), {0, 0, 255, 255}, "left of the region");
      expect_px(px(rgba, 32, 8, 17), {0, 0, 255, 255}, "below the region");
    }
  }
}

// Without multisampling, a rectangle's edge pixels take the share of the pixel it covers, the
// small ones (point sprites) as the large ones; and rectangles still lie in the order added.
TEST_F(GpuBatchTest, DirectRectanglesCoverPixelsExactlyInOrder) {
  const auto direct = rg::GpuPipelines::shared(*hal.device, rg::Sampling::Direct);
  auto t = target(64, 24);
  GpuBatch b(direct);
  // Rectangle 2.5..3.5 covers a quarter of each of four pixels, so alpha 64. Rectangle 20.5..23.5
  // by 10..13 half covers columns 20 and 23, so 128. Size (-2,-1.5) at (50,11) spans x 48..50 and
  // y 9.5..11, so pixel (48,9) is half covered.
  b.add_rect(2.5f, 2.5f, 1, 1, kWhite);          // a dot across four pixels
  b.add_rect(20.5f, 10, 3, 3, kWhite);          // a dot with half-covered columns
  b.add_rect(50, 11, -2, -1.5f, kWhite);         // negative sizes span back from the corner
  b.add_rect(10.5f, 4, 40, 1.5f, kWhite);        // wider than a sprite: a quad
  const auto rgba = run(std::move(b), t, rg::TargetLoad::clear({0, 0, 0, 0}));
  struct Probe {
    std::uint32_t x, y;
    int alpha;
  };
  for (const Probe& c : {Probe{2, 2, 64},
                         {3, 3, 64},
                         {1, 2, 0},
                         {4, 3, 0},
                         {20, 11, 128},
                         {21, 11, 255},
                         {23, 12, 128},
                         {24, 11, 0},
                         {48, 9, 128},
                         {49, 10, 255},
                         {50, 10, 0},
                         {10, 4, 128},
                         {30, 4, 255},
                         {30, 5, 128},
                         {30, 6, 0},
                         {50, 4, 128}}) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
    expect_px(px(rgba, 64, c.x, c.y), {c.alpha, c.alpha, c.alpha, c.alpha}, "coverage");
  }

  // Large, small, large: the dot lies above the first rectangle and below the last.
  auto u = target(48, 8);
  // Large, small and large rectangles: with the dot between them, drawing in added order puts it
  // above the first and below the last.
  GpuBatch o(direct);
  o.add_rect(0, 0, 48, 8, kRed);
  o.add_rect(4, 2, 4, 4, kBlue);
  o.add_rect(6, 0, 40, 8, kWhite);
  const auto order = run(std::move(o), u, rg::TargetLoad::clear(kBlack));
  expect_px(px(order, 48, 1, 4), {255, 0, 0, 255}, "first");
  expect_px(px(order, 48, 4, 4), {0, 0, 255, 255}, "dot over the first");
  expect_px(px(order, 48, 7, 4), {255, 255, 255, 255}, "last over the dot");
}

TEST_F(GpuBatchTest, TrianglesAreChunkedWholeAndTheIncompleteOneIsDropped) {
  std::vector<std::byte> five(5 * rg::kTriVertexBytes, std::byte{0});
  // Five vertices, whole triangles only, and 72 bytes a buffer give chunks of 3 and 2 vertices;
  // the first chunk's 72 bytes show 24 bytes a vertex. Empty input gives no chunks.
  const auto chunks = rg::chunked_buffers(*hal.device, *hal.queue, "t", five, rg::kTriVertexBytes, 3, 72);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].second, 3u);
  EXPECT_EQ(chunks[1].second, 2u);
  EXPECT_EQ(chunks[0].first.size(), 72u);
  EXPECT_TRUE(rg::chunked_buffers(*hal.device, *hal.queue, "t", {}, 24, 3, 72).empty());

  auto t = target(16, 16);
  GpuBatch b(pipes);
  // A 72-byte limit holds one triangle per buffer, so the two extra vertices fill a second buffer
  // and never form a triangle.
  b.max_buffer_bytes(72);
  b.add_tri(0, 0, 8, 0, 0, 8, kRed, kRed, kRed);       // first buffer
  b.push_tri_vert(8, 8, kBlue);                          // second buffer: two vertices only
  b.push_tri_vert(16, 8, kBlue);
  const auto rgba = run(std::move(b), t, rg::TargetLoad::clear(kBlack));
  expect_px(px(rgba, 16, 1, 1), {255, 0, 0, 255}, "whole triangle");
  for (std::uint32_t x = 8; x < 16; ++x) expect_px(px(rgba, 16, x, 9), {0, 0, 0, 255}, "incomplete triangle");
}

TEST_F(GpuBatchTest, AtlasUploadsClippedRectanglesAndTintsGlyphs) {
  // A requested size of 0 is raised to 1.
  auto tiny = glimra_raster::gpu_atlas::AtlasTextura::create(*hal.device, *pipes, 0);
  EXPECT_EQ(tiny.size, 1u);
  EXPECT_EQ(tiny.texture.width(), 1u);

  auto atlas = glimra_raster::gpu_atlas::AtlasTextura::create(*hal.device, *pipes, 8);
  std::vector<std::uint8_t> cpu(64, 0);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) cpu[y * 8 + x] = static_cast<std::uint8_t>(10 * x + y + 1);
  // Only columns 6 and 7 of rows 2-4 reach the texture. The readback's red channel carries the R8
  // value.
  atlas.subir(*hal.queue, cpu, 6, 2, 5, 3);  // hangs 3 columns over the right edge
  atlas.subir(*hal.queue, cpu, 8, 0, 1, 1);  // starts outside: nothing
  const auto got = hal.queue->read_texture_rgba8(atlas.texture);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) {
      const bool inside = x >= 6 && y >= 2 && y < 5;
      EXPECT_EQ(got[(y * 8 + x) * 4], inside ? cpu[y * 8 + x] : 0) << x << "," << y;
    }

  // A glyph quad samples coverage and tints it; full coverage gives the colour itself.
  std::vector<std::uint8_t> full(64, 255);
  // Marks the atlas's top-left 4×4 as full coverage. The first glyph samples uv 0..0.5, all inside
  // it. The second samples 0.5..1, which is mostly uncovered, so pixel (15,15) stays black.
  atlas.subir(*hal.queue, full, 0, 0, 4, 4);
  auto t = target(16, 16);
  GpuBatch b(pipes);
  b.atlas = atlas.bind_group;
  b.add_glyph(0, 0, 8, 8, 0, 0, 0.5f, 0.5f, {0, 1, 0, 1});
  b.add_glyph(8, 8, 8, 8, 0.5f, 0.5f, 1, 1, {0, 1, 0, 1});  // mostly zero coverage
  const auto rgba = run(std::move(b), t, rg::TargetLoad::clear(kBlack));
  expect_px(px(rgba, 16, 3, 3), {0, 255, 0, 255}, "covered");
  expect_px(px(rgba, 16, 15, 15), {0, 0, 0, 255}, "uncovered");
}

}  // namespace
