#pragma once
// The full-screen sky backdrop, drawn first and writing no depth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gpu/gpu.hpp"

namespace glimra_3d::sky {

struct SkyParams {
  float yaw = 0, pitch = 0;  // radians
  float fov_x = 0;           // horizontal field of view, radians
  float aspect = 1;          // width / height
  float wraps = 1;           // cylindrical: turns of the texture around 360°
  float v_scale = 1;         // cylindrical: texture rows per screen height
  float pitch_scale = 1;     // cylindrical: texture shift per radian of pitch
  float v_offset = 0;        // cylindrical: constant texture shift
  bool spherical = false;    // an equirectangular panorama seen through the camera
  // The 48-byte uniform block.
  std::array<std::byte, 48> bytes() const;
};

class SkyBackdrop {
 public:
  SkyBackdrop(gpu::Device& device, gpu::TextureFormat format);
  // rgba: width × height × 4 bytes, top row first. Any other count (or a size above the device's
  // largest texture) stops the program with "RGBA8 w*h*4 esperado".
  void set_texture(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> rgba);
  void upload(gpu::Queue& queue, const SkyParams& params);
  // Nothing before the first texture.
  void draw(gpu::RenderPass& pass) const;
  bool has_texture() const { return texture_group_.has_value(); }

 private:
  gpu::RenderPipeline pipeline_;
  gpu::Buffer uniform_;
  gpu::BindGroup uniform_group_;
  gpu::BindGroupLayout texture_layout_;
  gpu::Sampler sampler_;
  std::optional<gpu::BindGroup> texture_group_;
};

// Stops with "RGBA8 w*h*4 esperado" unless `bytes` is width × height × 4 (in 64 bits) and both
// sides fit the device's largest 2D texture.
void check_rgba8(const gpu::Device& device, std::uint32_t width, std::uint32_t height, std::size_t bytes);

}  // namespace glimra_3d::sky

namespace glimra_3d {
using sky::SkyBackdrop;
using sky::SkyParams;
}  // namespace glimra_3d
