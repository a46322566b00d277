#pragma once
// Additive light sprites: hidden by nearer geometry, hiding nothing, adding up where they overlap.
#include "glimra_3d/billboard.hpp"

namespace glimra_3d::glow {

class Glows {
 public:
  Glows(gpu::Device& device, gpu::TextureFormat format) : pass_(device, format, "glow", true) {}
  // rgba: width × height × 4 bytes; any other count stops with "RGBA8 w*h*4 esperado".
  void set_atlas(gpu::Device& device, gpu::Queue& queue, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> rgba) {
    pass_.set_atlas(device, queue, width, height, rgba);
  }
  void set_glows(gpu::Device& device, std::span<const billboard::Billboard> sprites) {
    pass_.set_sprites(device, sprites);
  }
  void upload(gpu::Queue& queue, float aspect, const Camera3d& camera) { pass_.upload(queue, aspect, camera); }
  // Nothing until an atlas and a non-empty list are set.
  void draw(gpu::RenderPass& pass) const { pass_.draw(pass); }
  std::uint32_t instance_count() const { return pass_.instance_count(); }

 private:
  billboard::detail::SpritePass pass_;
};

}  // namespace glimra_3d::glow

namespace glimra_3d {
using glow::Glows;
}
