#pragma once
// Beings: bodies built from signed-distance primitives that blend smoothly into one shape, placed
// in the voxel world by a position and a yaw, and packed into the uniform block the voxel shader
// reads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "glimra_3d/math.hpp"

namespace glimra_3d::ser {

inline constexpr std::size_t MAX_SERS = 40;
inline constexpr std::size_t MAX_PRIMS = 640;
// count (16) + headers (48 each) + primitives (64 each)
inline constexpr std::size_t SER_BLOCK_BYTES = 16 + 48 * MAX_SERS + 64 * MAX_PRIMS;
static_assert(SER_BLOCK_BYTES == 42896);

// The value is what the shader receives.
enum class SdfPrimKind : std::uint8_t { Sphere = 0, Capsule = 1, Ellipsoid = 2, SphereDecal = 3, CapsuleDecal = 4 };

struct SdfPrim {
  Vec3 a;
  float ra = 0;
  Vec3 b;
  float rb = 0;
  Vec3 colour;     // 0..1
  float blend = 0;  // smooth-union radius joining this primitive to the ones before it
  SdfPrimKind kind = SdfPrimKind::Sphere;
};

struct SdfSer {
  std::vector<SdfPrim> prims;  // in the being's local frame
  Vec3 position;               // grid coordinates
  float yaw = 0;               // radians about +Y

  // Bounding sphere (centre x, y, z, radius) in the local frame; all zero without primitives.
  Vec4 bound() const;
};

// The 42,896-byte block as f32 values; beings and primitives past the limits are left out.
std::vector<float> pack_sers(std::span<const SdfSer> sers);

// The beings' WGSL functions with the block sizes filled in.
std::string wgsl_ser();
// The GLSL 4.50 twin of those functions that the GL back end compiles, with the same sizes.
std::string glsl_ser();

}  // namespace glimra_3d::ser
