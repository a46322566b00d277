// The voxel pass's uniform blocks: layout, limits and clamps. Pure CPU.
#include <gtest/gtest.h>

#include <cmath>

#include "glimra_3d/voxel_uniforms.hpp"

namespace {

using namespace glimra_3d;
using glimra_3d::voxel_renderer::BrickMap;
using glimra_3d::voxel_renderer::entity_block;
using glimra_3d::voxel_renderer::inverse;
using glimra_3d::voxel_renderer::main_block;
using glimra_3d::voxel_renderer::VoxelEntity;
using glimra_3d::voxel_renderer::VoxelSettings;

// Converts a byte offset into a float index by dividing by 4, so byte 80 becomes float 20.
std::vector<float> slice(const std::vector<float>& v, std::size_t byte_offset, std::size_t floats) {
  return {v.begin() + static_cast<std::ptrdiff_t>(byte_offset / 4),
          v.begin() + static_cast<std::ptrdiff_t>(byte_offset / 4 + floats)};
}

// The main block is 400 bytes, or 100 floats. The inverse view-projection comes first, at floats
// 0..15, and the view-projection is at floats 44..59.
TEST(VoxelUniforms, MainBlock) {
  auto [bricks, up] = BrickMap::create(voxel::VoxelGrid({64, 48, 64}));
  // Scrolling to voxel (-8, 16, 0) with 8-voxel bricks gives the brick origin (-1, 2, 0). With 8
  // bricks along x, -1 is written as 7.
  bricks.scroll_to({-8, 16, 0}, voxel::VoxelGrid({64, 48, 64}));
  const Camera3d cam = Camera3d::orbit({0, 0, 0}, 0.3f, 0.4f, 90.0f);
  std::vector<renderer::PointLight> lights;
  // Light i has position (i, 1, 2) and strength 10 + i, and its last field is -1.
  for (int i = 0; i < 5; ++i) lights.push_back({{float(i), 1, 2}, {0.5f, 0.25f, 1}, 10.0f + i, -1.0f});

  VoxelSettings s;
  // These out-of-range settings exercise the clamps, for example the bevel of 3 being stored as 1.
  s.fog_density = -1;
  s.bevel = 3;
  s.ambient_occlusion = -0.5f;
  s.debug_normals = true;
  const auto b = main_block(s, bricks, lights, cam, 4.0f / 3.0f);
  ASSERT_EQ(b.size() * 4, 400u);

  // vp and its inverse multiply to the identity.
  Mat4 inv, vp;
  std::copy_n(b.begin(), 16, inv.m.begin());
  std::copy_n(b.begin() + 44, 16, vp.m.begin());
  EXPECT_EQ(vp.m, cam.view_proj(4.0f / 3.0f).m);
  const Mat4 id = vp * inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.at(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;

  EXPECT_EQ(slice(b, 80, 4), (std::vector<float>{64, 48, 64, 8}));
  const auto sun = slice(b, 96, 4);
  EXPECT_NEAR(std::hypot(sun[0], sun[1], sun[2]), 1.0f, 1e-6f);
  EXPECT_EQ(slice(b, 112, 4), (std::vector<float>{8, 6, 8, 0}));
  EXPECT_EQ(slice(b, 128, 4), (std::vector<float>{4, 4, 4, 1.6f}));
  EXPECT_EQ(slice(b, 144, 4), (std::vector<float>{70 / 255.0f, 120 / 255.0f, 200 / 255.0f, 0}));
  EXPECT_EQ(b[160 / 4 + 3], 1.0f);                                  // bevel clamped
  EXPECT_EQ(slice(b, 240, 4), (std::vector<float>{7, 2, 0, 1}));    // brick origin (-1, 2, 0) on the ring
  EXPECT_EQ(slice(b, 256, 4), (std::vector<float>{4, 1, 0, 0}));    // five lights send four
  // Each light takes 32 bytes starting at byte 272. Light 3 is sent with position (3,1,2),
  // strength 13 and its colour, and its -1 field arrives as 0.
  EXPECT_EQ(slice(b, 272 + 32 * 3, 8), (std::vector<float>{3, 1, 2, 13, 0.5f, 0.25f, 1, 0}));

  const auto one = main_block(VoxelSettings{}, bricks, std::span(lights).first(1), cam, 1.0f);
  EXPECT_EQ(one[256 / 4], 1.0f);
  EXPECT_EQ(one[256 / 4 + 3], 1.0f);
  // An unused light slot keeps the pattern {0,0,0,1,0,0,0,0}.
  EXPECT_EQ(slice(one, 272 + 32, 8), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0}));
}

// The block has a 16-byte header whose first float is the count, then 48 bytes per entity, capped
// at 64: 16 + 64 × 48 = 3088. Colour bytes are divided by 255, so 51 becomes 0.2.
TEST(VoxelUniforms, EntityBlockKeepsSixtyFour) {
  std::vector<VoxelEntity> ents(65, VoxelEntity{{1, 2, 3}, {0.5f, 1, 2}, {255, 0, 51}});
  const auto b = entity_block(ents);
  ASSERT_EQ(b.size() * 4, 3088u);
  EXPECT_EQ(slice(b, 0, 4), (std::vector<float>{64, 0, 0, 0}));
  EXPECT_EQ(slice(b, 16 + 48 * 63, 12), (std::vector<float>{1, 2, 3, 0, 0.5f, 1, 2, 0, 1, 0, 0.2f, 0}));
  EXPECT_EQ(entity_block({})[0], 0.0f);
}

// inverse gives the all-zero matrix for a singular input instead of failing.
TEST(VoxelUniforms, SingularMatrixHasZeroInverse) {
  EXPECT_EQ(inverse(Mat4{}).m, Mat4{}.m);
  const Mat4 t = Mat4::translation({1, 2, 3});
  EXPECT_EQ(inverse(t).m, Mat4::translation({-1, -2, -3}).m);
}

}  // namespace
