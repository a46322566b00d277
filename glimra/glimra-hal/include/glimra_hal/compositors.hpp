#pragma once
// The three passes over a frame's intermediate texture: a separable Gaussian blur and a 4 × 5
// colour matrix applied in place to rectangular regions, and a texture composited over the
// target at a rectangle. They only record into the caller's encoder; the caller submits.
#include <array>
#include <cstdint>
#include <optional>

#include "gpu/gpu.hpp"

namespace glimra_hal {

// x, y, width, height in target pixels, origin at the top-left.
using Region = std::array<float, 4>;

// The integer scissor (left, top, width, height) of a region clipped to the target, or none when
// it is empty. Bounds are truncated toward zero; negative values and NaN give 0.
std::optional<std::array<std::uint32_t, 4>> clip_region(const Region& region, std::uint32_t width,
                                                        std::uint32_t height);
// min(ceil(3 × sigma), 32)
float blur_radius(float sigma);

struct Scratch {
  gpu::Texture texture;
  gpu::TextureView view;
  std::uint32_t width = 0, height = 0;
};

class BlurCompositor {
 public:
  explicit BlurCompositor(gpu::Device& device);
  void blur(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
            std::uint32_t width, std::uint32_t height, const Region& region, float sigma);

 private:
  gpu::RenderPipeline pipeline_;
  gpu::Sampler sampler_;
  gpu::BindGroupLayout layout_;
  std::optional<Scratch> scratch_;
};

class ColorFilterCompositor {
 public:
  explicit ColorFilterCompositor(gpu::Device& device);
  // `matrix`: four rows of four coefficients and an offset (an SVG/CSS colour matrix).
  void apply(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
             std::uint32_t width, std::uint32_t height, const Region& region, const std::array<float, 20>& matrix);

 private:
  gpu::RenderPipeline pipeline_;
  gpu::Sampler sampler_;
  gpu::BindGroupLayout layout_;
  std::optional<Scratch> scratch_;
};

class OverlayCompositor {
 public:
  // Reads GLIMRA_OVERLAY_BLEND: "straight" takes the overlay as straight alpha, anything else as
  // premultiplied.
  explicit OverlayCompositor(gpu::Device& device);
  // Destination corners in normalised device coordinates, (x0, y0) top-left. Every call has its
  // own uniform buffer, so composites recorded for one submission each land at their rectangle.
  void composite_ndc(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                     const gpu::TextureView& target, const gpu::TextureView& overlay,
                     const std::array<float, 4>& destination);
  void composite_rect(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                      const gpu::TextureView& target, const gpu::TextureView& overlay, const Region& rect,
                      std::uint32_t width, std::uint32_t height);
  void composite(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                 const gpu::TextureView& overlay);
  bool straight() const { return straight_; }

 private:
  gpu::RenderPipeline pipeline_;
  gpu::Sampler sampler_;
  gpu::BindGroupLayout layout_;
  bool straight_ = false;
};

}  // namespace glimra_hal
