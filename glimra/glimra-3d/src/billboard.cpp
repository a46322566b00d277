/*
 * Draws textured sprites as camera-facing quads, one instance per Billboard. Each billboard
 * becomes a 52-byte instance record, and the draw issues 6 vertices per instance. SpritePass
 * builds its pipeline once in the constructor. After that, set_atlas supplies the texture,
 * set_sprites supplies the instance buffer, and upload writes the 96-byte camera block each frame.
 * draw does nothing until both an atlas and at least one sprite are present. The glow variant
 * compiles the same shader with GLOW defined, blends additively and leaves depth unwritten.
 */
#include "glimra_3d/billboard.hpp"

#include <cstring>

#include "glimra_3d/renderer.hpp"
#include "glimra_3d/sky.hpp"
#include "glimra_3d_shaders.hpp"

namespace glimra_3d::billboard {

void Billboard::write_to(std::vector<std::byte>& out) const {
  // The 13 floats (52 bytes) match the pipeline's stride and attribute offsets: centre at 0, size
  // at 12, atlas_min at 20, atlas_max at 28, tint at 36.
  const float f[13] = {centre.x,     centre.y,     centre.z, size[0], size[1], atlas_min[0], atlas_min[1],
                       atlas_max[0], atlas_max[1], tint.x,   tint.y,  tint.z,  tint.w};
  // Appends rather than overwrites, so calling this once per sprite builds one contiguous instance
  // buffer.
  const std::size_t at = out.size();
  out.resize(at + sizeof f);
  std::memcpy(out.data() + at, f, sizeof f);
}

// Block layout: bytes 0–63 hold view_proj, 64–79 hold right with a zero fourth float, and 80–95
// hold up with a zero fourth float.
std::array<std::byte, 96> sprite_uniforms(float aspect, const Camera3d& camera) {
  const Vec3 forward = normalize_or_zero(camera.target - camera.eye);
  const Vec3 right = normalize_or_zero(cross(forward, camera.up));
  // Up is recomputed from right and forward so the quad basis stays perpendicular even when
  // camera.up is tilted; if forward is parallel to camera.up, the cross product feeding right has
  // zero length.
  const Vec3 up = cross(right, forward);
  std::array<std::byte, 96> out{};
  std::memcpy(out.data(), camera.view_proj(aspect).bytes().data(), 64);
  const float basis[8] = {right.x, right.y, right.z, 0, up.x, up.y, up.z, 0};
  std::memcpy(out.data() + 64, basis, sizeof basis);
  return out;
}

namespace detail {

SpritePass::SpritePass(gpu::Device& device, gpu::TextureFormat format, const std::string& word, bool glow)
    : word_(word) {
  using K = gpu::BindGroupLayoutEntry::Kind;
  // The word prefixes every resource label, for example "glimra-3d-glow-" for word "glow".
  const std::string p = "glimra-3d-" + word + "-";
  auto uniform_layout = device.create_bind_group_layout(p + "uniform-layout", {{0, K::UniformBuffer, {}}});
  texture_layout_ = device.create_bind_group_layout(p + "tex-layout", {{0, K::Texture, 1}, {1, K::Sampler, {}}});
  // The define must come before the shader text so the shader's conditional code sees it.
  const std::string source = (glow ? "#define GLOW 1\n" : "") + std::string(shaders::sprite);
  auto shader = device.create_shader_module(p + "shader", source);
  gpu::RenderPipelineDescriptor d;
  d.label = p + "pipeline";
  d.bind_group_layouts = {uniform_layout, texture_layout_};
  d.vertex_module = d.fragment_module = shader;
  // Instance step mode means each instance reads the next 52-byte record and all 6 vertices of a
  // quad share it; locations 0–4 follow the write_to order.
  d.vertex_buffers = {{52,
                       gpu::VertexStepMode::Instance,
                       {{gpu::VertexFormat::Float32x3, 0, 0},
                        {gpu::VertexFormat::Float32x2, 12, 1},
                        {gpu::VertexFormat::Float32x2, 20, 2},
                        {gpu::VertexFormat::Float32x2, 28, 3},
                        {gpu::VertexFormat::Float32x4, 36, 4}}}};
  // Glow sprites add onto what is already drawn; plain sprites replace the target colour.
  d.targets = {{format, glow ? std::optional(gpu::BlendState::additive()) : std::nullopt}};
  // Glow sprites still test against depth but write none, so overlapping glows never hide one
  // another; plain sprites write depth with a strict Less test.
  d.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, !glow,
                                           glow ? gpu::CompareFunction::LessEqual : gpu::CompareFunction::Less};
  pipeline_ = device.create_render_pipeline(d);
  uniform_ = device.create_buffer({p + "uniform", 96, gpu::usage::kUniform | gpu::usage::kCopyDst});
  uniform_group_ = device.create_bind_group(
      {p + "uniform-bg", uniform_layout, {{0, gpu::BufferBinding{uniform_, 0, std::nullopt}}}});
  gpu::SamplerDescriptor s;
  s.label = p + "sampler";
  s.mag_filter = s.min_filter = gpu::FilterMode::Linear;
  s.mipmap_filter = gpu::FilterMode::Nearest;
  sampler_ = device.create_sampler(s);
}

void SpritePass::set_atlas(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height,
                           std::span<const std::uint8_t> rgba) {
  // The byte count is checked against width and height before anything is created.
  sky::check_rgba8(device, width, height, rgba.size());
  const std::string p = "glimra-3d-" + word_ + "-";
  gpu::TextureDescriptor d;
  d.label = p + "atlas";
  d.size = {width, height, 1};
  d.format = gpu::TextureFormat::Rgba8Unorm;
  d.usage = gpu::usage::kTextureBinding | gpu::usage::kCopyDst;
  auto texture = device.create_texture(d);
  // Rows are tightly packed at 4 bytes per pixel, so the span is expected to hold 4 × width ×
  // height bytes.
  queue.write_texture({texture}, std::as_bytes(rgba), {0, 4 * width, height, std::nullopt}, {width, height, 1});
  // Replacing the bind group swaps the atlas for all later draws; the texture is held only through
  // this group.
  atlas_group_ =
      device.create_bind_group({p + "atlas-bg", texture_layout_, {{0, texture.create_view()}, {1, sampler_}}});
}

void SpritePass::set_sprites(gpu::Device& device, std::span<const Billboard> sprites) {
  // The count is set before the empty check so that an empty list leaves it at 0.
  count_ = static_cast<std::uint32_t>(sprites.size());
  if (sprites.empty()) {
    instances_.reset();
    return;
  }
  std::vector<std::byte> bytes;
  bytes.reserve(sprites.size() * 52);
  for (const auto& s : sprites) s.write_to(bytes);
  // A new vertex buffer is built on every call, so this belongs off the per-frame path when
  // sprites don't change.
  instances_ = renderer::create_buffer_init(device, "glimra-3d-" + word_ + "-instances", gpu::usage::kVertex, bytes);
}

void SpritePass::upload(gpu::Queue& queue, float aspect, const Camera3d& camera) {
  queue.write_buffer(uniform_, 0, sprite_uniforms(aspect, camera));
}

void SpritePass::draw(gpu::RenderPass& pass) const {
  if (!atlas_group_ || !instances_ || count_ == 0) return;
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, uniform_group_);
  pass.set_bind_group(1, *atlas_group_);
  pass.set_vertex_buffer(0, *instances_);
  // Six vertices per instance give two triangles per quad, and the shader derives the corners from
  // the vertex index.
  pass.draw(6, count_, 0, 0);
}

}  // namespace detail
}  // namespace glimra_3d::billboard
