// The voxel pass on the real GL stack (EGL surfaceless): the ray-march program, streaming edits and
// scrolls into the brick pool, the shared depth buffer with meshes, and the named worlds, checked by
// reading the target back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "glimra_3d/dimensions.hpp"
#include "glimra_3d/mesh.hpp"
#include "glimra_3d/scene3d.hpp"
#include "glimra_3d/voxel_renderer.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_hal/testing.hpp"
#include "scene2d/raster.hpp"
#include "support.hpp"

namespace {

using namespace glimra_3d;
using voxel::VoxelGrid;
using Rgba = std::array<int, 4>;
using glimra_3d_test::kFmt;

struct Frame {
  std::uint32_t w = 0, h = 0;
  std::vector<std::uint8_t> px;
  Rgba at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  // This is a plain sum of R, G and B, from 0 to 765.
  int luma(std::uint32_t x, std::uint32_t y) const {
    const auto c = at(x, y);
    return c[0] + c[1] + c[2];
  }
};

// Straight down onto the grid's centre column (world = grid − dims / 2) from `height` above.
Camera3d top_down(UVec3 dims, float gx, float gz, float height) {
  // Only x and z are centred, so the camera looks at world y = 0, which is grid y = dims.y / 2.
  // With dims.y = 8 and height 70, the eye sits at grid y 74.
  const Vec3 c{gx - dims.x / 2.0f, 0, gz - dims.z / 2.0f};
  // The up vector is −z because +y would be parallel to the view direction. This puts grid rows of
  // larger z lower in the image.
  return {c + Vec3{0, height, 0}, c, {0, 0, -1}, 1.0471976f, 0.1f, 500.0f};
}
// For example, dims (16, 8, 8) and g (4, 1, 4) give world (−4, −3, 0).
Vec3 world(UVec3 dims, Vec3 g) { return {g.x - dims.x / 2.0f, g.y - dims.y / 2.0f, g.z - dims.z / 2.0f}; }
// The pixel a grid point lands on (row 0 at the top).
std::array<std::uint32_t, 2> pixel_of(const Camera3d& cam, UVec3 dims, std::uint32_t w, std::uint32_t h, Vec3 g) {
  const Vec3 p = world(dims, g);
  const Vec4 c = cam.view_proj(static_cast<float>(w) / static_cast<float>(h)) * Vec4{p.x, p.y, p.z, 1};
  // Clip space goes through NDC to pixels, with y flipped so row 0 is the top. The casts truncate
  // to the pixel containing the point.
  const float x = (c.x / c.w + 1) * 0.5f * static_cast<float>(w), y = (1 - c.y / c.w) * 0.5f * static_cast<float>(h);
  return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
}
// A box mesh of one flat colour, unlit (ambient 1), centred at grid point `g`.
Renderer3d box_mesh(gpu::Device& device, UVec3 dims, Vec3 g, Vec3 size, Vec3 colour) {
  std::vector<Vertex3d> v;
  std::vector<std::uint16_t> i;
  Mat4 t = Mat4::translation(world(dims, g));
  // Indices 0, 5 and 10 are the diagonal in either matrix layout, so these writes scale the cube
  // while keeping the translation.
  t.m[0] = size.x;
  t.m[5] = size.y;
  t.m[10] = size.z;
  mesh::push_cube(v, i, t, colour);
  auto r = Renderer3d::with_mesh(device, gpu::TextureFormat::Rgba8Unorm, v, i);
  // Ambient 1 keeps the flat colour, so tests can compare exact values such as white or (0, 0,
  // 255).
  r.ambient = {1, 1, 1};
  return r;
}

class Voxels : public glimra_hal::testing::HalSuite {
 protected:
  // A w × h target cleared to `clear`, handed to `draw`, then read back.
  Frame frame(std::uint32_t w, std::uint32_t h,
              const std::function<void(gpu::CommandEncoder&, const gpu::TextureView&)>& draw,
              gpu::Color clear = {1, 0, 1, 1}) {
    gpu::TextureDescriptor d;
    d.label = "test-colour";
    d.size = {w, h, 1};
    d.usage = gpu::usage::kRenderAttachment | gpu::usage::kCopySrc;
    auto c = device().create_texture(d);
    auto enc = device().create_command_encoder("test");
    // A pass that only clears is opened and ended at once, so the target is magenta before draw
    // records anything.
    enc.begin_render_pass({"clear", {{c.create_view(), gpu::LoadOp::Clear, clear}}}).end();
    draw(enc, c.create_view());
    queue().submit(enc.finish());
    return {w, h, queue().read_texture_rgba8(c)};
  }
  Frame voxels(VoxelRenderer& r, std::uint32_t w, std::uint32_t h, const Camera3d& cam) {
    return frame(
        w, h, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) { r.render(device(), queue(), e, v, w, h, cam); });
  }
  VoxelRenderer make(const VoxelGrid& g) {
    // Wraps creation in its own validation scope, so an error during setup fails the test that
    // asked for the renderer.
    device().push_error_scope(gpu::ErrorFilter::Validation);
    auto r = VoxelRenderer::create(device(), queue(), kFmt, g);
    const auto err = device().pop_error_scope();
    EXPECT_FALSE(err.has_value()) << err->display();
    return r;
  }
};

constexpr Rgba kMagenta{255, 0, 255, 255};

TEST_F(Voxels, DemoWorldWithSunFogGodRaysBeingAndMesh) {
  const UVec3 dims{64, 48, 64};
  VoxelGrid grid = VoxelGrid::demo_scene(dims);
  auto r = make(grid);
  r.settings.fog_density = 0.004f;
  r.settings.god_rays = 0.6f;
  r.settings.sun_direction = {0.35f, 0.45f, -0.82f};
  ser::SdfSer being;
  being.position = {46, 2, 44};
  being.yaw = 0.4f;
  being.prims = {
      {{0, 5, 0}, 3.2f, {}, 0, {0.95f, 0.55f, 0.2f}, 0, ser::SdfPrimKind::Sphere},
      {{0, 9.5f, 0}, 2.2f, {}, 0, {0.95f, 0.8f, 0.6f}, 1.2f, ser::SdfPrimKind::Sphere},
      {{-2, 3, 0}, 0.9f, {-3.5f, 0.2f, 0}, 0.7f, {0.3f, 0.3f, 0.8f}, 0.8f, ser::SdfPrimKind::Capsule},
      {{0.8f, 10, 1.9f}, 0.45f, {}, 0, {0.05f, 0.05f, 0.05f}, 0, ser::SdfPrimKind::SphereDecal},
  };
  r.sers = {being};
  r.entities = {{{20, 3, 44}, {2, 2, 2}, {230, 200, 60}}};
  r.lights = {{{32, 12, 50}, {1.0f, 0.6f, 0.3f}, 18.0f, 0.0f}};
  // A white cube standing through the floor near the sphere.
  auto cube = Renderer3d::create(device(), kFmt);
  // The scale is applied first and the translation second, so the cube, eight units across, is
  // centred on grid point (44, 6, 22).
  cube.model = Mat4::translation(world(dims, {44, 6, 22})) * Mat4::scale(8.0f);
  cube.ambient = {0.9f, 0.9f, 0.9f};
  const auto cam = Camera3d::orbit({0, -6, 0}, 0.55f, 0.42f, 88.0f);
  Scene3d scene;
  Renderer3d* meshes[] = {&cube};
  device().push_error_scope(gpu::ErrorFilter::Validation);
  const Frame f = frame(640, 480, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
    scene.render(device(), queue(), e, v, 640, 480, cam, &r, meshes);
  });
  const auto err = device().pop_error_scope();
  EXPECT_FALSE(err.has_value()) << err->display();
  // With fog every pixel is drawn: sky where nothing is hit.
  EXPECT_NE(f.at(320, 5), kMagenta);
  EXPECT_NE(f.at(5, 475), kMagenta);

  scene2d::RasterTarget out;
  out.resize(f.w, f.h);
  for (std::uint32_t y = 0; y < f.h; ++y)
    for (std::uint32_t x = 0; x < f.w; ++x) {
      const auto c = f.at(x, y);
      out.pixels[std::size_t{y} * f.w + x] = 0xFF000000u | static_cast<std::uint32_t>(c[0]) << 16 |
                                             static_cast<std::uint32_t>(c[1]) << 8 | static_cast<std::uint32_t>(c[2]);
    }
  EXPECT_TRUE(scene2d::write_png(out, ::testing::TempDir() + "glimra-3d-voxel-demo.png").has_value());
}

TEST_F(Voxels, SyncIntoAFullPoolGrowsItAndKeepsEveryBrick) {
  // 8 × 1 × 9 = 72 cells, while an empty grid starts with an atlas of 4 × 4 × 4 = 64 slots.
  const UVec3 dims{64, 8, 72};  // 8 × 1 × 9 bricks, more than an empty grid's 64 slots
  VoxelGrid grid(dims);
  auto r = make(grid);
  ASSERT_EQ(r.bricks().atlas(), (UVec3{4, 4, 4}));
  auto floor = [&](std::uint32_t z0, std::uint32_t z1, voxel::Rgb c) {
    for (std::uint32_t z = z0; z < z1; ++z)
      for (std::uint32_t x = 0; x < dims.x; ++x) grid.set(x, 0, z, c);
  };
  // The floor at y = 0 for z 0…7 fills the first row of 8 bricks, which fit without growing.
  floor(0, 8, {220, 40, 40});  // one row of bricks before the pool fills
  EXPECT_GT(r.sync(queue(), grid), 0u);
  // The remaining 64 bricks bring the total to 72 > 64, so this sync grows the atlas from 4 to 12
  // in z, giving 192 slots.
  floor(8, 72, {40, 220, 40});
  device().push_error_scope(gpu::ErrorFilter::Validation);
  r.sync(queue(), grid);
  const auto err = device().pop_error_scope();
  EXPECT_FALSE(err.has_value()) << err->display();
  EXPECT_EQ(r.bricks().atlas(), (UVec3{4, 4, 12}));
  // 72 bricks are resident out of 72 indirection entries.
  EXPECT_EQ(r.brick_usage(), (std::pair<std::uint64_t, std::uint64_t>{72, 72}));

  const auto cam = top_down(dims, 32, 36, 70);
  const Frame f = voxels(r, 96, 96, cam);
  // Grid y = 1 is the top of the floor voxels at y = 0. The red point lies in the first brick row
  // and the green one in the last brick.
  const auto red = pixel_of(cam, dims, 96, 96, {4, 1, 2}), green = pixel_of(cam, dims, 96, 96, {60, 1, 70});
  const auto a = f.at(red[0], red[1]), b = f.at(green[0], green[1]);
  EXPECT_GT(a[0], 2 * a[1]) << "the bricks placed before the growth survive the copy";
  EXPECT_GT(b[1], 2 * b[0]) << "the last brick, placed after the growth, shows";
}

TEST_F(Voxels, RecycledSlotShowsItsNewBricksDetail) {
  // The floor fills brick 0 (x 0…7) and carries rough detail. Brick 2 stays empty throughout.
  const UVec3 dims{24, 8, 8};  // a third brick keeps the sync's indirection write partial
  VoxelGrid grid(dims);
  for (std::uint32_t z = 0; z < 8; ++z)
    for (std::uint32_t x = 0; x < 8; ++x) {
      grid.set(x, 0, z, {200, 200, 200});
      grid.set_detail(x, 0, z, 1.5f, 0.0f);  // rough: bumps the normal under debug normals
    }
  // Clears the dirty state, so the later sync sees only the edits made after creation.
  grid.take_dirty();
  auto r = make(grid);
  r.settings.debug_normals = true;
  for (std::uint32_t z = 0; z < 8; ++z)
    for (std::uint32_t x = 0; x < 8; ++x) {
      // Moving the whole floor from brick 0 to brick 1 frees slot 0, and brick 1 takes it as the
      // lowest free slot. An entry of 1 means slot 0, since entries store slot + 1.
      grid.clear(x, 0, z);
      grid.set(x + 8, 0, z, {200, 200, 200});
    }
  r.sync(queue(), grid);
  ASSERT_EQ(r.bricks().entries()[1], 1u) << "the second brick took the first one's slot";
  const auto cam = top_down(dims, 12, 4, 14);
  const Frame f = voxels(r, 48, 48, cam);
  // These three points all lie in brick 1 (x 8…15). Each must show the same flat-top colour as an
  // untouched floor, which proves none of the old brick's rough detail remains in slot 0.
  for (const Vec3 g : {Vec3{10.3f, 1, 2.6f}, Vec3{13.7f, 1, 5.2f}, Vec3{11.1f, 1, 4.4f}}) {
    const auto p = pixel_of(cam, dims, 48, 48, g);
    const auto c = f.at(p[0], p[1]);
    EXPECT_NEAR(c[0], 128, 1);
    EXPECT_EQ(c[1], 255);
    EXPECT_NEAR(c[2], 128, 1);
  }
}

TEST_F(Voxels, ScrollShowsTheShiftedWindowUploadingOnlyTheEnteringBricks) {
  // A world of three bricks along x (red, green, blue) seen through a window of two.
  const UVec3 dims{16, 8, 8};
  const voxel::Rgb colours[] = {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}};
  auto window = [&](std::uint32_t first) {
    VoxelGrid g(dims);
    for (std::uint32_t b = 0; b < 2; ++b)
      for (std::uint32_t z = 0; z < 8; ++z)
        for (std::uint32_t x = 0; x < 8; ++x) g.set(b * 8 + x, 0, z, colours[first + b]);
    g.take_dirty();
    return g;
  };
  auto r = make(window(0));
  // The x offset of 7 is still inside brick 0, so nothing is uploaded.
  EXPECT_EQ(r.scroll_to(device(), queue(), {7, 0, 0}, window(0)), 0u) << "same brick";
  const std::uint64_t bytes = r.scroll_to(device(), queue(), {8, 0, 0}, window(1));
  // A two-cell window gains one cell: 2048 + 1024 bytes of brick plus 4 bytes for each of the two
  // indirection cells.
  EXPECT_EQ(bytes, 2048u + 1024u + 4u * 2u) << "one entering brick and the indirection";
  const auto cam = top_down(dims, 8, 4, 16);
  const Frame f = voxels(r, 64, 32, cam);
  // Both points are grid points of the window. After the scroll, window brick 0 holds the world's
  // second brick and window brick 1 the third.
  const auto left = pixel_of(cam, dims, 64, 32, {4, 1, 4}), right = pixel_of(cam, dims, 64, 32, {12, 1, 4});
  const auto a = f.at(left[0], left[1]), b = f.at(right[0], right[1]);
  EXPECT_GT(a[1], 2 * std::max(a[0], a[2])) << "green now first";
  EXPECT_GT(b[2], 2 * std::max(b[0], b[1])) << "blue entered";
}

TEST_F(Voxels, BevelTurnsTheBlockyNormalsSmooth) {
  const UVec3 dims{64, 48, 64};
  const VoxelGrid grid = VoxelGrid::demo_scene(dims);
  auto r = make(grid);
  r.settings.debug_normals = true;
  const Camera3d cam{world(dims, {32, 26.4f, 110}), world(dims, {32, 26.4f, 32}), {0, 1, 0}, 0.6f, 0.1f, 500};
  // On the sphere's upper left, where the surface faces up, left and towards the camera at once.
  const float d = 14.4f * 0.55f;
  const auto p = pixel_of(cam, dims, 64, 64, {32 - d, 26.4f + d, 32 + 14.4f * 0.6f});
  auto off_axis = [](Rgba c) {
    int mixed = 0;
    // Counts the channels lying 21 to 109 away from 128. Normals along a single axis give channels
    // near 0, 128 or 255 and count 0; a normal that mixes axes counts two or more.
    for (int i = 0; i < 3; ++i) mixed += std::abs(c[i] - 128) > 20 && std::abs(c[i] - 128) < 110;
    return mixed;
  };
  const auto hard = voxels(r, 64, 64, cam).at(p[0], p[1]);
  EXPECT_EQ(off_axis(hard), 0) << "axis-aligned faces without bevel";
  r.settings.bevel = 1;
  const auto smooth = voxels(r, 64, 64, cam).at(p[0], p[1]);
  EXPECT_GE(off_axis(smooth), 2) << smooth[0] << "," << smooth[1] << "," << smooth[2];
  EXPECT_LT(smooth[0], 128) << "facing left";
  EXPECT_GT(smooth[1], 128) << "and up";
}

TEST(VoxelScene, ScissorIsClippedToTheTarget) {
  using Scissor = std::optional<std::array<std::uint32_t, 4>>;
  struct Case {
    scene::Viewport rect;
    Scissor want;
  } cases[] = {
      {{0, 0, 100, 80}, std::array<std::uint32_t, 4>{0, 0, 100, 80}},
      {{-10, -5, 50, 40}, std::array<std::uint32_t, 4>{0, 0, 50, 40}},
      {{90, 60, 50, 40}, std::array<std::uint32_t, 4>{90, 60, 10, 20}},
      {{120, 10, 30, 30}, std::nullopt},  // starts right of the target
      {{10, 80, 30, 30}, std::nullopt},   // starts below it
  };
  // Overflow to the right or bottom is cut: 100 − 90 = 10 and 80 − 60 = 20. A start at or past the
  // edge, x 120 ≥ 100 or y 80 ≥ 80, gives no scissor.
  for (const auto& c : cases) EXPECT_EQ(scene::scissor_for(c.rect, 100, 80), c.want) << c.rect.x << "," << c.rect.y;
}

TEST_F(Voxels, SceneSharesDepthBetweenVoxelsAndMeshesInsideItsRectangle) {
  const UVec3 dims{64, 48, 64};
  const VoxelGrid grid = VoxelGrid::demo_scene(dims);
  auto r = make(grid);
  // A white bar through the sphere's centre along x, longer than the sphere is wide.
  auto bar = box_mesh(device(), dims, {32, 26.4f, 32}, {44, 4, 4}, {1, 1, 1});
  Renderer3d* meshes[] = {&bar};
  const Camera3d cam{world(dims, {32, 26.4f, 110}), world(dims, {32, 26.4f, 32}), {0, 1, 0}, 1.0471976f, 0.1f, 500};
  Scene3d scene;
  const Frame f = frame(96, 64, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
    // The rectangle sits at the origin and is 64 × 64, so pixel_of with 64 × 64 maps straight to
    // target pixels.
    scene.render_in(device(), queue(), e, v, 96, 64, {0, 0, 64, 64}, cam, &r, meshes);
  });
  // z = 34 is the bar's front face (32 ± 2). x = 52 lies inside the bar's half length of 22 but
  // outside the sphere; x = 32 lies inside both.
  const auto end = pixel_of(cam, dims, 64, 64, {32 + 20, 26.4f, 34});
  const auto mid = pixel_of(cam, dims, 64, 64, {32, 26.4f, 34});
  EXPECT_EQ(f.at(end[0], end[1]), (Rgba{255, 255, 255, 255})) << "the bar outside the sphere";
  EXPECT_NE(f.at(mid[0], mid[1]), (Rgba{255, 255, 255, 255})) << "the sphere hides the bar inside it";
  EXPECT_NE(f.at(mid[0], mid[1]), kMagenta);
  // x = 80 is past the rectangle's right edge at 64.
  EXPECT_EQ(f.at(80, 32), kMagenta) << "nothing outside the rectangle";

  const Frame none = frame(96, 64, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
    // The rectangle starts at x = 100, beyond the 96-pixel target, so every sampled pixel must
    // stay magenta.
    scene.render_in(device(), queue(), e, v, 96, 64, {100, 0, 64, 64}, cam, &r, meshes);
  });
  for (std::uint32_t y = 0; y < 64; y += 7)
    for (std::uint32_t x = 0; x < 96; x += 7) ASSERT_EQ(none.at(x, y), kMagenta) << x << "," << y;
}

TEST_F(Voxels, MissedRaysDrawNothingWithoutFogAndFarSkyWithIt) {
  const UVec3 dims{16, 16, 16};
  VoxelGrid grid(dims);
  auto r = make(grid);
  // A mesh far behind the empty grid: the sky must leave it visible (depth 1.0), the ray no trace.
  auto back = box_mesh(device(), dims, {8, 8, -150}, {40, 40, 1}, {1, 1, 1});
  Renderer3d* meshes[] = {&back};
  const Camera3d cam{world(dims, {8, 8, 40}), world(dims, {8, 8, 0}), {0, 1, 0}, 1.0471976f, 0.1f, 500};
  Scene3d scene;
  auto draw = [&](bool with_mesh) {
    return frame(32, 32, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
      scene.render(device(), queue(), e, v, 32, 32, cam, &r,
                   with_mesh ? std::span<Renderer3d* const>(meshes) : std::span<Renderer3d* const>());
    });
  };
  // Without fog, rays that miss the empty grid write nothing.
  const Frame bare = draw(false);
  EXPECT_EQ(bare.at(16, 16), kMagenta);
  EXPECT_EQ(bare.at(2, 30), kMagenta);
  // Fog density is the only change; the next two frames differ only in whether the mesh is passed.
  r.settings.fog_density = 0.01f;
  const Frame sky = draw(false);
  const Frame mesh = draw(true);
  EXPECT_NE(sky.at(2, 30), kMagenta);
  EXPECT_GT(sky.at(2, 30)[2], sky.at(2, 30)[0]) << "bluish sky";
  EXPECT_EQ(mesh.at(16, 16), (Rgba{255, 255, 255, 255}));
}

TEST_F(Voxels, AxisParallelCameraRaysHit) {
  // (16 + 0.5) / 33 = 0.5, so pixel 16 of 33 is exactly the centre.
  const UVec3 dims{64, 48, 64};
  const VoxelGrid grid = VoxelGrid::demo_scene(dims);
  auto r = make(grid);
  // 33 pixels: the centre pixel's ray is exactly along the axis.
  const Camera3d along_z{world(dims, {32, 26.4f, 120}), world(dims, {32, 26.4f, 0}), {0, 1, 0}, 1.0f, 0.1f, 500};
  // This ray runs straight down along −y, the second axis tested.
  const Camera3d along_y = top_down(dims, 32, 32, 80);
  for (const auto& cam : {along_z, along_y}) {
    const Frame f = voxels(r, 33, 33, cam);
    const auto c = f.at(16, 16);
    EXPECT_NE(c, kMagenta);
    EXPECT_GT(c[0] + c[1] + c[2], 30) << "a lit sphere, not a broken ray";
  }
}

TEST_F(Voxels, GlassStopsCameraRaysAndPassesShadowRays) {
  const UVec3 dims{16, 16, 16};
  struct Case {
    std::uint8_t alpha;
    bool seen_from_above;  // the canopy stops camera rays
    bool shades_floor;     // the canopy stops shadow rays
  } cases[] = {{255, true, true}, {140, true, false}, {115, false, false}};
  int lit_floor = 0;
  for (const auto& c : cases) {
    VoxelGrid grid(dims);
    for (std::uint32_t z = 0; z < 16; ++z)
      for (std::uint32_t x = 0; x < 16; ++x) {
        grid.set(x, 0, z, {230, 230, 230});
        // The canopy is one layer at y = 8 over z 0…7, with the given alpha; the floor at y = 0
        // covers the whole grid.
        if (z < 8) grid.set_rgba(x, 8, z, {230, 20, 20}, c.alpha);
      }
    auto r = make(grid);
    r.settings.sun_direction = {0, 1, 0};
    r.settings.ambient_occlusion = 0;
    // A blue box between floor and canopy shows from above only where camera rays pass the canopy
    // (glass is too glossy to tell by its colour under a sun straight above).
    auto box = box_mesh(device(), dims, {8, 5, 4}, {4, 2, 4}, {0, 0, 1});
    Renderer3d* meshes[] = {&box};
    const auto above = top_down(dims, 8, 4, 20);
    Scene3d scene;
    const Frame top = frame(32, 32, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
      scene.render(device(), queue(), e, v, 32, 32, above, &r, meshes);
    });
    // y = 6 is the box's top face, the face seen from above.
    const auto p = pixel_of(above, dims, 32, 32, {8, 6, 4});
    // For each case, a changed pixel is expected exactly when seen_from_above holds.
    EXPECT_EQ(top.at(p[0], p[1]) != (Rgba{0, 0, 255, 255}), c.seen_from_above) << int(c.alpha);
    // From between floor and canopy, looking at the floor under it.
    const Camera3d under{world(dims, {8, 4, 15.5f}), world(dims, {8, 1, 3}), {0, 1, 0}, 0.5f, 0.1f, 500};
    const Frame low = voxels(r, 32, 32, under);
    const int floor = low.luma(16, 16);
    // The alpha-115 floor brightness is kept and checked after the loop.
    if (c.alpha == 115) lit_floor = floor;
    if (c.alpha == 255) {
      EXPECT_LT(floor, 400) << "shadowed";
    } else if (c.alpha == 140) {
      EXPECT_GT(floor, 500) << "lit through glass";
    }
  }
  EXPECT_GT(lit_floor, 500);
}

TEST_F(Voxels, DebugNormalsShowTheFaceAndKeepItsDepth) {
  const UVec3 dims{16, 8, 16};
  // Two voxel layers, y 0 and y 1, put the floor's top at y = 2.
  VoxelGrid grid(dims);
  for (std::uint32_t z = 0; z < 16; ++z)
    for (std::uint32_t x = 0; x < 16; ++x) {
      grid.set(x, 0, z, {90, 90, 90});
      grid.set(x, 1, z, {90, 90, 90});
    }
  auto r = make(grid);
  r.settings.debug_normals = true;
  // Two mesh boxes in the floor, whose top is at y = 2: one pokes out, one stays under it.
  auto out = box_mesh(device(), dims, {4, 1.5f, 8}, {2, 2, 2}, {1, 1, 1});
  auto under = box_mesh(device(), dims, {12, 0.5f, 8}, {2, 2, 2}, {1, 1, 1});
  Renderer3d* meshes[] = {&out, &under};
  const auto cam = top_down(dims, 8, 8, 20);
  Scene3d scene;
  const Frame f = frame(64, 64, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
    scene.render(device(), queue(), e, v, 64, 64, cam, &r, meshes);
  });
  // a is the top of the box that pokes out; b lies over the buried box; c is plain floor.
  const auto a = pixel_of(cam, dims, 64, 64, {4, 2.5f, 8}), b = pixel_of(cam, dims, 64, 64, {12, 2, 8}),
             c = pixel_of(cam, dims, 64, 64, {8, 2, 13});
  EXPECT_EQ(f.at(a[0], a[1]), (Rgba{255, 255, 255, 255})) << "the box above the floor";
  // Both points must show the floor's normal, so the buried box loses the depth test to the voxel
  // surface.
  for (const auto& p : {b, c}) {
    const auto n = f.at(p[0], p[1]);
    EXPECT_NEAR(n[0], 128, 1);
    EXPECT_EQ(n[1], 255);
    EXPECT_NEAR(n[2], 128, 1);
  }
}

TEST_F(Voxels, BeingsNeverShadeThemselves) {
  const UVec3 dims{16, 16, 16};
  VoxelGrid grid(dims);
  auto r = make(grid);
  // The sun comes from +x, slightly raised.
  r.settings.sun_direction = {1, 0.35f, 0};
  auto sphere = [](Vec3 at, float radius) {
    return ser::SdfPrim{at, radius, {}, 0, {0.8f, 0.5f, 0.3f}, 0, ser::SdfPrimKind::Sphere};
  };
  const Vec3 pos{8, 8, 8};
  // A small ball whose sun-facing slope looks straight at a large ball of the same being.
  ser::SdfSer alone{{sphere({-8, 0, 0}, 4)}, pos, 0};
  ser::SdfSer pair = alone;
  pair.prims.push_back(sphere({6, 2, 0}, 7));
  const auto cam = top_down(dims, 8, 8, 60);
  // The offset (2.8, 2.8) from the small ball's centre is about 3.96, just inside its radius 4, on
  // the slope facing the sun and the large ball.
  const auto p = pixel_of(cam, dims, 64, 64, {pos.x - 8 + 2.8f, pos.y + 2.8f, pos.z});
  int luma[2] = {};
  for (int i = 0; i < 2; ++i) {
    r.sers = {i == 0 ? alone : pair};
    luma[i] = voxels(r, 64, 64, cam).luma(p[0], p[1]);
  }
  EXPECT_GT(luma[0], 100);
  // Adding the large ball may change the sampled brightness by at most 6.
  EXPECT_NEAR(luma[1], luma[0], 6);
}

TEST_F(Voxels, MultiverseDrawsTheActiveWorldWithItsAtmosphere) {
  Multiverse mv;
  mv.format = kFmt;
  mv.dimensions.emplace_back("tierra", VoxelGrid::demo_scene({32, 24, 32}));
  mv.dimensions.push_back(
      Dimension("bruma", VoxelGrid({16, 16, 16})).with_entities({{{8, 8, 8}, {2, 2, 2}, {10, 200, 10}}}));
  mv.dimensions[1].atmosphere.fog_density = 0.02f;
  mv.dimensions[1].sky = {1, 2, 3};
  EXPECT_EQ(mv.names(), (std::vector<std::string>{"tierra", "bruma"}));
  // The first world keeps the sky value reported when none is set; the second reports the one
  // assigned above.
  EXPECT_EQ(mv.skies(), (std::vector<voxel::Rgb>{{70, 120, 200}, {1, 2, 3}}));
  mv.active = 1;
  // The camera looks at the world origin, where the green entity at grid (8, 8, 8) of the 16³ grid
  // sits.
  const Camera3d cam{{0, 0, 30}, {0, 0, 0}, {0, 1, 0}, 1.0471976f, 0.1f, 500};
  const Frame f = frame(32, 32, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
    mv.render(device(), queue(), e, v, 32, 32, cam);
  });
  EXPECT_FALSE(mv.dimensions[0].renderer.has_value()) << "made on first draw only";
  ASSERT_TRUE(mv.dimensions[1].renderer.has_value());
  EXPECT_EQ(mv.dimensions[1].renderer->settings.fog_density, 0.02f);
  EXPECT_GT(f.at(16, 16)[1], 2 * f.at(16, 16)[0]) << "the entity";
  EXPECT_NE(f.at(1, 1), kMagenta) << "fog draws the sky";
  // Index 5 names no world.
  mv.active = 5;  // names no world: nothing is drawn
  const Frame none = frame(
      8, 8, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) { mv.render(device(), queue(), e, v, 8, 8, cam); });
  EXPECT_EQ(none.at(4, 4), kMagenta);
}

}  // namespace
