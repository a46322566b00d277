#pragma once
// Draws a voxel grid by ray marching on the GPU: occupied 8³ bricks live in a 3D atlas (the pool,
// with a twin for the detail codes), found through a 3D indirection texture with one entry per
// brick of the window. The window scrolls toroidally; edits and scrolls upload only what changed.
// Besides the voxels the pass draws entity boxes, beings, up to four point lights, sun, sky, fog
// and god rays, and writes the depth the mesh pass would write.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_3d/camera.hpp"
#include "glimra_3d/renderer.hpp"
#include "glimra_3d/scene.hpp"
#include "glimra_3d/ser.hpp"
#include "glimra_3d/voxel.hpp"
#include "glimra_3d/voxel_bricks.hpp"
#include "glimra_3d/voxel_uniforms.hpp"
#include "gpu/gpu.hpp"

namespace glimra_3d::voxel_renderer {

// "glimra-3d-voxel-shader": the ray-march program followed by the beings' functions.
std::string voxel_shader_source();

class VoxelRenderer {
 public:
  // Builds the textures, buffers and pipeline for the grid and uploads every occupied brick.
  static VoxelRenderer create(gpu::Device& device, gpu::Queue& queue, gpu::TextureFormat format,
                              const voxel::VoxelGrid& grid);

  // Brings the GPU copy up to date with the grid's dirty box (taken and cleared); the pool grows
  // when a brick finds no free slot. Returns the bytes uploaded (0 without a dirty box).
  std::uint64_t sync(gpu::Queue& queue, voxel::VoxelGrid& grid);
  // Moves the window to start at the brick holding voxel `origin`; the grid must hold the new
  // window's content. Returns the bytes uploaded (0 when the brick origin stays).
  std::uint64_t scroll_to(gpu::Device& device, gpu::Queue& queue, IVec3 origin, const voxel::VoxelGrid& grid);

  // Writes the main, entity and being blocks for this camera.
  void upload(gpu::Queue& queue, float aspect, const Camera3d& camera);
  // Pipeline, group 0 and one full-screen triangle into a pass the caller opened (colour of the
  // format given at creation, Depth32Float depth).
  void draw(gpu::RenderPass& pass) const;
  // A stand-alone frame onto `target` (kept) with the renderer's own depth buffer, cleared to 1.
  // A zero width or height does nothing.
  void render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
              std::uint32_t width, std::uint32_t height, const Camera3d& camera);
  void upload_indirection_full(gpu::Queue& queue);

  // (resident bricks, window cells)
  std::pair<std::uint64_t, std::uint64_t> brick_usage() const { return bricks_.brick_usage(); }
  // (pool bytes in use, bytes of the grid as a dense RGBA texture)
  std::pair<std::uint64_t, std::uint64_t> memory_bytes() const { return bricks_.memory_bytes(); }
  const BrickMap& bricks() const { return bricks_; }
  const gpu::Texture& pool() const { return pool_; }

  VoxelSettings settings;
  std::vector<VoxelEntity> entities;
  std::vector<ser::SdfSer> sers;
  std::vector<renderer::PointLight> lights;  // grid coordinates; past the fourth left out

 private:
  VoxelRenderer(gpu::Device device, BrickMap bricks) : device_(std::move(device)), bricks_(std::move(bricks)) {}
  void make_pools();
  void make_bind_group();
  // Carries out what the brick map decided: pool growth, brick writes, indirection rewrite.
  void apply(gpu::Queue& queue, const BrickUpdate& update, const voxel::VoxelGrid& grid);

  gpu::Device device_;  // the pool grows on sync as well
  BrickMap bricks_;
  gpu::Texture pool_, dpool_, indir_;
  std::optional<scene::DepthBuffer> depth_;
  gpu::BindGroupLayout layout_;
  gpu::BindGroup bind_group_;
  gpu::RenderPipeline pipeline_;
  gpu::Buffer ubuf_, ubuf_ent_, ubuf_ser_;
};

}  // namespace glimra_3d::voxel_renderer

namespace glimra_3d {
using voxel_renderer::VoxelEntity;
using voxel_renderer::VoxelRenderer;
}  // namespace glimra_3d
