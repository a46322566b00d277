#pragma once
// The voxel pass's settings and the two uniform blocks built from them each frame: the main block
// (camera, grid and pool geometry, sky, sun, look, lights) and the entity boxes.
#include <cstddef>
#include <span>
#include <vector>

#include "glimra_3d/camera.hpp"
#include "glimra_3d/renderer.hpp"
#include "glimra_3d/voxel.hpp"
#include "glimra_3d/voxel_bricks.hpp"

namespace glimra_3d::voxel_renderer {

inline constexpr std::size_t MAIN_BLOCK_BYTES = 400;
inline constexpr std::size_t ENTITY_BLOCK_BYTES = 3088;
inline constexpr std::size_t MAX_VOXEL_LIGHTS = 4;
inline constexpr std::size_t MAX_ENTITIES = 64;

// An axis-aligned box in grid coordinates.
struct VoxelEntity {
  Vec3 centre;
  Vec3 half_extents;
  voxel::Rgb colour{};
};

// Written by the owner between frames.
struct VoxelSettings {
  float fog_density = 0;  // 0: no fog
  float god_rays = 0;
  voxel::Rgb sky_zenith{70, 120, 200};
  voxel::Rgb sky_horizon{188, 208, 230};
  Vec3 sun_direction{0.4267896f, 0.8535792f, 0.2987527f};  // towards the sun
  float roughness_amplitude = 0;
  float roughness_frequency = 1.6f;
  float bevel = 0;             // 0..1
  float ambient_occlusion = 1;  // 0..1
  bool point_light_shadows = true;
  bool debug_normals = false;
  bool voxel_silhouette = false;
};

// The 400-byte main block as f32 values. Lights are in grid coordinates; past the fourth they are
// left out.
std::vector<float> main_block(const VoxelSettings& settings, const BrickMap& bricks,
                              std::span<const renderer::PointLight> lights, const Camera3d& camera, float aspect);
// The 3,088-byte entity block as f32 values; past the 64th entities are left out.
std::vector<float> entity_block(std::span<const VoxelEntity> entities);

// The inverse of m; the zero matrix when m is singular.
Mat4 inverse(const Mat4& m);

}  // namespace glimra_3d::voxel_renderer
