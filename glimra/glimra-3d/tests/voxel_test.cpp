// Voxel grid: edits, dirty box, detail codes and the brick and coarse queries. Pure CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glimra_3d/voxel.hpp"

namespace {

using namespace glimra_3d;
using voxel::DirtyBox;
using voxel::VoxelGrid;

// Reads the four RGBA bytes of voxel (x, y, z) from the flat colour array, where x runs fastest,
// then y, then z. In an 8³ grid, (1, 2, 3) is at byte (1 + 8 × (2 + 8 × 3)) × 4 = 836. Widening
// d.y makes the index arithmetic use std::size_t. Nothing is bounds-checked, so callers pass
// in-range coordinates.
std::array<std::uint8_t, 4> rgba_at(const VoxelGrid& g, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  const auto d = g.dims();
  const std::size_t i = (x + d.x * (y + std::size_t{d.y} * z)) * 4;
  const auto c = g.colours();
  return {c[i], c[i + 1], c[i + 2], c[i + 3]};
}

// Uses the same voxel order as rgba_at, with two detail bytes per voxel.
std::array<std::uint8_t, 2> detail_at(const VoxelGrid& g, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  const auto d = g.dims();
  const std::size_t i = (x + d.x * (y + std::size_t{d.y} * z)) * 2;
  return {g.detail()[i], g.detail()[i + 1]};
}

// Any coordinate equal to or beyond its dimension (8 on an 8-wide axis, or 99) is ignored by set,
// clear and set_rgba alike. Such edits leave every colour byte zero and no dirty box. The box is
// inclusive and grows to the min and max corners of the edits: (1,2,3) and then (4,0,1) give
// {1,0,1}..{4,2,3}.
TEST(VoxelGrid, EditsGrowTheDirtyBoxAndIgnoreOutside) {
  VoxelGrid g({8, 8, 8});
  EXPECT_FALSE(g.dirty());
  g.set(8, 0, 0, {1, 2, 3});
  g.clear(0, 8, 0);
  g.set_rgba(0, 0, 99, {1, 2, 3}, 7);
  EXPECT_FALSE(g.dirty());
  for (auto b : g.colours()) ASSERT_EQ(b, 0);

  g.set(1, 2, 3, {10, 20, 30});
  EXPECT_EQ(g.dirty(), (DirtyBox{{1, 2, 3}, {1, 2, 3}}));
  g.set(4, 0, 1, {1, 1, 1});
  EXPECT_EQ(g.dirty(), (DirtyBox{{1, 0, 1}, {4, 2, 3}}));
  g.set(8, 0, 0, {1, 2, 3});
  EXPECT_EQ(g.dirty(), (DirtyBox{{1, 0, 1}, {4, 2, 3}}));
  // set stores full alpha, 255.
  EXPECT_EQ(rgba_at(g, 1, 2, 3), (std::array<std::uint8_t, 4>{10, 20, 30, 255}));

  // take_dirty returns the box and resets the grid to not dirty.
  EXPECT_EQ(g.take_dirty(), (DirtyBox{{1, 0, 1}, {4, 2, 3}}));
  EXPECT_FALSE(g.dirty());
  g.set_rgba(6, 6, 6, {5, 6, 7}, 140);
  EXPECT_EQ(rgba_at(g, 6, 6, 6), (std::array<std::uint8_t, 4>{5, 6, 7, 140}));
  // clear zeroes all four bytes and still counts as an edit, so the new box spans (1,2,3) to
  // (6,6,6).
  g.clear(1, 2, 3);
  EXPECT_EQ(rgba_at(g, 1, 2, 3), (std::array<std::uint8_t, 4>{}));
  EXPECT_EQ(g.dirty(), (DirtyBox{{1, 2, 3}, {6, 6, 6}}));
}

// encode_detail clamps its value to 0..1 and gives codes from 1 to 255, with 0.5 becoming 128. NaN
// gives 1, like a negative value, and infinity gives 255. Every listed case encodes to at least 1,
// so the zero pair left by clear differs from each of them.
TEST(VoxelGrid, DetailCodesAndBrush) {
  struct Case {
    float v;
    std::uint8_t code;
  } cases[] = {{0.0f, 1},   {1.0f, 255}, {0.5f, 128},        {1.01f, 255},
               {2.0f, 255}, {-3.0f, 1},  {std::nanf(""), 1}, {std::numeric_limits<float>::infinity(), 255}};
  for (const auto& c : cases) EXPECT_EQ(voxel::encode_detail(c.v), c.code) << c.v;

  VoxelGrid g({4, 4, 4});
  g.set_detail(1, 1, 1, 1.5f, 0.0f);
  g.set_detail(2, 1, 1, 0.75f, 2.0f);
  g.set_detail(4, 1, 1, 0.75f, 2.0f);  // outside: ignored
  EXPECT_EQ(detail_at(g, 1, 1, 1), (std::array<std::uint8_t, 2>{255, 1}));
  EXPECT_EQ(detail_at(g, 2, 1, 1), (std::array<std::uint8_t, 2>{128, 255}));
  // set_detail changes no colour and does not grow the dirty box.
  EXPECT_FALSE(g.dirty());

  // The brush follows set; clear wipes the detail.
  g.set(0, 0, 0, {1, 1, 1});
  // Before any brush is chosen, set leaves the detail bytes at zero.
  EXPECT_EQ(detail_at(g, 0, 0, 0), (std::array<std::uint8_t, 2>{0, 0}));
  g.set_detail_brush(0.75f, 0.0f);
  g.set(3, 3, 3, {1, 1, 1});
  // After set_detail_brush(0.75, 0), set stamps the same pair that set_detail(…, 0.75, 0) stores,
  // {128, 1}.
  EXPECT_EQ(detail_at(g, 3, 3, 3), (std::array<std::uint8_t, 2>{128, 1}));
  g.clear(3, 3, 3);
  EXPECT_EQ(detail_at(g, 3, 3, 3), (std::array<std::uint8_t, 2>{0, 0}));
}

// height_at(x, z) gives the highest y in that column whose alpha is non-zero. It gives nullopt for
// an empty column, and for x or z out of range (4 here).
TEST(VoxelGrid, HeightAt) {
  VoxelGrid g({4, 8, 4});
  EXPECT_EQ(g.height_at(1, 1), std::nullopt);
  g.set(1, 0, 1, {1, 1, 1});
  g.set_rgba(1, 5, 1, {1, 1, 1}, 1);  // any non-zero alpha counts
  EXPECT_EQ(g.height_at(1, 1), 5u);
  EXPECT_EQ(g.height_at(4, 1), std::nullopt);
  EXPECT_EQ(g.height_at(1, 4), std::nullopt);
}

// Cells of 8 over 10 voxels give two cells per axis, the second one partial. Voxel (9,0,0) lies in
// cell (1,0,0), index 1. Voxel (0,9,9) lies in cell (0,1,1), index 0 + 2 × (1 + 2 × 1) = 6. An
// occupied cell reads 255.
TEST(VoxelGrid, CoarseOccupancy) {
  VoxelGrid g({10, 10, 10});
  g.set(9, 0, 0, {1, 1, 1});
  g.set(0, 9, 9, {1, 1, 1});
  const auto c8 = g.coarse_occupancy(8);
  EXPECT_EQ((std::array{c8.cx, c8.cy, c8.cz}), (std::array<std::uint32_t, 3>{2, 2, 2}));
  EXPECT_EQ(c8.cells, (std::vector<std::uint8_t>{0, 255, 0, 0, 0, 0, 255, 0}));

  // Cell sizes 0 and 1 both give one cell per voxel, so index 9 is voxel (9,0,0).
  const auto c0 = g.coarse_occupancy(0), c1 = g.coarse_occupancy(1);
  EXPECT_EQ((std::array{c0.cx, c0.cy, c0.cz}), (std::array<std::uint32_t, 3>{10, 10, 10}));
  EXPECT_EQ(c0.cells, c1.cells);
  EXPECT_EQ(c1.cells[9], 255);

  // Cells partly or wholly outside the grid.
  EXPECT_EQ(g.coarse_region(8, {1, 0, 0}, {2, 1, 1}), (std::vector<std::uint8_t>{255, 0}));
  EXPECT_EQ(g.coarse_region(0, {9, 0, 0}, {1, 1, 1}), (std::vector<std::uint8_t>{255}));
}

// Brick coordinates times the brick size give the voxel origin. Brick (1,1,1) covers voxels 8..15,
// so it holds both edits, while brick (2,2,2) starts at 16, past the grid.
TEST(VoxelGrid, BricksAndBoxesOverTheEdgeReadZeros) {
  VoxelGrid g({10, 10, 10});
  g.set(9, 9, 9, {1, 2, 3});
  g.set(8, 8, 8, {4, 5, 6});
  g.set_detail(9, 9, 9, 1.5f, 1.0f);
  EXPECT_FALSE(g.brick_occupied(8, 0, 0, 0));
  EXPECT_TRUE(g.brick_occupied(8, 1, 1, 1));
  EXPECT_FALSE(g.brick_occupied(8, 2, 2, 2));

  // Local (0,0,0) is voxel (8,8,8) and local (1,1,1) is voxel (9,9,9), whose red is 1. Voxels past
  // 9 are zero-filled, which leaves exactly two solid voxels.
  const auto brick = g.extract_brick(8, 1, 1, 1);
  ASSERT_EQ(brick.size(), 8u * 8 * 8 * 4);
  const auto at = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x + 8 * (y + 8 * z)) * 4; };
  EXPECT_EQ(brick[at(0, 0, 0) + 3], 255);
  EXPECT_EQ(brick[at(1, 1, 1)], 1);
  std::size_t solid = 0;
  for (std::size_t i = 3; i < brick.size(); i += 4) solid += brick[i] != 0;
  EXPECT_EQ(solid, 2u);
  // The detail brick uses the same order with two bytes per voxel, hence the at()/2 offsets.
  // set_detail(…, 1.5, 1.0) stored {255, 255}.
  const auto det = g.extract_brick_detail(8, 1, 1, 1);
  ASSERT_EQ(det.size(), 8u * 8 * 8 * 2);
  EXPECT_EQ(det[at(1, 1, 1) / 2], 255);
  EXPECT_EQ(det[at(1, 1, 1) / 2 + 1], 255);
  // Brick (5,0,0) starts at x = 40, wholly outside, so it reads all zeros.
  EXPECT_EQ(g.extract_brick(8, 5, 0, 0), std::vector<std::uint8_t>(8 * 8 * 8 * 4, 0));

  // A box that hangs over the far corner and one wholly outside: zeros, no out-of-bounds read.
  const auto fine = g.extract_fine({8, 8, 8}, {4, 4, 4});
  ASSERT_EQ(fine.size(), 4u * 4 * 4 * 4);
  EXPECT_EQ(fine[0], 4);
  EXPECT_EQ(fine[(1 + 4 * (1 + 4 * 1)) * 4 + 2], 3);
  std::size_t fine_solid = 0;
  for (std::size_t i = 3; i < fine.size(); i += 4) fine_solid += fine[i] != 0;
  EXPECT_EQ(fine_solid, 2u);
  // A wholly outside 2³ box gives 32 zero bytes, and a zero extent on any axis gives an empty
  // result.
  EXPECT_EQ(g.extract_fine({20, 0, 0}, {2, 2, 2}), std::vector<std::uint8_t>(32, 0));
  EXPECT_TRUE(g.extract_fine({0, 0, 0}, {0, 5, 5}).empty());
}

// For dimensions of 4294967295 on every axis, the constructor stops the process with a message
// that names the three dimensions.
TEST(VoxelGridDeathTest, SizeThatWouldWrapStopsWithAMessage) {
  constexpr std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
  EXPECT_DEATH(VoxelGrid({big, big, big}), "voxel grid of 4294967295 x 4294967295 x 4294967295 voxels is too large");
}

TEST(VoxelGrid, DemoScene) {
  const auto g = VoxelGrid::demo_scene({64, 48, 64});
  EXPECT_FALSE(g.dirty());
  // Checkerboard floor of 4 × 4 tiles, two voxels thick.
  EXPECT_EQ(rgba_at(g, 0, 0, 0), (std::array<std::uint8_t, 4>{70, 78, 86, 255}));
  EXPECT_EQ(rgba_at(g, 4, 1, 0), (std::array<std::uint8_t, 4>{95, 103, 111, 255}));
  EXPECT_EQ(rgba_at(g, 4, 1, 4)[0], 70);
  EXPECT_EQ(rgba_at(g, 0, 2, 0)[3], 0);

  // Sphere of radius 14.4 about (32, 26.4, 32): voxel centres 14.12 and 15.1 above it.
  EXPECT_EQ(rgba_at(g, 32, 40, 32), (std::array<std::uint8_t, 4>{129, 215, 129, 255}));
  EXPECT_EQ(rgba_at(g, 32, 41, 32)[3], 0);
  EXPECT_EQ(rgba_at(g, 45, 26, 31)[3], 255);  // 13.51 from the centre
  EXPECT_EQ(rgba_at(g, 46, 26, 31)[3], 0);    // 14.51
  // The sphere's top voxel at y = 40 is the column's highest solid voxel.
  EXPECT_EQ(g.height_at(32, 32), 40u);

  // First pillar: x 12..14, z 16..18, y 2..34.
  for (std::uint32_t x = 11; x <= 15; ++x) {
    for (std::uint32_t z = 15; z <= 19; ++z) {
      const bool in = x >= 12 && x <= 14 && z >= 16 && z <= 18;
      EXPECT_EQ(g.height_at(x, z), in ? 34u : 1u) << x << "," << z;
    }
  }
  // The pillar's own colour is checked at its lowest voxel, y = 2, just above the floor.
  EXPECT_EQ(rgba_at(g, 12, 2, 16), (std::array<std::uint8_t, 4>{200, 120, 90, 255}));
}

TEST(VoxelGrid, DemoSceneOnTinyGrids) {
  const auto flat = VoxelGrid::demo_scene({5, 1, 5});
  // With a height of 1, only the floor's lower layer fits, so the column top is 0.
  EXPECT_EQ(flat.height_at(0, 0), 0u);
  // Zero dimensions give an empty colour array instead of a failure.
  const auto empty = VoxelGrid::demo_scene({0, 0, 0});
  EXPECT_TRUE(empty.colours().empty());
}

}  // namespace
