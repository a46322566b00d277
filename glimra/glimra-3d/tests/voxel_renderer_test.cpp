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
#include "scene2d/raster.hpp"

namespace {

using namespace glimra_3d;
using voxel::VoxelGrid;
using Rgba = std::array<int, 4>;
constexpr auto kFmt = gpu::TextureFormat::Rgba8Unorm;

struct Frame {
  std::uint32_t w = 0, h = 0;
  std::vector<std::uint8_t> px;
  Rgba at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  int luma(std::uint32_t x, std::uint32_t y) const {
    const auto c = at(x, y);
    return c[0] + c[1] + c[2];
  }
};

// Straight down onto the grid's centre column (world = grid − dims / 2) from `height` above.
[[maybe_unused]] Camera3d top_down(UVec3 dims, float gx, float gz, float height) {
  const Vec3 c{gx - dims.x / 2.0f, 0, gz - dims.z / 2.0f};
  return {c + Vec3{0, height, 0}, c, {0, 0, -1}, 1.0471976f, 0.1f, 500.0f};
}
Vec3 world(UVec3 dims, Vec3 g) { return {g.x - dims.x / 2.0f, g.y - dims.y / 2.0f, g.z - dims.z / 2.0f}; }

class Voxels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { hal_ = new glimra_hal::Hal(*glimra_hal::Hal::new_inner()); }
  static void TearDownTestSuite() {
    delete hal_;
    hal_ = nullptr;
  }
  gpu::Device& device() { return *hal_->device; }
  gpu::Queue& queue() { return *hal_->queue; }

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
    enc.begin_render_pass({"clear", {{c.create_view(), gpu::LoadOp::Clear, clear}}}).end();
    draw(enc, c.create_view());
    queue().submit(enc.finish());
    return {w, h, queue().read_texture_rgba8(c)};
  }
  Frame voxels(VoxelRenderer& r, std::uint32_t w, std::uint32_t h, const Camera3d& cam) {
    return frame(w, h, [&](gpu::CommandEncoder& e, const gpu::TextureView& v) {
      r.render(device(), queue(), e, v, w, h, cam);
    });
  }
  VoxelRenderer make(const VoxelGrid& g) {
    device().push_error_scope(gpu::ErrorFilter::Validation);
    auto r = VoxelRenderer::create(device(), queue(), kFmt, g);
    const auto err = device().pop_error_scope();
    EXPECT_FALSE(err.has_value()) << err->display();
    return r;
  }

  static glimra_hal::Hal* hal_;
};
glimra_hal::Hal* Voxels::hal_ = nullptr;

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

}  // namespace
