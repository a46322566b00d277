#pragma once
// The depth buffer a stand-alone 3D frame draws with.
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

}  // namespace glimra_3d::scene
