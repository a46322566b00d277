/*
 * Draws coloured 3D line segments as a line list. Each vertex is 28 bytes (position and RGBA), the
 * uniform holds only the 64-byte view_proj, and colour is alpha-blended. Call set_lines whenever
 * the geometry changes, upload once per frame, then draw inside a pass whose depth attachment is
 * Depth32Float.
 */
#include "glimra_3d/lines.hpp"

#include <cstring>
#include <vector>

#include "glimra_3d/renderer.hpp"
#include "glimra_3d_shaders.hpp"

namespace glimra_3d::lines {

Lines3d::Lines3d(gpu::Device& device, gpu::TextureFormat format) {
  auto layout = device.create_bind_group_layout("glimra-3d-lines-uniform-layout",
                                                {{0, gpu::BindGroupLayoutEntry::Kind::UniformBuffer, std::nullopt}});
  auto shader = device.create_shader_module("glimra-3d-lines-shader", shaders::lines);
  gpu::RenderPipelineDescriptor d;
  d.label = "glimra-3d-lines-pipeline";
  d.bind_group_layouts = {layout};
  d.vertex_module = d.fragment_module = shader;
  // A stride of 7 floats, with colour at byte 12, matches the packing done in set_lines.
  d.vertex_buffers = {
      {28, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x4, 12, 1}}}};
  d.targets = {{format, gpu::BlendState::alpha_blending()}};
  d.topology = gpu::PrimitiveTopology::LineList;
  // Lines are depth-tested but never write depth, so overlapping translucent lines don't cut each
  // other out.
  d.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, false, gpu::CompareFunction::LessEqual};
  pipeline_ = device.create_render_pipeline(d);
  uniform_ = device.create_buffer({"glimra-3d-lines-uniform", 64, gpu::usage::kUniform | gpu::usage::kCopyDst});
  uniform_group_ = device.create_bind_group(
      {"glimra-3d-lines-uniform-bg", layout, {{0, gpu::BufferBinding{uniform_, 0, std::nullopt}}}});
}

// Every call rebuilds the vertex buffer; an empty span drops it, and draw then does nothing.
void Lines3d::set_lines(gpu::Device& device, std::span<const LineVertex> vertices) {
  if (vertices.empty()) {
    vertices_.reset();
    count_ = 0;
    return;
  }
  std::vector<float> f;
  f.reserve(vertices.size() * 7);
  for (const auto& v : vertices)
    f.insert(f.end(), {v.position.x, v.position.y, v.position.z, v.colour.x, v.colour.y, v.colour.z, v.colour.w});
  vertices_ =
      renderer::create_buffer_init(device, "glimra-3d-lines-vbuf", gpu::usage::kVertex, std::as_bytes(std::span(f)));
  count_ = static_cast<std::uint32_t>(vertices.size());
}

void Lines3d::upload(gpu::Queue& queue, const Mat4& view_proj) { queue.write_buffer(uniform_, 0, view_proj.bytes()); }

void Lines3d::draw(gpu::RenderPass& pass) const {
  // With fewer than two vertices there is no complete segment; with an odd count the line list
  // ignores the last vertex.
  if (!vertices_ || count_ < 2) return;
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, uniform_group_);
  pass.set_vertex_buffer(0, *vertices_);
  pass.draw(count_, 1, 0, 0);
}

}  // namespace glimra_3d::lines
