/*
 * Maps BRICK³ blocks of a voxel grid onto slots of a 3D atlas. entries_ holds one value per brick
 * cell of a window, 0 for empty and slot + 1 otherwise, addressed as a ring shifted by scroll_.
 * create fills the table from a whole grid, sync re-examines the bricks touched by the grid's
 * dirty box, and scroll_to moves the window and refills the cells that enter it. Each returns a
 * BrickUpdate listing the bricks to upload, the part of the table to rewrite, a byte estimate, and
 * the atlas size before any growth.
 */
#include "glimra_3d/voxel_bricks.hpp"

#include <algorithm>

#include "base/log.hpp"

namespace glimra_3d::voxel_renderer {

namespace {

std::uint32_t ceil_div(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint32_t>((std::uint64_t{a} + b - 1) / b);
}

// Non-negative remainder: floor_mod(−1, 8) is 7, and a zero size yields 0 instead of dividing.
std::int64_t floor_mod(std::int64_t a, std::int64_t n) { return n == 0 ? 0 : ((a % n) + n) % n; }

constexpr std::uint64_t kBrickBytes = BRICK_COLOUR_BYTES + BRICK_DETAIL_BYTES;

}  // namespace

std::pair<BrickMap, BrickUpdate> BrickMap::create(const voxel::VoxelGrid& grid) {
  BrickMap m;
  BrickUpdate up;
  m.dims_ = grid.dims();
  m.cdim_ = {ceil_div(m.dims_.x, BRICK), ceil_div(m.dims_.y, BRICK), ceil_div(m.dims_.z, BRICK)};
  m.entries_.assign(static_cast<std::size_t>(std::uint64_t{m.cdim_.x} * m.cdim_.y * m.cdim_.z), 0);

  for (std::uint32_t z = 0; z < m.cdim_.z; ++z) {
    for (std::uint32_t y = 0; y < m.cdim_.y; ++y) {
      for (std::uint32_t x = 0; x < m.cdim_.x; ++x) {
        if (!grid.brick_occupied(BRICK, x, y, z)) continue;
        // Slots are handed out in scan order, so the k-th occupied brick takes slot k and the
        // table stores k + 1.
        const auto slot = static_cast<std::uint32_t>(up.bricks.size());
        m.entries_[m.physical(x, y, z)] = slot + 1;
        up.bricks.push_back({slot, {x, y, z}});
      }
    }
  }
  const auto n = static_cast<std::uint32_t>(up.bricks.size());
  // Leaves headroom of half the occupied bricks plus 64 before the atlas must grow. For example,
  // 100 bricks give 214, so a is 6 (6³ = 216 ≥ 214) and the atlas is 6×6×ceil(214/36) = 6×6×6.
  m.capacity_ = n + n / 2 + 64;
  // Smallest a with a³ ≥ capacity, in integers so perfect cubes do not round up.
  std::uint32_t a = 1;
  while (std::uint64_t{a} * a * a < m.capacity_) ++a;
  m.atlas_ = {a, a, std::max<std::uint32_t>(1, ceil_div(m.capacity_, a * a))};

  // Highest first, so that the lowest free slot is taken next.
  for (auto s = static_cast<std::uint32_t>(m.pool_slots()); s-- > n;) m.free_.push_back(s);

  // Estimates full brick data for each occupied brick plus 4 bytes per table entry.
  up.bytes = n * kBrickBytes + 4 * m.entries_.size();
  up.indirection = IndirectionWrite{{0, 0, 0}, m.cdim_};
  return {std::move(m), std::move(up)};
}

// The scroll origin reduced into the window, which is the physical cell that logical cell 0 maps
// to.
UVec3 BrickMap::scroll_ring() const {
  return {static_cast<std::uint32_t>(floor_mod(scroll_.x, cdim_.x)),
          static_cast<std::uint32_t>(floor_mod(scroll_.y, cdim_.y)),
          static_cast<std::uint32_t>(floor_mod(scroll_.z, cdim_.z))};
}

std::size_t BrickMap::physical(std::uint64_t x, std::uint64_t y, std::uint64_t z) const {
  // Ring addressing: world brick = window cell + scroll origin, reduced modulo the window size.
  const auto px = static_cast<std::uint64_t>(floor_mod(static_cast<std::int64_t>(x) + scroll_.x, cdim_.x));
  const auto py = static_cast<std::uint64_t>(floor_mod(static_cast<std::int64_t>(y) + scroll_.y, cdim_.y));
  const auto pz = static_cast<std::uint64_t>(floor_mod(static_cast<std::int64_t>(z) + scroll_.z, cdim_.z));
  // Physical cells are laid out with x fastest, then y, then z.
  return static_cast<std::size_t>(px + cdim_.x * (py + std::uint64_t{cdim_.y} * pz));
}

// Inverse of the atlas layout with x fastest: in a 6×6 atlas, slot 40 is (4, 0, 1).
UVec3 BrickMap::slot_cell(std::uint32_t slot) const {
  return {slot % atlas_.x, (slot / atlas_.x) % atlas_.y, slot / (atlas_.x * atlas_.y)};
}

void BrickMap::grow(BrickUpdate& update) {
  // grown_from keeps the atlas size from before the first growth in this update, even when the
  // atlas grows several times.
  if (!update.grown_from) update.grown_from = atlas_;
  const auto old_slots = static_cast<std::uint32_t>(pool_slots());
  atlas_.z += growth_step(atlas_.z);
  // New slots are pushed highest first, so the lowest new slot is taken next.
  for (auto s = static_cast<std::uint32_t>(pool_slots()); s-- > old_slots;) free_.push_back(s);
}

std::uint32_t BrickMap::take_slot(BrickUpdate& update) {
  if (free_.empty()) grow(update);
  const std::uint32_t slot = free_.back();
  free_.pop_back();
  return slot;
}

BrickUpdate BrickMap::sync(voxel::VoxelGrid& grid) {
  BrickUpdate up;
  const auto box = grid.take_dirty();
  // The dirty box has already been consumed, even when nothing is done with it here.
  if (!box || entries_.empty()) return up;
  const UVec3 b0{box->min.x / BRICK, box->min.y / BRICK, box->min.z / BRICK};
  // Only the upper corner is clamped to the window, so a box lying wholly outside gives an empty
  // range.
  const UVec3 b1{std::min(box->max.x / BRICK, cdim_.x - 1), std::min(box->max.y / BRICK, cdim_.y - 1),
                 std::min(box->max.z / BRICK, cdim_.z - 1)};
  if (b0.x > b1.x || b0.y > b1.y || b0.z > b1.z) return up;  // a box from a grid of other dims

  for (std::uint32_t z = b0.z; z <= b1.z; ++z) {
    for (std::uint32_t y = b0.y; y <= b1.y; ++y) {
      for (std::uint32_t x = b0.x; x <= b1.x; ++x) {
        auto& entry = entries_[physical(x, y, z)];
        // Every occupied brick in the range is listed for upload, whether or not it changed, and
        // one that became empty returns its slot to free_.
        if (grid.brick_occupied(BRICK, x, y, z)) {
          if (entry == 0) entry = take_slot(up) + 1;
          up.bricks.push_back({entry - 1, {x, y, z}});
          up.bytes += kBrickBytes;
        } else if (entry != 0) {
          free_.push_back(entry - 1);
          entry = 0;
        }
      }
    }
  }

  // Without scrolling, the dirty range maps to one contiguous box of the table. Once scrolled, its
  // cells can wrap round the ring, so the whole table is rewritten.
  if (scroll_ == IVec3{}) {
    const UVec3 size{b1.x - b0.x + 1, b1.y - b0.y + 1, b1.z - b0.z + 1};
    up.indirection = IndirectionWrite{b0, size};
    up.bytes += 4 * std::uint64_t{size.x} * size.y * size.z;
  } else {
    up.indirection = IndirectionWrite{{0, 0, 0}, cdim_};
    up.bytes += 4 * entries_.size();
  }
  return up;
}

BrickUpdate BrickMap::scroll_to(IVec3 origin, const voxel::VoxelGrid& grid) {
  BrickUpdate up;
  // Truncating division: voxel −1 stays in brick 0 although the shader's ring lookup floors.
  const IVec3 next{origin.x / static_cast<std::int32_t>(BRICK), origin.y / static_cast<std::int32_t>(BRICK),
                   origin.z / static_cast<std::int32_t>(BRICK)};
  if (next == scroll_) return up;
  const std::int64_t sx = std::int64_t{next.x} - scroll_.x, sy = std::int64_t{next.y} - scroll_.y,
                     sz = std::int64_t{next.z} - scroll_.z;
  scroll_ = next;

  // A cell whose position shifted by the move falls outside the window is treated as entering and
  // refilled. For example, a move of +1 brick on an x axis of 8 cells makes the x = 7 slab enter.
  const auto kept = [&](std::int64_t v, std::int64_t s, std::uint32_t n) { return v + s >= 0 && v + s < n; };
  std::vector<UVec3> entering;
  std::uint64_t entering_occupied = 0;
  for (std::uint32_t z = 0; z < cdim_.z; ++z) {
    for (std::uint32_t y = 0; y < cdim_.y; ++y) {
      for (std::uint32_t x = 0; x < cdim_.x; ++x) {
        if (kept(x, sx, cdim_.x) && kept(y, sy, cdim_.y) && kept(z, sz, cdim_.z)) continue;
        entering.push_back({x, y, z});
        entering_occupied += grid.brick_occupied(BRICK, x, y, z);
      }
    }
  }
  const auto resident =
      static_cast<std::uint64_t>(std::count_if(entries_.begin(), entries_.end(), [](auto e) { return e != 0; }));
  while (pool_slots() < entering_occupied + resident) grow(up);

  for (const UVec3 c : entering) {
    auto& entry = entries_[physical(c.x, c.y, c.z)];
    if (grid.brick_occupied(BRICK, c.x, c.y, c.z)) {
      if (entry == 0) {
        if (free_.empty()) base::fatal("capacidad pre-crecida");
        entry = free_.back() + 1;
        free_.pop_back();
      }
      up.bricks.push_back({entry - 1, c});
      up.bytes += kBrickBytes;
    } else if (entry != 0) {
      free_.push_back(entry - 1);
      entry = 0;
    }
  }
  // Any scroll shifts the ring, so the whole table is rewritten.
  up.indirection = IndirectionWrite{{0, 0, 0}, cdim_};
  up.bytes += 4 * entries_.size();
  return up;
}

std::pair<std::uint64_t, std::uint64_t> BrickMap::brick_usage() const {
  const auto resident =
      static_cast<std::uint64_t>(std::count_if(entries_.begin(), entries_.end(), [](auto e) { return e != 0; }));
  return {resident, entries_.size()};
}

// Compares resident brick colour bytes with a dense grid at 4 bytes per voxel.
std::pair<std::uint64_t, std::uint64_t> BrickMap::memory_bytes() const {
  return {brick_usage().first * BRICK_COLOUR_BYTES, std::uint64_t{dims_.x} * dims_.y * dims_.z * 4};
}

}  // namespace glimra_3d::voxel_renderer
