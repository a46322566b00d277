#pragma once
// Several named voxel worlds, each with its own grid, entities, atmosphere and a renderer made
// the first time it is drawn; the active one is drawn.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "glimra_3d/camera.hpp"
#include "glimra_3d/voxel.hpp"
#include "glimra_3d/voxel_renderer.hpp"
#include "gpu/gpu.hpp"

namespace glimra_3d::dimensions {

struct Atmosphere {
  float fog_density = 0;
  float god_rays = 0;
  voxel::Rgb zenith{70, 120, 200};
  voxel::Rgb horizon{188, 208, 230};
};

struct Dimension {
  std::string name;
  voxel::VoxelGrid grid;
  std::vector<VoxelEntity> entities;
  std::optional<VoxelRenderer> renderer;  // made on first draw
  Atmosphere atmosphere;
  Vec3 sun_direction{0.4267896f, 0.8535792f, 0.2987527f};
  voxel::Rgb sky{70, 120, 200};  // listed by Multiverse::skies, not read by the renderer

  Dimension(std::string name, voxel::VoxelGrid grid) : name(std::move(name)), grid(std::move(grid)) {}
  Dimension with_entities(std::vector<VoxelEntity> list) &&;
};

struct Multiverse {
  std::vector<Dimension> dimensions;
  std::size_t active = 0;
  gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm;

  std::vector<std::string> names() const;
  std::vector<voxel::Rgb> skies() const;
  // Draws the active dimension (nothing when the index names none). Edits reach its renderer
  // only through the renderer's sync; this neither syncs nor scrolls.
  void render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
              std::uint32_t width, std::uint32_t height, const Camera3d& camera);
};

}  // namespace glimra_3d::dimensions

namespace glimra_3d {
using dimensions::Dimension;
using dimensions::Multiverse;
}  // namespace glimra_3d
