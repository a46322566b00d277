#pragma once
// Camera-facing sprites from an atlas: opaque cut-out billboards (this header's Billboards) and
// additive glows (glow.hpp) share the sprite record and the pass machinery.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glimra_3d/camera.hpp"
#include "gpu/gpu.hpp"

namespace glimra_3d::billboard {

struct Billboard {
  Vec3 centre;             // world position of the quad's centre
  std::array<float, 2> size{};     // width, height in world units
  std::array<float, 2> atlas_min{};  // normalised (u, v) of the image's top-left corner
  std::array<float, 2> atlas_max{};  // normalised (u, v) of the image's bottom-right corner
  Vec4 tint;               // RGBA multiplied into the atlas sample
  // The 52-byte instance record.
  void write_to(std::vector<std::byte>& out) const;
};

// The 96-byte uniform block: view-projection, camera right and camera up (w = 0). A degenerate
// camera gives zero right and up vectors, so the sprites collapse to their centres.
std::array<std::byte, 96> sprite_uniforms(float aspect, const Camera3d& camera);

namespace detail {
// What Glows and Billboards share; `word` is "glow" or "bb".
class SpritePass {
 public:
  SpritePass(gpu::Device& device, gpu::TextureFormat format, const std::string& word, bool glow);
  void set_atlas(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> rgba);
  void set_sprites(gpu::Device& device, std::span<const Billboard> sprites);
  void upload(gpu::Queue& queue, float aspect, const Camera3d& camera);
  void draw(gpu::RenderPass& pass) const;
  std::uint32_t instance_count() const { return count_; }

 private:
  std::string word_;
  gpu::RenderPipeline pipeline_;
  gpu::Buffer uniform_;
  gpu::BindGroup uniform_group_;
  gpu::BindGroupLayout texture_layout_;
  gpu::Sampler sampler_;
  std::optional<gpu::BindGroup> atlas_group_;
  std::optional<gpu::Buffer> instances_;
  std::uint32_t count_ = 0;
};
}  // namespace detail

// Cut-out sprites: opaque where the tinted atlas alpha reaches one half; they write depth.
class Billboards {
 public:
  Billboards(gpu::Device& device, gpu::TextureFormat format) : pass_(device, format, "bb", false) {}
  // rgba: width × height × 4 bytes; any other count stops with "RGBA8 w*h*4 esperado".
  void set_atlas(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> rgba) {
    pass_.set_atlas(device, queue, width, height, rgba);
  }
  void set_billboards(gpu::Device& device, std::span<const Billboard> sprites) { pass_.set_sprites(device, sprites); }
  void upload(gpu::Queue& queue, float aspect, const Camera3d& camera) { pass_.upload(queue, aspect, camera); }
  // Nothing until an atlas and a non-empty list are set.
  void draw(gpu::RenderPass& pass) const { pass_.draw(pass); }
  std::uint32_t instance_count() const { return pass_.instance_count(); }

 private:
  detail::SpritePass pass_;
};

}  // namespace glimra_3d::billboard

namespace glimra_3d {
using billboard::Billboard;
using billboard::Billboards;
}  // namespace glimra_3d
