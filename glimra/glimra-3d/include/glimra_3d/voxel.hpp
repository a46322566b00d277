#pragma once
// The voxel world's CPU content: a dense grid of RGBA voxels with a two-byte surface detail each,
// the dirty box the renderer's sync consumes, and the brick and coarse-cell queries it uploads from.
// Coordinates are voxel units; the grid covers [0, dims) on each axis.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace glimra_3d {

struct UVec3 {
  std::uint32_t x = 0, y = 0, z = 0;
  friend constexpr bool operator==(UVec3, UVec3) = default;
};

struct IVec3 {
  std::int32_t x = 0, y = 0, z = 0;
  friend constexpr bool operator==(IVec3, IVec3) = default;
};

namespace voxel {

using Rgb = std::array<std::uint8_t, 3>;

// Inclusive voxel box.
struct DirtyBox {
  UVec3 min, max;
  friend constexpr bool operator==(DirtyBox, DirtyBox) = default;
};

struct DetailCodes {
  std::uint8_t roughness = 0, bevel = 0;
  friend constexpr bool operator==(DetailCodes, DetailCodes) = default;
};

struct CoarseOccupancy {
  std::uint32_t cx = 0, cy = 0, cz = 0;
  std::vector<std::uint8_t> cells;  // 255 occupied, 0 empty; x fastest
};

// 1..255 stand for 0..1; 255 for anything above 1; NaN and negatives give 1.
std::uint8_t encode_detail(float v);

class VoxelGrid {
 public:
  // Every voxel empty, every detail 0, no dirty box, no brush. A grid whose byte size does not fit
  // 64 bits or the address space stops the program with a message naming the size.
  explicit VoxelGrid(UVec3 dims);

  // Checkerboard floor, a colour-graded sphere and three pillars; no dirty box.
  static VoxelGrid demo_scene(UVec3 dims);

  UVec3 dims() const { return dims_; }
  std::span<const std::uint8_t> colours() const { return colours_; }
  std::span<const std::uint8_t> detail() const { return detail_; }
  const std::optional<DirtyBox>& dirty() const { return dirty_; }
  // Hands the dirty box over and clears it.
  std::optional<DirtyBox> take_dirty();

  // Edits outside the grid are ignored.
  void set(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb rgb);
  void set_rgba(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb rgb, std::uint8_t a);
  void clear(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  // Detail reaches the GPU when a renderer is built, so it leaves the dirty box alone.
  void set_detail(std::uint32_t x, std::uint32_t y, std::uint32_t z, float roughness, float bevel);
  void set_detail_brush(float roughness, float bevel);

  std::optional<std::uint32_t> height_at(std::uint32_t x, std::uint32_t z) const;
  bool brick_occupied(std::uint32_t n, std::uint32_t bx, std::uint32_t by, std::uint32_t bz) const;
  // n³ · 4 and n³ · 2 bytes, x fastest; zeros outside the grid.
  std::vector<std::uint8_t> extract_brick(std::uint32_t n, std::uint32_t bx, std::uint32_t by, std::uint32_t bz) const;
  std::vector<std::uint8_t> extract_brick_detail(std::uint32_t n, std::uint32_t bx, std::uint32_t by,
                                                 std::uint32_t bz) const;
  CoarseOccupancy coarse_occupancy(std::uint32_t scale) const;
  std::vector<std::uint8_t> coarse_region(std::uint32_t scale, UVec3 origin, UVec3 size) const;
  // size.x · size.y · size.z · 4 bytes; voxels outside the grid read as zero.
  std::vector<std::uint8_t> extract_fine(UVec3 origin, UVec3 size) const;

 private:
  bool inside(std::uint64_t x, std::uint64_t y, std::uint64_t z) const {
    return x < dims_.x && y < dims_.y && z < dims_.z;
  }
  std::size_t index(std::uint64_t x, std::uint64_t y, std::uint64_t z) const {
    return static_cast<std::size_t>(x + dims_.x * (y + std::uint64_t{dims_.y} * z));
  }
  void grow_dirty(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  std::vector<std::uint8_t> extract_fine_impl(std::span<const std::uint8_t> from, std::uint32_t per,
                                              std::array<std::uint64_t, 3> origin, UVec3 size) const;
  // Whether any voxel of the half-open box, clipped to the grid, has a non-zero alpha.
  bool any_solid(std::uint64_t x0, std::uint64_t y0, std::uint64_t z0, std::uint64_t x1, std::uint64_t y1,
                 std::uint64_t z1) const;

  std::vector<std::uint8_t> colours_;
  std::vector<std::uint8_t> detail_;
  std::optional<DirtyBox> dirty_;
  UVec3 dims_;
  std::optional<DetailCodes> brush_;
};

}  // namespace voxel
}  // namespace glimra_3d
