#pragma once
// One pass that draws a voxel world and any number of meshes with a shared depth buffer, so that
// meshes and voxels hide each other correctly.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "glimra_3d/camera.hpp"
#include "glimra_3d/renderer.hpp"
#include "glimra_3d/scene.hpp"
#include "glimra_3d/voxel_renderer.hpp"
#include "gpu/gpu.hpp"

namespace glimra_3d::scene {

// A rectangle of the target in pixels.
struct Viewport {
  float x = 0, y = 0, width = 0, height = 0;
};

// (x, y, width, height) of the scissor for `rect` on a target of the given size; none when a side
// comes out 0 (nothing to draw).
std::optional<std::array<std::uint32_t, 4>> scissor_for(Viewport rect, std::uint32_t width, std::uint32_t height);

class Scene3d {
 public:
  void render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
              std::uint32_t width, std::uint32_t height, const Camera3d& camera, VoxelRenderer* voxels,
              std::span<Renderer3d* const> meshes);
  // Into `rect` of the target (width × height); the colour is kept, the depth cleared to 1.0.
  void render_in(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                 std::uint32_t width, std::uint32_t height, Viewport rect, const Camera3d& camera,
                 VoxelRenderer* voxels, std::span<Renderer3d* const> meshes);

  const std::optional<DepthBuffer>& depth_buffer() const { return depth_; }

 private:
  std::optional<DepthBuffer> depth_;
};

}  // namespace glimra_3d::scene

namespace glimra_3d {
using scene::Scene3d;
}
