#pragma once
// The voxel renderer's CPU bookkeeping: which 8³ brick of the window lives in which slot of the
// brick pool, the free slots, the pool's growth and the toroidal scroll origin. It decides what to
// upload; the GPU side carries the returned plan out (grow the pool textures if asked, write the
// listed bricks' colours and detail codes, write the listed part of the indirection texture).
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "glimra_3d/voxel.hpp"

namespace glimra_3d::voxel_renderer {

inline constexpr std::uint32_t BRICK = 8;
inline constexpr std::uint64_t BRICK_COLOUR_BYTES = BRICK * BRICK * BRICK * 4;
inline constexpr std::uint64_t BRICK_DETAIL_BYTES = BRICK * BRICK * BRICK * 2;

// Brick `brick` of the grid (window cell coordinates) goes into pool slot `slot`: its colours into
// the colour pool and its detail codes into the detail pool, so a recycled slot never keeps the
// detail of the brick that held it before.
struct BrickWrite {
  std::uint32_t slot = 0;
  UVec3 brick;
  friend bool operator==(const BrickWrite&, const BrickWrite&) = default;
};

// A box of the indirection texture to rewrite from `BrickMap::entries()`.
struct IndirectionWrite {
  UVec3 origin, size;
  friend bool operator==(const IndirectionWrite&, const IndirectionWrite&) = default;
};

struct BrickUpdate {
  // Set when the pool grew: the atlas before, whose contents the new, deeper pool textures must
  // receive before the bricks below are written.
  std::optional<UVec3> grown_from;
  std::vector<BrickWrite> bricks;
  std::optional<IndirectionWrite> indirection;
  std::uint64_t bytes = 0;  // pool bytes (colour and detail) plus indirection bytes
};

class BrickMap {
 public:
  // Places every occupied brick of the grid in slots 0, 1, 2, … (z outermost, then y, then x);
  // the update lists them and the whole indirection texture.
  static std::pair<BrickMap, BrickUpdate> create(const voxel::VoxelGrid& grid);

  // Brings the slots up to date with the grid's dirty box (taken and cleared). A brick that finds
  // no free slot grows the pool rather than being dropped.
  BrickUpdate sync(voxel::VoxelGrid& grid);
  // Moves the window to start at the brick holding the voxel `origin` (division truncates towards
  // zero); the grid must already hold the new window's content.
  BrickUpdate scroll_to(IVec3 origin, const voxel::VoxelGrid& grid);

  // Slices added to the pool's depth by one growth step.
  static std::uint32_t growth_step(std::uint32_t atlas_z) { return atlas_z < 18 ? 8 : atlas_z / 2; }

  UVec3 dims() const { return dims_; }
  UVec3 cdim() const { return cdim_; }
  UVec3 atlas() const { return atlas_; }
  std::uint32_t capacity() const { return capacity_; }  // the slot count asked for at creation
  std::uint64_t pool_slots() const { return std::uint64_t{atlas_.x} * atlas_.y * atlas_.z; }
  IVec3 scroll() const { return scroll_; }
  // The scroll origin reduced into 0 .. cdim − 1 per axis, as the shader's ring addressing uses it.
  UVec3 scroll_ring() const;
  // One per window cell, x fastest: 0 for no brick, else 1 + slot.
  std::span<const std::uint32_t> entries() const { return entries_; }
  // The next slot taken is the last of the list.
  std::span<const std::uint32_t> free_slots() const { return free_; }
  // The atlas cell of a slot (texel origin is 8 times it).
  UVec3 slot_cell(std::uint32_t slot) const;

  // (resident bricks, window cells)
  std::pair<std::uint64_t, std::uint64_t> brick_usage() const;
  // (pool bytes in use, bytes of the same grid as a dense RGBA texture)
  std::pair<std::uint64_t, std::uint64_t> memory_bytes() const;

 private:
  BrickMap() = default;
  std::size_t physical(std::uint64_t x, std::uint64_t y, std::uint64_t z) const;
  void grow(BrickUpdate& update);
  std::uint32_t take_slot(BrickUpdate& update);

  UVec3 dims_, cdim_, atlas_;
  std::uint32_t capacity_ = 0;
  IVec3 scroll_;
  std::vector<std::uint32_t> entries_;
  std::vector<std::uint32_t> free_;
};

}  // namespace glimra_3d::voxel_renderer
