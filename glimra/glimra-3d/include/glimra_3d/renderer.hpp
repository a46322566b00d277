#pragma once
// The indexed-mesh pass: flat shading from screen-space derivatives, up to eight point lights.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glimra_3d/camera.hpp"
#include "glimra_3d/mesh.hpp"
#include "glimra_3d/scene.hpp"
#include "gpu/gpu.hpp"

namespace glimra_3d::renderer {

struct PointLight {
  Vec3 position;  // world space for meshes
  Vec3 colour;
  float range = 0;        // distance at which the light fades to nothing
  float area_radius = 0;  // soft-shadow disc of the voxel renderer; meshes ignore it
};

inline constexpr std::size_t kMaxLights = 8;
inline constexpr std::size_t kUniformBytes = 416;

// A buffer of exactly `bytes`, filled at creation. `bytes` must not be empty.
gpu::Buffer create_buffer_init(gpu::Device& device, std::string_view label, std::uint32_t usage,
                               std::span<const std::byte> bytes);

class Renderer3d {
 public:
  // The unit cube of mesh::cube().
  static Renderer3d create(gpu::Device& device, gpu::TextureFormat format);
  // Vertices and indices must not be empty.
  static Renderer3d with_mesh(gpu::Device& device, gpu::TextureFormat format, std::span<const Vertex3d> vertices,
                              std::span<const std::uint16_t> indices);

  void set_geometry(gpu::Device& device, std::span<const Vertex3d> vertices, std::span<const std::uint16_t> indices);
  // The 416-byte uniform block for this camera and aspect (what upload writes).
  std::array<std::byte, kUniformBytes> uniform_block(float aspect, const Camera3d& camera) const;
  void upload(gpu::Queue& queue, float aspect, const Camera3d& camera);
  // Into a pass the caller opened: colour of the pipeline's format, Depth32Float depth.
  void draw(gpu::RenderPass& pass) const;
  // A stand-alone frame onto `target` (kept, not cleared) with the renderer's own depth buffer.
  // A zero width or height does nothing.
  void render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
              std::uint32_t width, std::uint32_t height, const Camera3d& camera);

  std::uint32_t index_count() const { return index_count_; }
  const std::optional<scene::DepthBuffer>& depth_buffer() const { return depth_; }

  Mat4 model = Mat4::identity();
  std::vector<PointLight> lights;
  Vec3 ambient{1, 1, 1};

 private:
  Renderer3d() = default;
  gpu::Buffer vertex_buffer_, index_buffer_;
  std::uint32_t index_count_ = 0;
  gpu::Buffer uniform_buffer_;
  gpu::BindGroup bind_group_;
  gpu::RenderPipeline pipeline_;
  std::optional<scene::DepthBuffer> depth_;
};

}  // namespace glimra_3d::renderer

namespace glimra_3d {
using renderer::PointLight;
using renderer::Renderer3d;
}  // namespace glimra_3d
