#pragma once
// Supersampling and bloom for a 3D view: the passes draw into an off-screen scene target at a
// multiple of the output size; resolve extracts the bright parts into a half-size texture and
// composites scene plus weighted bloom onto the caller's target.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "gpu/gpu.hpp"

namespace glimra_3d::postfx {

struct PostFxConfig {
  std::uint32_t scale = 2;        // supersampling factor; 0 counts as 1
  float bloom_intensity = 0.85f;  // weight of the bloom added to the scene
  float threshold = 0.62f;        // luminance where a colour starts to glow
  float knee = 0.38f;             // width of the soft ramp above the threshold
  float radius = 2.5f;            // spacing of the blur taps, in scene texels
};

struct SceneTarget {
  gpu::Texture colour;
  gpu::TextureView colour_view;
  gpu::Texture depth;
  gpu::TextureView depth_view;
  gpu::BindGroup bind_group;
  std::uint32_t width = 0, height = 0;
};

struct BloomTarget {
  gpu::Texture colour;
  gpu::TextureView view;
  gpu::BindGroup bind_group;
  std::uint32_t width = 0, height = 0;
};

struct ScissorRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(ScissorRect, ScissorRect) = default;
};
// The rectangle clipped to a target of tw × th; none when it is under one pixel or leaves no area.
std::optional<ScissorRect> resolve_scissor(float x, float y, float width, float height, std::uint32_t tw,
                                           std::uint32_t th);

class PostFx {
 public:
  // The colour format must be Rgba8Unorm (the bloom texture's).
  PostFx(gpu::Device& device, gpu::TextureFormat format) : PostFx(device, format, PostFxConfig{}) {}
  PostFx(gpu::Device& device, gpu::TextureFormat format, PostFxConfig config);

  // (Re)creates the targets for this output size and writes both uniform blocks. A zero side
  // does nothing.
  void prepare(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height);
  std::pair<std::uint32_t, std::uint32_t> scene_size(std::uint32_t width, std::uint32_t height) const;
  static std::pair<std::uint32_t, std::uint32_t> bloom_size(std::uint32_t width, std::uint32_t height);
  // Threshold, max(knee, 0.0001), radius, 0.
  std::array<std::byte, 16> bright_block() const;
  std::array<std::byte, 16> composite_block() const;

  // The pass the 3D passes draw into, colour cleared to `clear`, depth to 1. Before a prepare
  // the program stops with "PostFx::scene_pass sin prepare() previo".
  gpu::RenderPass scene_pass(gpu::CommandEncoder& encoder, std::array<double, 4> clear);
  // Bloom and composite over the whole target; nothing before a prepare.
  void resolve(gpu::CommandEncoder& encoder, const gpu::TextureView& target);
  // Bloom, then the composite inside the rectangle only; nothing before a prepare.
  void resolve_in(gpu::CommandEncoder& encoder, const gpu::TextureView& target, float x, float y, float width,
                  float height, std::uint32_t target_width, std::uint32_t target_height);

  const std::optional<SceneTarget>& scene_target() const { return scene_; }
  const std::optional<BloomTarget>& bloom_target() const { return bloom_; }
  const PostFxConfig& config() const { return config_; }

 private:
  void bright_pass(gpu::CommandEncoder& encoder);
  void composite(gpu::RenderPass& pass);

  std::optional<SceneTarget> scene_;
  std::optional<BloomTarget> bloom_;
  gpu::BindGroupLayout texture_layout_, uniform_layout_;
  gpu::Sampler sampler_;
  gpu::RenderPipeline bright_, composite_;
  gpu::Buffer bright_u_, composite_u_;
  gpu::BindGroup bright_bg_, composite_bg_;
  gpu::TextureFormat format_;
  PostFxConfig config_;
};

}  // namespace glimra_3d::postfx

namespace glimra_3d {
using postfx::PostFx;
using postfx::PostFxConfig;
}  // namespace glimra_3d
