#pragma once
// Coloured 3D line segments, alpha-blended, depth-tested but not depth-writing, dimmed with
// distance.
#include <cstdint>
#include <optional>
#include <span>

#include "glimra_3d/math.hpp"
#include "gpu/gpu.hpp"

namespace glimra_3d::lines {

struct LineVertex {
  Vec3 position;  // world space
  Vec4 colour;    // RGBA, 0..1
};

class Lines3d {
 public:
  Lines3d(gpu::Device& device, gpu::TextureFormat format);
  // Consecutive pairs form segments; a trailing odd vertex draws nothing. Empty releases the list.
  void set_lines(gpu::Device& device, std::span<const LineVertex> vertices);
  void upload(gpu::Queue& queue, const Mat4& view_proj);
  // Nothing without at least two vertices.
  void draw(gpu::RenderPass& pass) const;
  std::uint32_t vertex_count() const { return count_; }

 private:
  gpu::RenderPipeline pipeline_;
  gpu::Buffer uniform_;
  gpu::BindGroup uniform_group_;
  std::optional<gpu::Buffer> vertices_;
  std::uint32_t count_ = 0;
};

}  // namespace glimra_3d::lines

namespace glimra_3d {
using lines::Lines3d;
using lines::LineVertex;
}  // namespace glimra_3d
