// Brick pool bookkeeping: sizing, slots, growth, incremental sync and toroidal scrolling. Pure CPU.
#include <gtest/gtest.h>

#include <algorithm>

#include "glimra_3d/voxel_bricks.hpp"

namespace {

using namespace glimra_3d;
using voxel::VoxelGrid;
using voxel_renderer::BrickMap;
using voxel_renderer::BrickWrite;
using voxel_renderer::IndirectionWrite;

constexpr std::uint64_t kBrick = 2048 + 1024;  // colours and detail of one brick

// One voxel in each of the first `n` bricks, x fastest.
VoxelGrid grid_with_bricks(UVec3 dims, std::uint32_t n) {
  VoxelGrid g(dims);
  const std::uint32_t cx = (dims.x + 7) / 8, cy = (dims.y + 7) / 8;
  for (std::uint32_t i = 0; i < n; ++i) g.set(i % cx * 8, i / cx % cy * 8, i / (cx * cy) * 8, {1, 2, 3});
  g.take_dirty();
  return g;
}

TEST(BrickMap, Sizing) {
  struct Case {
    UVec3 dims;
    std::uint32_t bricks;
    UVec3 cdim;
    std::uint32_t capacity;
    UVec3 atlas;
  } cases[] = {
      {{64, 48, 64}, 10, {8, 6, 8}, 79, {5, 5, 4}},
      {{64, 48, 64}, 0, {8, 6, 8}, 64, {4, 4, 4}},
      {{10, 9, 17}, 0, {2, 2, 3}, 64, {4, 4, 4}},
      {{64, 64, 64}, 512, {8, 8, 8}, 832, {10, 10, 9}},
  };
  for (const auto& c : cases) {
    const auto [m, up] = BrickMap::create(grid_with_bricks(c.dims, c.bricks));
    EXPECT_EQ(m.cdim(), c.cdim);
    EXPECT_EQ(m.capacity(), c.capacity);
    EXPECT_EQ(m.atlas(), c.atlas);
    EXPECT_EQ(m.free_slots().size(), m.pool_slots() - c.bricks);
    EXPECT_EQ(up.bricks.size(), c.bricks);
    EXPECT_EQ(up.indirection, (IndirectionWrite{{0, 0, 0}, c.cdim}));
    EXPECT_EQ(m.brick_usage(), (std::pair<std::uint64_t, std::uint64_t>{c.bricks, m.entries().size()}));
  }

  const auto [m, up] = BrickMap::create(VoxelGrid::demo_scene({64, 48, 64}));
  // Slots in visiting order; the lowest free slot is taken next.
  for (std::size_t i = 0; i < up.bricks.size(); ++i) ASSERT_EQ(up.bricks[i].slot, i);
  EXPECT_EQ(m.free_slots().back(), up.bricks.size());
  EXPECT_EQ(m.memory_bytes(), (std::pair<std::uint64_t, std::uint64_t>{up.bricks.size() * 2048, 64u * 48 * 64 * 4}));
  EXPECT_EQ(m.slot_cell(0), (UVec3{0, 0, 0}));
}

TEST(BrickMap, GrowthStepAndSlotCells) {
  struct Case {
    std::uint32_t z, step;
  } cases[] = {{1, 8}, {4, 8}, {17, 8}, {18, 9}, {20, 10}, {21, 10}};
  for (const auto& c : cases) EXPECT_EQ(BrickMap::growth_step(c.z), c.step) << c.z;

  const auto [m, up] = BrickMap::create(grid_with_bricks({64, 48, 64}, 10));  // atlas (5, 5, 4)
  EXPECT_EQ(m.slot_cell(7), (UVec3{2, 1, 0}));
  EXPECT_EQ(m.slot_cell(26), (UVec3{1, 0, 1}));
}

TEST(BrickMap, SyncFreesAndReusesSlots) {
  VoxelGrid g({32, 16, 16});
  g.set(1, 1, 1, {9, 9, 9});
  g.set(9, 1, 1, {9, 9, 9});
  g.take_dirty();
  auto [m, up] = BrickMap::create(g);
  ASSERT_EQ(up.bricks, (std::vector<BrickWrite>{{0, {0, 0, 0}}, {1, {1, 0, 0}}}));

  EXPECT_EQ(m.sync(g).bytes, 0u);  // nothing dirty

  // Clearing a brick's last voxel frees its slot; it is the next one taken.
  g.clear(1, 1, 1);
  auto s = m.sync(g);
  EXPECT_TRUE(s.bricks.empty());
  EXPECT_EQ(m.entries()[0], 0u);
  EXPECT_EQ(m.free_slots().back(), 0u);
  EXPECT_EQ(s.indirection, (IndirectionWrite{{0, 0, 0}, {1, 1, 1}}));
  EXPECT_EQ(s.bytes, 4u);
  EXPECT_FALSE(g.dirty());

  // Editing two bricks apart rewrites the box of bricks between them, brick and indirection.
  g.set(25, 9, 1, {5, 5, 5});
  g.set(10, 2, 2, {5, 5, 5});
  s = m.sync(g);
  EXPECT_EQ(s.bricks, (std::vector<BrickWrite>{{1, {1, 0, 0}}, {0, {3, 1, 0}}}));
  EXPECT_EQ(s.indirection, (IndirectionWrite{{1, 0, 0}, {3, 2, 1}}));
  EXPECT_EQ(s.bytes, 2 * kBrick + 4 * 6);
  EXPECT_EQ(m.entries()[3 + 4 * 1], 1u);
  EXPECT_FALSE(s.grown_from);
}

TEST(BrickMap, SyncGrowsAFullPoolInsteadOfDroppingTheBrick) {
  VoxelGrid g({48, 48, 48});  // 216 bricks, empty: 64 slots
  auto [m, up] = BrickMap::create(g);
  for (std::uint32_t i = 0; i < 65; ++i) g.set(i % 6 * 8, i / 6 % 6 * 8, i / 36 * 8, {1, 1, 1});
  const auto s = m.sync(g);
  EXPECT_EQ(s.grown_from, (UVec3{4, 4, 4}));
  EXPECT_EQ(m.atlas(), (UVec3{4, 4, 12}));
  ASSERT_EQ(s.bricks.size(), 65u);
  EXPECT_EQ(s.bricks.back().slot, 64u);
  EXPECT_EQ(m.brick_usage().first, 65u);
  EXPECT_EQ(m.free_slots().size(), 192u - 65);
  EXPECT_EQ(m.free_slots().back(), 65u);
}

TEST(BrickMap, ScrollUploadsOnlyEnteringCells) {
  // Full grid: every window cell holds a brick.
  VoxelGrid g({32, 16, 16});
  for (std::uint32_t z = 0; z < 16; z += 8)
    for (std::uint32_t y = 0; y < 16; y += 8)
      for (std::uint32_t x = 0; x < 32; x += 8) g.set(x, y, z, {1, 1, 1});
  auto [m, up] = BrickMap::create(g);
  ASSERT_EQ(m.brick_usage().first, 16u);
  const std::vector<std::uint32_t> before(m.entries().begin(), m.entries().end());

  EXPECT_EQ(m.scroll_to({7, 3, 0}, g).bytes, 0u);  // same brick
  EXPECT_EQ(m.scroll_to({-1, 0, 0}, g).bytes, 0u);  // truncates to brick 0
  EXPECT_EQ(m.scroll(), (IVec3{0, 0, 0}));

  // One brick along +x: the cells x = 3 of the window enter; they reuse the slots of the cells
  // that left (physical x 0) and the pool does not grow.
  const auto s = m.scroll_to({8, 0, 0}, g);
  EXPECT_EQ(m.scroll(), (IVec3{1, 0, 0}));
  EXPECT_EQ(m.scroll_ring(), (UVec3{1, 0, 0}));
  ASSERT_EQ(s.bricks.size(), 4u);
  for (const auto& b : s.bricks) {
    EXPECT_EQ(b.brick.x, 3u);
    EXPECT_EQ(b.slot + 1, before[4 * (b.brick.y + 2 * b.brick.z)]);
  }
  EXPECT_EQ(s.bytes, 4 * kBrick + 4 * 16);
  EXPECT_FALSE(s.grown_from);
  EXPECT_EQ(std::vector<std::uint32_t>(m.entries().begin(), m.entries().end()), before);

  // Back by two: two layers enter; now the grid's window is empty there, so their slots are freed.
  VoxelGrid empty({32, 16, 16});
  const auto back = m.scroll_to({-9, 0, 0}, empty);
  EXPECT_EQ(m.scroll(), (IVec3{-1, 0, 0}));
  EXPECT_EQ(m.scroll_ring(), (UVec3{3, 0, 0}));
  EXPECT_TRUE(back.bricks.empty());
  EXPECT_EQ(m.brick_usage().first, 8u);
  EXPECT_EQ(back.bytes, 4u * 16);

  // A sync with a scroll origin rewrites the whole indirection texture at ring positions.
  empty.set(0, 0, 0, {1, 1, 1});
  const auto s2 = m.sync(empty);
  EXPECT_EQ(s2.indirection, (IndirectionWrite{{0, 0, 0}, {4, 2, 2}}));
  EXPECT_NE(m.entries()[3], 0u);
}

TEST(BrickMap, ScrollGrowsThePoolFirst) {
  // A window of 80 × 2 × 1 bricks holding 40: capacity 124, atlas (5, 5, 5).
  VoxelGrid g({8 * 80, 16, 8});
  for (std::uint32_t x = 0; x < 8 * 40; x += 8) g.set(x, 0, 0, {1, 1, 1});
  auto [m, up] = BrickMap::create(g);
  EXPECT_EQ(m.pool_slots(), 125u);
  // A jump past the whole window: all 160 cells enter occupied, 160 + 40 resident > 125 slots, so
  // the pool grows (5 → 13 slices) before anything is placed.
  VoxelGrid full({8 * 80, 16, 8});
  for (std::uint32_t y = 0; y < 16; y += 8)
    for (std::uint32_t x = 0; x < 8 * 80; x += 8) full.set(x, y, 0, {1, 1, 1});
  const auto s = m.scroll_to({8 * 200, 0, 0}, full);
  EXPECT_EQ(s.grown_from, (UVec3{5, 5, 5}));
  EXPECT_EQ(m.atlas(), (UVec3{5, 5, 13}));
  EXPECT_EQ(s.bricks.size(), 160u);
  EXPECT_EQ(m.brick_usage().first, 160u);
}

}  // namespace
