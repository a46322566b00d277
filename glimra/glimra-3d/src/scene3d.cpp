/*
 * Draws one 3D scene pass into an existing colour target: render covers the whole target and
 * render_in a sub-rectangle of it. The voxel renderer and every non-null mesh renderer first
 * upload camera data for the rectangle's aspect ratio. A single pass then keeps the target's
 * colour, clears the depth buffer held in depth_, and draws them all clipped to a scissor that
 * scissor_for derives from the viewport.
 */
#include "glimra_3d/scene3d.hpp"

#include <cmath>

#include "base/numeric.hpp"

namespace glimra_3d::scene {

std::optional<std::array<std::uint32_t, 4>> scissor_for(Viewport rect, std::uint32_t width, std::uint32_t height) {
  // Clamps one axis: the start is raised to 0 and the length is cut to what remains of the target,
  // never below 0. For example, start 30 with length 40 on a target of 50 gives start 30 and
  // length 20.
  const auto side = [](float at, float len, std::uint32_t target, float& start) {
    start = std::fmax(at, 0.0f);
    return std::fmax(std::fmin(len, static_cast<float>(target) - start), 0.0f);
  };
  float x0 = 0, y0 = 0;
  const float w = side(rect.x, rect.width, width, x0);
  const float h = side(rect.y, rect.height, height, y0);
  const std::array<std::uint32_t, 4> s{
      base::saturating_cast<std::uint32_t>(x0), base::saturating_cast<std::uint32_t>(y0),
      base::saturating_cast<std::uint32_t>(w), base::saturating_cast<std::uint32_t>(h)};
  // A viewport lying wholly outside the target leaves a zero side, which is reported as no scissor
  // at all.
  if (s[2] == 0 || s[3] == 0) return std::nullopt;
  return s;
}

void Scene3d::render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                     const gpu::TextureView& target, std::uint32_t width, std::uint32_t height, const Camera3d& camera,
                     VoxelRenderer* voxels, std::span<Renderer3d* const> meshes) {
  render_in(device, queue, encoder, target, width, height,
            {0, 0, static_cast<float>(width), static_cast<float>(height)}, camera, voxels, meshes);
}

void Scene3d::render_in(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                        const gpu::TextureView& target, std::uint32_t width, std::uint32_t height, Viewport rect,
                        const Camera3d& camera, VoxelRenderer* voxels, std::span<Renderer3d* const> meshes) {
  // The negated comparisons reject NaN as well as sub-pixel sizes, which also keeps the aspect
  // division below away from zero.
  if (width == 0 || height == 0 || !(rect.width >= 1.0f) || !(rect.height >= 1.0f)) return;
  const float aspect = rect.width / rect.height;
  if (voxels) voxels->upload(queue, aspect, camera);
  for (Renderer3d* m : meshes)
    if (m) m->upload(queue, aspect, camera);
  ensure_depth(depth_, device, width, height);
  gpu::RenderPassDescriptor d;
  d.label = "glimra-3d-scene-pass";
  d.color_attachments = {{target, gpu::LoadOp::Load, {}}};
  // Colour is loaded so whatever the target already holds survives, while depth is cleared to the
  // far value 1.0 on every pass.
  d.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{depth_->view, gpu::LoadOp::Clear, 1.0f};
  auto pass = encoder.begin_render_pass(d);
  pass.set_viewport(rect.x, rect.y, rect.width, rect.height, 0.0f, 1.0f);
  if (const auto s = scissor_for(rect, width, height)) {
    pass.set_scissor_rect((*s)[0], (*s)[1], (*s)[2], (*s)[3]);
    if (voxels) voxels->draw(pass);
    for (Renderer3d* m : meshes)
      if (m) m->draw(pass);
  }
  // The pass is ended even when the scissor was empty and nothing was drawn, so the depth clear
  // still takes effect.
  pass.end();
}

}  // namespace glimra_3d::scene
