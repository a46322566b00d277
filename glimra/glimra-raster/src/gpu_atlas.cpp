/*
 * Keeps a square single-channel GPU texture of glyph coverage in step with a CPU copy of it.
 * create builds the texture, its view and a bind group against the pipelines' atlas layout and
 * sampler. subir then copies a rectangle of the CPU copy into the texture. subir reads that copy
 * as a full size×size image whose row stride is size.
 */
#include "glimra_raster/gpu_atlas.hpp"

#include <algorithm>
#include <vector>

namespace glimra_raster::gpu_atlas {

AtlasTextura AtlasTextura::create(::gpu::Device& device, const gpu::GpuPipelines& pipelines, std::uint32_t size) {
  AtlasTextura a;
  // A requested size of 0 still gives a 1×1 texture.
  a.size = std::max<std::uint32_t>(size, 1);
  ::gpu::TextureDescriptor d;
  d.label = "glimra-raster-gpu-atlas";
  d.size = {a.size, a.size, 1};
  d.format = ::gpu::TextureFormat::R8Unorm;
  d.usage = ::gpu::usage::kTextureBinding | ::gpu::usage::kCopyDst;
  a.texture = device.create_texture(d);  // new textures start zeroed
  a.view = a.texture.create_view();
  // Binding 0 is the view and binding 1 the sampler, in the layout the glyph pipeline samples
  // with.
  a.bind_group = device.create_bind_group(
      {"glimra-raster-gpu-atlas-bg", pipelines.atlas_layout, {{0, a.view}, {1, pipelines.atlas_sampler}}});
  return a;
}

void AtlasTextura::subir(::gpu::Queue& queue, std::span<const std::uint8_t> cpu, std::uint32_t x, std::uint32_t y,
                         std::uint32_t width, std::uint32_t height) const {
  // An empty rectangle, or one whose origin lies outside the texture, uploads nothing.
  if (width == 0 || height == 0 || x >= size || y >= size) return;
  // A short CPU copy would be read past its end.
  if (cpu.size() < static_cast<std::size_t>(size) * size) return;
  // The rectangle is cut at the texture's edge. For example, size 8, x 6 and width 5 give w = 2.
  const std::uint32_t w = std::min(size - x, width), h = std::min(size - y, height);
  // The rows are packed tightly, so the upload's bytes per row equal w.
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(w) * h);
  for (std::uint32_t row = 0; row < h; ++row)
    std::copy_n(cpu.data() + x + static_cast<std::size_t>(y + row) * size, w,
                packed.data() + static_cast<std::size_t>(row) * w);
  queue.write_texture({texture, 0, x, y, 0}, std::as_bytes(std::span(packed)), {0, w, h, std::nullopt}, {w, h, 1});
}

}  // namespace glimra_raster::gpu_atlas
