#pragma once
// The depth buffer a stand-alone 3D frame draws with, and its pass.
#include <cstdint>
#include <optional>

#include "gpu/gpu.hpp"

namespace glimra_3d::scene {

struct DepthBuffer {
  gpu::Texture texture;
  gpu::TextureView view;
  std::uint32_t width = 0, height = 0;
};

// Makes "glimra-3d-depth" (Depth32Float, one sample) when there is none or its size differs;
// otherwise keeps the one there is.
void ensure_depth(std::optional<DepthBuffer>& depth, gpu::Device& device, std::uint32_t width, std::uint32_t height);

// The pass of a stand-alone frame: over what `target` holds, with `depth` (made or resized to
// width × height first) cleared to 1.0.
gpu::RenderPass begin_standalone_pass(const char* label, gpu::Device& device, gpu::CommandEncoder& encoder,
                                      const gpu::TextureView& target, std::optional<DepthBuffer>& depth,
                                      std::uint32_t width, std::uint32_t height);

}  // namespace glimra_3d::scene
