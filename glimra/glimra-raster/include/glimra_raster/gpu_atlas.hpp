#pragma once
// The glyph coverage atlas of the shape batch: one square single-channel texture that glyph quads
// sample. Where a glyph lies in it, and the CPU copy of the whole atlas, belong to the caller.
#include <cstdint>
#include <span>

#include "glimra_raster/gpu.hpp"
#include "gpu/gpu.hpp"

namespace glimra_raster::gpu_atlas {

class AtlasTextura {
 public:
  // A zeroed size × size atlas (a size of 0 makes 1 × 1). Named `create` because `new` is a keyword.
  static AtlasTextura create(::gpu::Device& device, const gpu::GpuPipelines& pipelines, std::uint32_t size);

  // Uploads the rectangle (x, y, width, height) of `cpu` (the whole atlas, row-major, size bytes
  // per row), cut to the atlas. An empty rectangle, one starting outside the atlas, or a CPU
  // copy smaller than size × size bytes uploads nothing.
  void subir(::gpu::Queue& queue, std::span<const std::uint8_t> cpu, std::uint32_t x, std::uint32_t y,
             std::uint32_t width, std::uint32_t height) const;

  ::gpu::BindGroup bind_group;  // "glimra-raster-gpu-atlas-bg"
  ::gpu::Texture texture;       // "glimra-raster-gpu-atlas"
  ::gpu::TextureView view;
  std::uint32_t size = 1;
};

}  // namespace glimra_raster::gpu_atlas
