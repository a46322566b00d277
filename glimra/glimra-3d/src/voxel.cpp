/*
 * Holds a dense voxel grid with 4 colour bytes and 2 detail bytes per voxel, where a voxel counts
 * as solid when its alpha byte is nonzero. Writes through set_rgba and clear grow an inclusive
 * dirty box, which a consumer drains with take_dirty. The query and extract methods read
 * sub-boxes, whole bricks or coarse occupancy masks for upload elsewhere. Sizes are computed in 64
 * bits, and an allocation that would wrap or fail ends the program with a message.
 */
#include "glimra_3d/voxel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "base/log.hpp"
#include "base/numeric.hpp"

namespace glimra_3d::voxel {

namespace {

// a · b · c · per in 64 bits; sizes that wrap or exceed what a vector can hold stop the program
// rather than allocate a wrapped, too small buffer that later writes would overrun.
std::size_t checked_size(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t per, const char* what) {
  std::uint64_t n = 0;
  const bool wrapped =
      __builtin_mul_overflow(a, b, &n) || __builtin_mul_overflow(n, c, &n) || __builtin_mul_overflow(n, per, &n);
  if (wrapped || n > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
    base::fatal(fmt::format("{} of {} x {} x {} voxels is too large to allocate", what, a, b, c));
  }
  return static_cast<std::size_t>(n);
}

std::vector<std::uint8_t> zeroed(std::size_t bytes, std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                 const char* what) {
  // Only bad_alloc is turned into a fatal message here; every caller has already passed its byte
  // count through checked_size.
  try {
    return std::vector<std::uint8_t>(bytes, 0);
  } catch (const std::bad_alloc&) {
    base::fatal(fmt::format("{} of {} x {} x {} voxels ({} bytes) could not be allocated", what, a, b, c, bytes));
  }
}

std::uint32_t ceil_div(std::uint32_t a, std::uint32_t b) {
  // The sum is formed in 64 bits so a value of a near the 32-bit maximum does not wrap; b must be
  // nonzero.
  return static_cast<std::uint32_t>((std::uint64_t{a} + b - 1) / b);
}

}  // namespace

// Maps 0..1 to codes 1..255, leaving 0 for voxels with no detail. For example 0.5 gives round(127)
// + 1 = 128 and 1.0 gives 255. Anything above 1 gives 255, and negatives or NaN give 1 because
// fmax replaces them with 0.
std::uint8_t encode_detail(float v) {
  if (v > 1.0f) return 255;
  return static_cast<std::uint8_t>(base::saturating_cast<int>(std::round(std::fmax(v, 0.0f) * 254.0f)) + 1);
}

VoxelGrid::VoxelGrid(UVec3 dims) : dims_(dims) {
  const std::size_t colour_bytes = checked_size(dims.x, dims.y, dims.z, 4, "voxel grid");
  colours_ = zeroed(colour_bytes, dims.x, dims.y, dims.z, "voxel grid");
  // Detail uses 2 bytes per voxel, half the colour size.
  detail_ = zeroed(colour_bytes / 2, dims.x, dims.y, dims.z, "voxel grid detail");
}

// Hands over the pending dirty box and resets it, so each change is reported once.
std::optional<DirtyBox> VoxelGrid::take_dirty() {
  auto box = dirty_;
  dirty_.reset();
  return box;
}

// Bounds are inclusive; the first write after a reset makes a one-voxel box.
void VoxelGrid::grow_dirty(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!dirty_) {
    dirty_ = DirtyBox{{x, y, z}, {x, y, z}};
    return;
  }
  auto& b = *dirty_;
  b.min = {std::min(b.min.x, x), std::min(b.min.y, y), std::min(b.min.z, z)};
  b.max = {std::max(b.max.x, x), std::max(b.max.y, y), std::max(b.max.z, z)};
}

void VoxelGrid::set(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb rgb) { set_rgba(x, y, z, rgb, 255); }

// Out-of-grid coordinates are ignored without growing the dirty box. Detail codes are written only
// while a brush is set; otherwise the voxel keeps its previous detail.
void VoxelGrid::set_rgba(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb rgb, std::uint8_t a) {
  if (!inside(x, y, z)) return;
  const std::size_t i = index(x, y, z);
  colours_[i * 4] = rgb[0];
  colours_[i * 4 + 1] = rgb[1];
  colours_[i * 4 + 2] = rgb[2];
  colours_[i * 4 + 3] = a;
  if (brush_) {
    detail_[i * 2] = brush_->roughness;
    detail_[i * 2 + 1] = brush_->bevel;
  }
  grow_dirty(x, y, z);
}

void VoxelGrid::clear(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!inside(x, y, z)) return;
  const std::size_t i = index(x, y, z);
  // Zero alpha makes the voxel empty for every occupancy query.
  std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, 0);
  detail_[i * 2] = 0;
  detail_[i * 2 + 1] = 0;
  grow_dirty(x, y, z);
}

// Roughness is divided by 1.5 so that 0..1.5 spans the full code range; for example 0.75 becomes
// 0.5 and then code 128. Unlike set_rgba and clear, this leaves the dirty box untouched.
void VoxelGrid::set_detail(std::uint32_t x, std::uint32_t y, std::uint32_t z, float roughness, float bevel) {
  if (!inside(x, y, z)) return;
  const std::size_t i = index(x, y, z);
  detail_[i * 2] = encode_detail(roughness / 1.5f);
  detail_[i * 2 + 1] = encode_detail(bevel);
}

// The brush codes are applied to every later set and set_rgba until the brush is replaced.
void VoxelGrid::set_detail_brush(float roughness, float bevel) {
  brush_ = DetailCodes{encode_detail(roughness / 1.5f), encode_detail(bevel)};
}

std::optional<std::uint32_t> VoxelGrid::height_at(std::uint32_t x, std::uint32_t z) const {
  if (x >= dims_.x || z >= dims_.z) return std::nullopt;
  // Scans the column from the top down and returns the highest solid y.
  for (std::uint32_t y = dims_.y; y-- > 0;) {
    if (colours_[index(x, y, z) * 4 + 3] != 0) return y;
  }
  return std::nullopt;
}

// Checks the half-open box [x0,x1)×[y0,y1)×[z0,z1). Upper bounds are clipped to the grid, so a box
// starting past the edge simply finds nothing.
bool VoxelGrid::any_solid(std::uint64_t x0, std::uint64_t y0, std::uint64_t z0, std::uint64_t x1, std::uint64_t y1,
                          std::uint64_t z1) const {
  x1 = std::min<std::uint64_t>(x1, dims_.x);
  y1 = std::min<std::uint64_t>(y1, dims_.y);
  z1 = std::min<std::uint64_t>(z1, dims_.z);
  for (std::uint64_t z = z0; z < z1; ++z) {
    for (std::uint64_t y = y0; y < y1; ++y) {
      for (std::uint64_t x = x0; x < x1; ++x) {
        if (colours_[index(x, y, z) * 4 + 3] != 0) return true;
      }
    }
  }
  return false;
}

bool VoxelGrid::brick_occupied(std::uint32_t n, std::uint32_t bx, std::uint32_t by, std::uint32_t bz) const {
  // Brick b covers voxels n·b up to n·b + n on each axis, computed in 64 bits so large brick
  // indices do not wrap.
  const std::uint64_t x0 = std::uint64_t{n} * bx, y0 = std::uint64_t{n} * by, z0 = std::uint64_t{n} * bz;
  return any_solid(x0, y0, z0, x0 + n, y0 + n, z0 + n);
}

std::vector<std::uint8_t> VoxelGrid::extract_brick(std::uint32_t n, std::uint32_t bx, std::uint32_t by,
                                                   std::uint32_t bz) const {
  const std::uint64_t n64 = n;
  return extract_fine_impl(colours_, 4, {n64 * bx, n64 * by, n64 * bz}, {n, n, n});
}

std::vector<std::uint8_t> VoxelGrid::extract_brick_detail(std::uint32_t n, std::uint32_t bx, std::uint32_t by,
                                                          std::uint32_t bz) const {
  const std::uint64_t n64 = n;
  return extract_fine_impl(detail_, 2, {n64 * bx, n64 * by, n64 * bz}, {n, n, n});
}

std::vector<std::uint8_t> VoxelGrid::extract_fine(UVec3 origin, UVec3 size) const {
  return extract_fine_impl(colours_, 4, {origin.x, origin.y, origin.z}, size);
}

// Returns a dense size.x × size.y × size.z box of per-byte voxels with x varying fastest. Each row
// copies wx consecutive voxels starting at index(), which relies on x being the contiguous axis of
// index. For example, dims.x 10 with origin.x 8 and size.x 4 gives wx 2: two voxels are copied and
// two stay zero.
std::vector<std::uint8_t> VoxelGrid::extract_fine_impl(std::span<const std::uint8_t> from, std::uint32_t per,
                                                       std::array<std::uint64_t, 3> origin, UVec3 size) const {
  auto out = zeroed(checked_size(size.x, size.y, size.z, per, "voxel box"), size.x, size.y, size.z, "voxel box");
  // Only the part of the box inside the grid is copied; the rest stays zero.
  const auto clip = [](std::uint64_t o, std::uint32_t s, std::uint32_t d) {
    // Width of the overlap on one axis, or 0 when the box starts at or past the edge.
    return o >= d ? 0 : std::min<std::uint64_t>(s, d - o);
  };
  const std::uint64_t wx = clip(origin[0], size.x, dims_.x), wy = clip(origin[1], size.y, dims_.y),
                      wz = clip(origin[2], size.z, dims_.z);
  if (wx == 0 || wy == 0 || wz == 0) return out;
  const std::size_t row = static_cast<std::size_t>(wx * per);
  for (std::uint64_t z = 0; z < wz; ++z) {
    for (std::uint64_t y = 0; y < wy; ++y) {
      const std::size_t src = index(origin[0], origin[1] + y, origin[2] + z) * per;
      const std::size_t dst = static_cast<std::size_t>((y + std::uint64_t{size.y} * z) * size.x * per);
      std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(src), row, out.begin() + static_cast<std::ptrdiff_t>(dst));
    }
  }
  return out;
}

CoarseOccupancy VoxelGrid::coarse_occupancy(std::uint32_t scale) const {
  if (scale == 0) scale = 1;
  // Each cell covers scale³ voxels, rounding up so partial edge blocks count: 100 voxels at scale
  // 8 give 13 cells, the last covering voxels 96..99.
  CoarseOccupancy c{ceil_div(dims_.x, scale), ceil_div(dims_.y, scale), ceil_div(dims_.z, scale), {}};
  c.cells = coarse_region(scale, {0, 0, 0}, {c.cx, c.cy, c.cz});
  return c;
}

std::vector<std::uint8_t> VoxelGrid::coarse_region(std::uint32_t scale, UVec3 origin, UVec3 size) const {
  if (scale == 0) scale = 1;
  auto out = zeroed(checked_size(size.x, size.y, size.z, 1, "coarse region"), size.x, size.y, size.z, "coarse region");
  std::size_t i = 0;
  for (std::uint64_t z = 0; z < size.z; ++z) {
    for (std::uint64_t y = 0; y < size.y; ++y) {
      for (std::uint64_t x = 0; x < size.x; ++x, ++i) {
        const std::uint64_t x0 = (origin.x + x) * scale, y0 = (origin.y + y) * scale, z0 = (origin.z + z) * scale;
        // 255 marks a cell holding any solid voxel; all other cells stay 0.
        if (any_solid(x0, y0, z0, x0 + scale, y0 + scale, z0 + scale)) out[i] = 255;
      }
    }
  }
  return out;
}

// Builds a fixed test scene: a checkered two-layer floor, a sphere coloured by position, and three
// 3×3 pillars.
VoxelGrid VoxelGrid::demo_scene(UVec3 dims) {
  VoxelGrid g(dims);
  for (std::uint32_t z = 0; z < dims.z; ++z) {
    for (std::uint32_t x = 0; x < dims.x; ++x) {
      // 4×4 tiles alternate; for example x 5 and z 2 give 1 + 0 = 1, which is odd, so the
      // brightness is 95.
      const std::uint8_t v = (x / 4 + z / 4) % 2 == 1 ? 95 : 70;
      const Rgb c{v, static_cast<std::uint8_t>(v + 8), static_cast<std::uint8_t>(v + 16)};
      g.set(x, 0, z, c);
      if (dims.y > 1) g.set(x, 1, z, c);
    }
  }

  const float fx = static_cast<float>(dims.x), fy = static_cast<float>(dims.y), fz = static_cast<float>(dims.z);
  const float radius = 0.3f * std::min({fx, fy, fz});
  const float cx = fx / 2.0f, cy = 0.55f * fy, cz = fz / 2.0f;
  // Maps a voxel centre's position along one axis to 0..255, giving the sphere an RGB gradient
  // across the grid.
  const auto channel = [](float t, float d) {
    return static_cast<std::uint8_t>(base::saturating_cast<int>(std::clamp(t / d * 255.0f, 0.0f, 255.0f)));
  };
  for (std::uint32_t z = 0; z < dims.z; ++z) {
    for (std::uint32_t y = 0; y < dims.y; ++y) {
      for (std::uint32_t x = 0; x < dims.x; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f,
                    pz = static_cast<float>(z) + 0.5f;
        const float dx = px - cx, dy = py - cy, dz = pz - cz;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= radius) {
          g.set(x, y, z, {channel(px, fx), channel(py, fy), channel(pz, fz)});
        }
      }
    }
  }

  struct Pillar {
    std::uint64_t x0, z0, h;
    Rgb colour;
  };
  const std::uint64_t dx = dims.x, dy = dims.y, dz = dims.z;
  const Pillar pillars[] = {{dx / 5, dz / 4, dy * 7 / 10, {200, 120, 90}},
                            {dx * 4 / 5, dz / 3, dy / 2, {110, 170, 120}},
                            {dx / 3, dz * 4 / 5, dy * 3 / 5, {120, 130, 210}}};
  for (const auto& p : pillars) {
    // Pillars start at y 2, just above the floor, and rise h voxels, clipped to the grid; a start
    // past the edge gives empty loops.
    const std::uint64_t top = std::min(dy, p.h + 2);
    for (std::uint64_t z = p.z0; z < std::min(p.z0 + 3, dz); ++z) {
      for (std::uint64_t x = p.x0; x < std::min(p.x0 + 3, dx); ++x) {
        for (std::uint64_t y = 2; y < top; ++y) {
          g.set(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(z), p.colour);
        }
      }
    }
  }
  // Building the scene filled the dirty box, so it is cleared and a fresh grid reports no pending
  // change.
  g.dirty_.reset();
  return g;
}

}  // namespace glimra_3d::voxel
