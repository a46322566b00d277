/*
 * Adds bloom to a rendered scene. The scene is drawn into an offscreen colour and depth target
 * sized at scale times the output. A bright pass extracts highlights into a half-size bloom
 * target, and a composite pass draws scene plus bloom onto the final target. Each frame, call
 * prepare (which resizes targets and rewrites both 16-byte uniform blocks) and then scene_pass.
 * End that pass before calling resolve or resolve_in. Neither pipeline has a vertex buffer, and
 * each pass draws three vertices.
 */
#include "glimra_3d/postfx.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.hpp"
#include "base/numeric.hpp"
#include "glimra_3d_shaders.hpp"

namespace glimra_3d::postfx {
namespace {

// Four f32 values packed into one 16-byte uniform block.
std::array<std::byte, 16> block(float a, float b, float c, float d) {
  const float f[4] = {a, b, c, d};
  std::array<std::byte, 16> out{};
  std::memcpy(out.data(), f, sizeof f);
  return out;
}

}  // namespace

// Clamps a viewport rectangle to the target. For example, x = 30 and width = 100 on an 80-wide
// target give sw = 50.
std::optional<ScissorRect> resolve_scissor(float x, float y, float width, float height, std::uint32_t tw,
                                           std::uint32_t th) {
  // The negated comparison also rejects NaN sizes, not only sizes below one pixel.
  if (!(width >= 1.0f) || !(height >= 1.0f)) return std::nullopt;
  const float sx = std::fmax(x, 0.0f), sy = std::fmax(y, 0.0f);
  const float sw = std::fmin(width, static_cast<float>(tw) - sx), sh = std::fmin(height, static_cast<float>(th) - sy);
  ScissorRect r{base::saturating_cast<std::uint32_t>(sx), base::saturating_cast<std::uint32_t>(sy),
                base::saturating_cast<std::uint32_t>(std::fmax(sw, 0.0f)),
                base::saturating_cast<std::uint32_t>(std::fmax(sh, 0.0f))};
  // A rectangle lying fully past the right or bottom edge clamps to zero size and is rejected.
  if (r.width == 0 || r.height == 0) return std::nullopt;
  return r;
}

PostFx::PostFx(gpu::Device& device, gpu::TextureFormat format, PostFxConfig config) : format_(format), config_(config) {
  using K = gpu::BindGroupLayoutEntry::Kind;
  texture_layout_ =
      device.create_bind_group_layout("glimra-3d-postfx-tex-layout", {{0, K::Texture, 1}, {1, K::Sampler, {}}});
  uniform_layout_ = device.create_bind_group_layout("glimra-3d-postfx-uniform-layout", {{0, K::UniformBuffer, {}}});
  gpu::SamplerDescriptor s;
  s.label = "glimra-3d-postfx-sampler";
  s.mag_filter = s.min_filter = s.mipmap_filter = gpu::FilterMode::Linear;
  sampler_ = device.create_sampler(s);
  // Both pipelines come from one shader source and overwrite the target without blending; the
  // bright variant is selected with a define.
  auto pipeline = [&](const char* label, std::string source, std::vector<gpu::BindGroupLayout> layouts) {
    gpu::RenderPipelineDescriptor d;
    d.label = label;
    d.bind_group_layouts = std::move(layouts);
    d.vertex_module = d.fragment_module = device.create_shader_module(label, source);
    d.targets = {{format, std::nullopt}};
    return device.create_render_pipeline(d);
  };
  // Bright pass bindings: group 0 is the scene texture, group 1 is the threshold uniform.
  bright_ = pipeline("glimra-3d-postfx-bright", "#define BRIGHT 1\n" + std::string(shaders::postfx),
                     {texture_layout_, uniform_layout_});
  // Composite bindings: groups 0 and 1 are the scene and bloom textures, group 2 is the intensity
  // uniform.
  composite_ = pipeline("glimra-3d-postfx-blit", std::string(shaders::postfx),
                        {texture_layout_, texture_layout_, uniform_layout_});
  const std::uint32_t u = gpu::usage::kUniform | gpu::usage::kCopyDst;
  bright_u_ = device.create_buffer({"glimra-3d-postfx-bright-u", 16, u});
  composite_u_ = device.create_buffer({"glimra-3d-postfx-blit-u", 16, u});
  bright_bg_ = device.create_bind_group(
      {"glimra-3d-postfx-bright-u-bg", uniform_layout_, {{0, gpu::BufferBinding{bright_u_, 0, std::nullopt}}}});
  composite_bg_ = device.create_bind_group(
      {"glimra-3d-postfx-blit-u-bg", uniform_layout_, {{0, gpu::BufferBinding{composite_u_, 0, std::nullopt}}}});
}

std::pair<std::uint32_t, std::uint32_t> PostFx::scene_size(std::uint32_t width, std::uint32_t height) const {
  // A scale of 0 is treated as 1; 800×600 at scale 2 gives a 1600×1200 scene.
  const std::uint32_t s = std::max(config_.scale, 1u);
  return {width * s, height * s};
}

std::pair<std::uint32_t, std::uint32_t> PostFx::bloom_size(std::uint32_t width, std::uint32_t height) {
  // The bloom target is half the output size, not the scene size, with each side at least 1: 801×1
  // gives 400×1.
  return {std::max(width / 2, 1u), std::max(height / 2, 1u)};
}

std::array<std::byte, 16> PostFx::bright_block() const {
  // The knee is floored at 0.0001 and the fourth float is padding.
  return block(config_.threshold, std::fmax(config_.knee, 0.0001f), config_.radius, 0);
}

std::array<std::byte, 16> PostFx::composite_block() const { return block(config_.bloom_intensity, 0, 0, 0); }

void PostFx::prepare(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height) {
  // A zero-sized frame returns early, keeping the previous targets and uniforms.
  if (width == 0 || height == 0) return;
  const auto [sw, sh] = scene_size(width, height);
  // Targets are recreated only when their size changes, and replacing them also rebuilds their
  // bind groups.
  if (!scene_ || scene_->width != sw || scene_->height != sh) {
    SceneTarget t;
    gpu::TextureDescriptor d;
    d.label = "glimra-3d-postfx-scene-color";
    d.size = {sw, sh, 1};
    d.format = gpu::TextureFormat::Rgba8Unorm;
    d.usage = gpu::usage::kRenderAttachment | gpu::usage::kTextureBinding;
    t.colour = device.create_texture(d);
    d.label = "glimra-3d-postfx-scene-depth";
    d.format = gpu::TextureFormat::Depth32Float;
    d.usage = gpu::usage::kRenderAttachment;
    t.depth = device.create_texture(d);
    t.colour_view = t.colour.create_view();
    t.depth_view = t.depth.create_view();
    t.bind_group =
        device.create_bind_group({"glimra-3d-postfx-scene-bg", texture_layout_, {{0, t.colour_view}, {1, sampler_}}});
    t.width = sw;
    t.height = sh;
    scene_ = std::move(t);
  }
  const auto [bw, bh] = bloom_size(width, height);
  if (!bloom_ || bloom_->width != bw || bloom_->height != bh) {
    BloomTarget b;
    gpu::TextureDescriptor d;
    d.label = "glimra-3d-postfx-bloom-color";
    d.size = {bw, bh, 1};
    d.format = gpu::TextureFormat::Rgba8Unorm;
    d.usage = gpu::usage::kRenderAttachment | gpu::usage::kTextureBinding;
    b.colour = device.create_texture(d);
    b.view = b.colour.create_view();
    b.bind_group =
        device.create_bind_group({"glimra-3d-postfx-bloom-bg", texture_layout_, {{0, b.view}, {1, sampler_}}});
    b.width = bw;
    b.height = bh;
    bloom_ = std::move(b);
  }
  // Both uniform blocks are rewritten on every call, so config changes take effect on the next
  // prepare.
  queue.write_buffer(bright_u_, 0, bright_block());
  queue.write_buffer(composite_u_, 0, composite_block());
}

gpu::RenderPass PostFx::scene_pass(gpu::CommandEncoder& encoder, std::array<double, 4> clear) {
  // Calling this before any prepare stops the program.
  if (!scene_) base::fatal("PostFx::scene_pass sin prepare() previo");
  gpu::RenderPassDescriptor d;
  d.label = "glimra-3d-postfx-scene";
  d.color_attachments = {{scene_->colour_view, gpu::LoadOp::Clear, {clear[0], clear[1], clear[2], clear[3]}}};
  // Depth clears to 1.0, the far plane, which matches the Less compare used by the scene
  // pipelines.
  d.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{scene_->depth_view, gpu::LoadOp::Clear, 1.0f};
  return encoder.begin_render_pass(d);
}

void PostFx::bright_pass(gpu::CommandEncoder& encoder) {
  // The bloom target is cleared to opaque black before the bright pass writes highlights into it.
  auto pass = encoder.begin_render_pass(
      {"glimra-3d-postfx-bright", {{bloom_->view, gpu::LoadOp::Clear, {0, 0, 0, 1}}}, std::nullopt});
  pass.set_pipeline(bright_);
  pass.set_bind_group(0, scene_->bind_group);
  pass.set_bind_group(1, bright_bg_);
  pass.draw(3, 1, 0, 0);
  pass.end();
}

// The pass must target format_, the format the composite pipeline was built for.
void PostFx::composite(gpu::RenderPass& pass) {
  pass.set_pipeline(composite_);
  pass.set_bind_group(0, scene_->bind_group);
  pass.set_bind_group(1, bloom_->bind_group);
  pass.set_bind_group(2, composite_bg_);
  pass.draw(3, 1, 0, 0);
}

void PostFx::resolve(gpu::CommandEncoder& encoder, const gpu::TextureView& target) {
  if (!scene_ || !bloom_) return;
  bright_pass(encoder);
  // Load keeps what is already in the target, and the composite then overwrites the area it
  // covers.
  auto pass = encoder.begin_render_pass({"glimra-3d-postfx-blit", {{target, gpu::LoadOp::Load, {}}}, std::nullopt});
  composite(pass);
  pass.end();
}

void PostFx::resolve_in(gpu::CommandEncoder& encoder, const gpu::TextureView& target, float x, float y, float width,
                        float height, std::uint32_t target_width, std::uint32_t target_height) {
  if (!scene_ || !bloom_) return;
  // The bright pass runs even when the rectangle later proves empty.
  bright_pass(encoder);
  auto pass = encoder.begin_render_pass({"glimra-3d-postfx-blit", {{target, gpu::LoadOp::Load, {}}}, std::nullopt});
  if (const auto s = resolve_scissor(x, y, width, height, target_width, target_height)) {
    // The viewport uses the unclipped rectangle so the image keeps its scale, while the scissor
    // limits writes to the clipped part.
    pass.set_viewport(x, y, width, height, 0, 1);
    pass.set_scissor_rect(s->x, s->y, s->width, s->height);
    composite(pass);
  }
  pass.end();
}

}  // namespace glimra_3d::postfx
