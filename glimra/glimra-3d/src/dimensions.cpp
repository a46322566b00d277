/*
 * Keeps several voxel dimensions and draws only the one at index active. Each dimension gets its
 * own VoxelRenderer the first time it is drawn. On every render call its atmosphere, sun direction
 * and entity list are copied into that renderer before drawing.
 */
#include "glimra_3d/dimensions.hpp"

namespace glimra_3d::dimensions {

// This overload applies only to rvalues, so it chains on a temporary and moves the dimension out.
Dimension Dimension::with_entities(std::vector<VoxelEntity> list) && {
  entities = std::move(list);
  return std::move(*this);
}

std::vector<std::string> Multiverse::names() const {
  std::vector<std::string> out;
  for (const auto& d : dimensions) out.push_back(d.name);
  return out;
}

std::vector<voxel::Rgb> Multiverse::skies() const {
  std::vector<voxel::Rgb> out;
  for (const auto& d : dimensions) out.push_back(d.sky);
  return out;
}

void Multiverse::render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                        const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                        const Camera3d& camera) {
  // An out-of-range active index draws nothing and leaves the target untouched.
  if (active >= dimensions.size()) return;
  Dimension& d = dimensions[active];
  // The grid is read only here at creation; later edits to d.grid are not passed to an existing
  // renderer.
  if (!d.renderer) d.renderer = VoxelRenderer::create(device, queue, format, d.grid);
  VoxelRenderer& r = *d.renderer;
  r.settings.fog_density = d.atmosphere.fog_density;
  r.settings.god_rays = d.atmosphere.god_rays;
  r.settings.sky_zenith = d.atmosphere.zenith;
  r.settings.sky_horizon = d.atmosphere.horizon;
  r.settings.sun_direction = d.sun_direction;
  // The entity list is copied in full on every frame.
  r.entities = d.entities;
  r.render(device, queue, encoder, target, width, height, camera);
}

}  // namespace glimra_3d::dimensions
