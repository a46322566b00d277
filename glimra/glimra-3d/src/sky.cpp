/*
 * Draws a panoramic backdrop from an RGBA8 image. The constructor builds the pipeline, a 48-byte
 * uniform buffer and the sampler; set_texture uploads an image and binds it; upload writes the
 * per-frame view parameters; draw issues one three-vertex draw. draw does nothing until
 * set_texture has succeeded once.
 */
#include "glimra_3d/sky.hpp"

#include <cstring>

#include "base/log.hpp"
#include "glimra_3d_shaders.hpp"

namespace glimra_3d::sky {

// Stops the program unless bytes is exactly width·height·4 and both sides fit the device's 2D
// texture limit.
void check_rgba8(const gpu::Device& device, std::uint32_t width, std::uint32_t height, std::size_t bytes) {
  // 64-bit product: a 32-bit one can wrap and let an undersized buffer through to the upload.
  const std::uint64_t want = std::uint64_t{width} * height * 4;
  const std::uint32_t max = device.limits().max_texture_dimension_2d;
  if (want != bytes || width > max || height > max) base::fatal("RGBA8 w*h*4 esperado");
}

// Nine parameters plus three zero pad floats fill the 48-byte uniform, with spherical passed as
// 1.0 or 0.0.
std::array<std::byte, 48> SkyParams::bytes() const {
  const float f[12] = {yaw, pitch, fov_x, aspect, wraps, v_scale, pitch_scale, v_offset, spherical ? 1.0f : 0.0f,
                       0,   0,     0};
  std::array<std::byte, 48> out{};
  std::memcpy(out.data(), f, sizeof f);
  return out;
}

SkyBackdrop::SkyBackdrop(gpu::Device& device, gpu::TextureFormat format) {
  using K = gpu::BindGroupLayoutEntry::Kind;
  // Group 0 holds the view parameters and group 1 the image and sampler, so a new image only
  // replaces group 1.
  auto uniform_layout = device.create_bind_group_layout("glimra-3d-sky-uniform-layout", {{0, K::UniformBuffer, {}}});
  texture_layout_ =
      device.create_bind_group_layout("glimra-3d-sky-tex-layout", {{0, K::Texture, 1}, {1, K::Sampler, {}}});
  auto shader = device.create_shader_module("glimra-3d-sky-shader", shaders::sky);
  gpu::RenderPipelineDescriptor d;
  d.label = "glimra-3d-sky-pipeline";
  d.bind_group_layouts = {uniform_layout, texture_layout_};
  d.vertex_module = d.fragment_module = shader;
  d.targets = {{format, std::nullopt}};
  // Depth writes are off and the compare always passes, so the backdrop neither tests against
  // depth nor hides later geometry, yet the pipeline still fits a pass with a Depth32Float
  // attachment.
  d.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, false, gpu::CompareFunction::Always};
  pipeline_ = device.create_render_pipeline(d);
  // 48 bytes, the size SkyParams::bytes produces.
  uniform_ = device.create_buffer({"glimra-3d-sky-uniform", 48, gpu::usage::kUniform | gpu::usage::kCopyDst});
  uniform_group_ = device.create_bind_group(
      {"glimra-3d-sky-uniform-bg", uniform_layout, {{0, gpu::BufferBinding{uniform_, 0, std::nullopt}}}});
  gpu::SamplerDescriptor s;
  s.label = "glimra-3d-sky-sampler";
  // Repeat in u wraps the panorama round the azimuth seam; clamp in v keeps the poles apart.
  s.address_mode_u = gpu::AddressMode::Repeat;
  s.mag_filter = s.min_filter = s.mipmap_filter = gpu::FilterMode::Linear;
  sampler_ = device.create_sampler(s);
}

void SkyBackdrop::set_texture(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height,
                              std::span<const std::uint8_t> rgba) {
  check_rgba8(device, width, height, rgba.size());
  gpu::TextureDescriptor d;
  d.label = "glimra-3d-sky-tex";
  d.size = {width, height, 1};
  d.format = gpu::TextureFormat::Rgba8Unorm;
  d.usage = gpu::usage::kTextureBinding | gpu::usage::kCopyDst;
  // Each call makes a new texture and replaces the bind group, so images of different sizes can be
  // swapped in.
  auto texture = device.create_texture(d);
  // Rows are tightly packed at 4·width bytes, which check_rgba8 has just confirmed matches the
  // span's length.
  queue.write_texture({texture}, std::as_bytes(rgba), {0, 4 * width, height, std::nullopt}, {width, height, 1});
  texture_group_ =
      device.create_bind_group({"glimra-3d-sky-tex-bg", texture_layout_, {{0, texture.create_view()}, {1, sampler_}}});
}

void SkyBackdrop::upload(gpu::Queue& queue, const SkyParams& params) {
  queue.write_buffer(uniform_, 0, params.bytes());
}

void SkyBackdrop::draw(gpu::RenderPass& pass) const {
  if (!texture_group_) return;
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, uniform_group_);
  pass.set_bind_group(1, *texture_group_);
  // Three vertices with no vertex buffer bound, so the shader must derive positions from the
  // vertex index.
  pass.draw(3, 1, 0, 0);
}

}  // namespace glimra_3d::sky
