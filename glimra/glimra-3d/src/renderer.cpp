/*
 * Supplies shared helpers for the 3D passes and a renderer for one indexed mesh. ensure_depth
 * keeps a Depth32Float buffer sized to the frame. begin_standalone_pass starts a pass that keeps
 * the target's colour but clears depth. create_buffer_init creates a buffer and fills it through
 * the queue. Renderer3d holds the pipeline, geometry buffers and a uniform block. render uploads
 * that block, opens a standalone pass and draws.
 */
#include "glimra_3d/renderer.hpp"

#include <algorithm>
#include <cstring>

#include "glimra_3d_shaders.hpp"

namespace glimra_3d {

namespace scene {

void ensure_depth(std::optional<DepthBuffer>& depth, gpu::Device& device, std::uint32_t width, std::uint32_t height) {
  // The depth texture is reused while the size stays the same and is rebuilt on any change.
  if (depth && depth->width == width && depth->height == height) return;
  gpu::TextureDescriptor d;
  d.label = "glimra-3d-depth";
  d.size = {width, height, 1};
  d.format = gpu::TextureFormat::Depth32Float;
  d.usage = gpu::usage::kRenderAttachment;
  DepthBuffer b;
  b.texture = device.create_texture(d);
  b.view = b.texture.create_view();
  b.width = width;
  b.height = height;
  depth = std::move(b);
}

gpu::RenderPass begin_standalone_pass(const char* label, gpu::Device& device, gpu::CommandEncoder& encoder,
                                      const gpu::TextureView& target, std::optional<DepthBuffer>& depth,
                                      std::uint32_t width, std::uint32_t height) {
  ensure_depth(depth, device, width, height);
  gpu::RenderPassDescriptor d;
  d.label = label;
  d.color_attachments = {{target, gpu::LoadOp::Load, {}}};
  // Depth is cleared to 1.0 even though colour is loaded, so depth from earlier passes never hides
  // this pass's geometry.
  d.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{depth->view, gpu::LoadOp::Clear, 1.0f};
  return encoder.begin_render_pass(d);
}

}  // namespace scene

namespace renderer {
namespace {

template <std::size_t N>
void put(std::array<std::byte, N>& out, std::size_t offset, std::initializer_list<float> values) {
  for (float v : values) {
    std::memcpy(out.data() + offset, &v, 4);
    offset += 4;
  }
}

std::vector<std::byte> vertex_bytes(std::span<const Vertex3d> vertices) {
  std::vector<std::byte> out;
  // 24 bytes per vertex matches the 24-byte stride in the pipeline.
  out.reserve(vertices.size() * 24);
  for (const auto& v : vertices) v.write_to(out);
  return out;
}

}  // namespace

gpu::Buffer create_buffer_init(gpu::Device& device, std::string_view label, std::uint32_t usage,
                               std::span<const std::byte> bytes) {
  // The layer has no mapping at creation: a write straight after creation costs the same one copy.
  gpu::Buffer b = device.create_buffer({std::string(label), bytes.size(), usage | gpu::usage::kCopyDst});
  // Empty input gives a zero-sized buffer with no write.
  if (!bytes.empty()) {
    gpu::Queue(device.core()).write_buffer(b, 0, bytes);
  }
  return b;
}

Renderer3d Renderer3d::create(gpu::Device& device, gpu::TextureFormat format) {
  const auto m = mesh::cube();
  return with_mesh(device, format, m.vertices, m.indices);
}

Renderer3d Renderer3d::with_mesh(gpu::Device& device, gpu::TextureFormat format, std::span<const Vertex3d> vertices,
                                 std::span<const std::uint16_t> indices) {
  Renderer3d r;
  auto shader = device.create_shader_module("glimra-3d-shader", shaders::mesh);
  auto layout = device.create_bind_group_layout("glimra-3d-bgl",
                                                {{0, gpu::BindGroupLayoutEntry::Kind::UniformBuffer, std::nullopt}});
  gpu::RenderPipelineDescriptor d;
  d.label = "glimra-3d-pipeline";
  d.bind_group_layouts = {layout};
  d.vertex_module = d.fragment_module = shader;
  d.vertex_buffers = {
      {24, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x3, 12, 1}}}};
  d.targets = {{format, std::nullopt}};
  d.topology = gpu::PrimitiveTopology::TriangleList;
  // Opaque mesh: depth is written, the test is strict Less, and colour is not blended.
  d.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::Less};
  r.pipeline_ = device.create_render_pipeline(d);
  r.set_geometry(device, vertices, indices);
  r.uniform_buffer_ =
      device.create_buffer({"glimra-3d-ubuf", kUniformBytes, gpu::usage::kUniform | gpu::usage::kCopyDst});
  r.bind_group_ =
      device.create_bind_group({"glimra-3d-bg", layout, {{0, gpu::BufferBinding{r.uniform_buffer_, 0, std::nullopt}}}});
  return r;
}

void Renderer3d::set_geometry(gpu::Device& device, std::span<const Vertex3d> vertices,
                              std::span<const std::uint16_t> indices) {
  // Both buffers are replaced on every call, and the draw count comes from the index list.
  vertex_buffer_ = create_buffer_init(device, "glimra-3d-vbuf", gpu::usage::kVertex, vertex_bytes(vertices));
  index_buffer_ = create_buffer_init(device, "glimra-3d-ibuf", gpu::usage::kIndex, std::as_bytes(indices));
  index_count_ = static_cast<std::uint32_t>(indices.size());
}

// Block layout: view_proj at 0, model at 64, eye with the light count in its w at 128, ambient at
// 144, light positions with their range in w from 160, and light colours from 288, 16 bytes per
// light.
std::array<std::byte, kUniformBytes> Renderer3d::uniform_block(float aspect, const Camera3d& camera) const {
  std::array<std::byte, kUniformBytes> u{};
  const Mat4 vp = camera.view_proj(aspect);
  std::memcpy(u.data(), vp.bytes().data(), 64);
  std::memcpy(u.data() + 64, model.bytes().data(), 64);
  // Lights past kMaxLights are dropped; the shader receives the clamped count as a float.
  const std::size_t n = std::min(lights.size(), kMaxLights);
  put(u, 128, {camera.eye.x, camera.eye.y, camera.eye.z, static_cast<float>(n)});
  put(u, 144, {ambient.x, ambient.y, ambient.z, 0});
  for (std::size_t i = 0; i < kMaxLights; ++i) {
    if (i < n) {
      const auto& l = lights[i];
      put(u, 160 + 16 * i, {l.position.x, l.position.y, l.position.z, l.range});
      put(u, 288 + 16 * i, {l.colour.x, l.colour.y, l.colour.z, 0});
    } else {
      // Unused slots get position zero and range 1, and their colour stays zeroed from the array's
      // initialisation.
      put(u, 160 + 16 * i, {0, 0, 0, 1});
    }
  }
  return u;
}

void Renderer3d::upload(gpu::Queue& queue, float aspect, const Camera3d& camera) {
  const auto u = uniform_block(aspect, camera);
  queue.write_buffer(uniform_buffer_, 0, u);
}

void Renderer3d::draw(gpu::RenderPass& pass) const {
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, bind_group_);
  pass.set_vertex_buffer(0, vertex_buffer_);
  pass.set_index_buffer(index_buffer_, gpu::IndexFormat::Uint16);
  pass.draw_indexed(index_count_, 1, 0, 0, 0);
}

void Renderer3d::render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                        const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                        const Camera3d& camera) {
  // A zero-sized target is skipped, which also avoids dividing by a zero height for the aspect.
  if (width == 0 || height == 0) return;
  upload(queue, static_cast<float>(width) / static_cast<float>(height), camera);
  // depth_ persists across frames and is resized only when the target size changes.
  auto pass = scene::begin_standalone_pass("glimra-3d-pass", device, encoder, target, depth_, width, height);
  draw(pass);
  pass.end();
}

}  // namespace renderer
}  // namespace glimra_3d
