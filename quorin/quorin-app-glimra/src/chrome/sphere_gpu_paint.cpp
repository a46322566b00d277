// The GPU half of the 3D view: objects made once per device, each frame only lists and uniforms.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "base/log.hpp"
#include "quorin_app_glimra/chrome/sphere_gpu.hpp"

namespace quorin_app_glimra::sphere_gpu {
namespace {

constexpr auto kFormat = gpu::TextureFormat::Rgba8Unorm;

// Builds the renderer the sphere starts with: a UV sphere made with the arguments 28 and 56, every
// vertex given the same dark blue, the model scaled to 0.23, ambient set to full white and the
// light list emptied.
glimra_3d::Renderer3d first_mesh(gpu::Device& device) {
  const auto sphere = glimra_3d::mesh::uv_sphere(28, 56);
  std::vector<glimra_3d::Vertex3d> vertices;
  vertices.reserve(sphere.positions.size());
  for (const Vec3 p : sphere.positions) vertices.push_back({p, {0.05f, 0.16f, 0.34f}});
  auto r = glimra_3d::Renderer3d::with_mesh(device, kFormat, vertices, sphere.indices);
  r.model = Mat4::scale(0.23f);
  r.ambient = {1, 1, 1};
  r.lights.clear();
  return r;
}

void draw_frame(SphereSlot& slot, gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                const glimra_layout::LayoutRect& canvas, const SphereGeom& geom, model::Quat q, float distance) {
  // Objects of a lost device cannot be used on its replacement.
  if (!slot.gpu || slot.gpu->device_id != device.id()) {
    // The old set is dropped first; create then makes every object and uploads every texture again
    // for the new device.
    slot.gpu.reset();
    slot.gpu.emplace(SphereGpu::create(device, queue));
  }
  // This check comes after the rebuild, so the objects exist even when this frame is skipped. The
  // negated comparisons also reject NaN sizes, because NaN fails every comparison.
  if (width == 0 || height == 0 || !(canvas.width >= 1) || !(canvas.height >= 1)) return;
  SphereGpu& g = *slot.gpu;

  const auto camera = sphere_camera(q, distance);
  // Aspect comes from the canvas rectangle, not from the whole target texture.
  const float aspect = canvas.width / canvas.height;
  // The sky is turned to match the eye's direction. If the eye sits at the origin, normalizing
  // gives zero, and yaw and pitch fall back to 0 instead of calling atan2(0, 0).
  const Vec3 e = glimra_3d::normalize_or_zero(camera.eye);
  const bool zero = e == Vec3{};
  glimra_3d::SkyParams sky;
  sky.yaw = zero ? 0.0f : std::atan2(e.x, e.z);
  // The clamp keeps asin inside its domain when rounding pushes y just past ±1. An eye straight
  // above the centre gives a pitch of π/2.
  sky.pitch = zero ? 0.0f : std::asin(std::clamp(e.y, -1.0f, 1.0f));
  // The tangent of the vertical half-angle stays fixed and the horizontal one is scaled by aspect,
  // so a canvas twice as wide gets a wider horizontal field with the same vertical field.
  sky.fov_x = 2.0f * std::atan(0.57735026f * aspect);
  sky.aspect = aspect;
  sky.spherical = true;

  g.lines.set_lines(device, geom.lines);
  g.billboards.set_billboards(device, geom.billboards);
  g.glows.set_glows(device, geom.glows);
  // Lines, billboards and glows are set again on every frame. The mesh is replaced only when
  // vertices are given, so an empty list keeps the last mesh, which is first_mesh's sphere until
  // one is sent.
  if (!geom.mesh_vertices.empty()) g.mesh.set_geometry(device, geom.mesh_vertices, geom.mesh_indices);

  g.mesh.upload(queue, aspect, camera);
  // Lines take a view-projection matrix that is already computed; the other renderers take the
  // aspect and the camera.
  g.lines.upload(queue, camera.view_proj(aspect));
  g.billboards.upload(queue, aspect, camera);
  g.glows.upload(queue, aspect, camera);
  g.backdrop.upload(queue, sky);

  // The offscreen size is the canvas rounded to whole pixels, at least 1; a canvas 300.6 wide
  // becomes 301.
  const auto w = static_cast<std::uint32_t>(std::max(1.0f, std::round(canvas.width)));
  const auto h = static_cast<std::uint32_t>(std::max(1.0f, std::round(canvas.height)));
  g.post.prepare(device, queue, w, h);
  {
    // The braces scope the scene pass, which clears to a near-black colour and is ended before
    // resolve_in reads what it drew. Backdrop is drawn first and glows last.
    auto pass = g.post.scene_pass(encoder, {3.0 / 255, 4.0 / 255, 11.0 / 255, 1.0});
    g.backdrop.draw(pass);
    g.mesh.draw(pass);
    g.billboards.draw(pass);
    g.lines.draw(pass);
    g.glows.draw(pass);
    pass.end();
  }
  // Composites the offscreen scene into the target at the canvas rectangle, given the target's
  // full size.
  g.post.resolve_in(encoder, target, canvas.x, canvas.y, canvas.width, canvas.height, width, height);
}

}  // namespace

SphereGpu SphereGpu::create(gpu::Device& device, gpu::Queue& queue) {
  glimra_3d::PostFxConfig cfg;
  // Post-processing is set up here, once per device; each frame only calls prepare with the
  // current size.
  cfg.scale = 2;
  cfg.bloom_intensity = 0.75f;
  cfg.threshold = 0.58f;
  cfg.knee = 0.3f;
  cfg.radius = 2.2f;
  SphereGpu g{device.id(),
              first_mesh(device),
              glimra_3d::Lines3d(device, kFormat),
              glimra_3d::Billboards(device, kFormat),
              glimra_3d::Glows(device, kFormat),
              glimra_3d::SkyBackdrop(device, kFormat),
              glimra_3d::PostFx(device, kFormat, cfg),
              0};
  g.billboards.set_atlas(device, queue, 48, 48, billboard_atlas());
  g.glows.set_atlas(device, queue, 64, 64, glow_atlas());
  g.backdrop.set_texture(device, queue, 2048, 512, round_stars(backdrop_texture()));
  // Counts the three texture uploads just made.
  g.texture_uploads = 3;
  return g;
}

// The slot starts empty; its GPU objects are made by the first paint that reaches it.
std::shared_ptr<SphereSlot> slot() { return std::make_shared<SphereSlot>(); }

void paint(SphereSlot& slot, gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
           const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
           const glimra_layout::LayoutRect& canvas, const SphereGeom& geom, model::Quat q, float distance) {
  // The lock is held for the whole frame, so two painters never rebuild or draw with the same
  // objects at once.
  const std::lock_guard lock(slot.mutex);
  // Once poisoned, every later call returns at once. No code here clears the flag.
  if (slot.poisoned) return;
  try {
    draw_frame(slot, device, queue, encoder, target, width, height, canvas, geom, q, distance);
  } catch (const std::exception& e) {
    // A half-made frame would repeat every frame: stop drawing the sphere instead.
    slot.poisoned = true;
    // The GPU objects are dropped along with the flag, and one line is logged with the exception's
    // text.
    slot.gpu.reset();
    base::eprintln(std::string("quorin · sphere: ") + e.what());
  } catch (...) {
    slot.poisoned = true;
    slot.gpu.reset();
    base::eprintln("quorin · sphere: error desconocido");
  }
}

}  // namespace quorin_app_glimra::sphere_gpu
