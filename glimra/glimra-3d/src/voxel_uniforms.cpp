/*
 * Packs renderer settings into zero-filled float vectors that match the voxel shader's uniform
 * blocks. main_block writes the inverse and forward view-projection matrices, the eye, the grid
 * and brick-map dimensions, sun, sky and tuning values, and up to MAX_VOXEL_LIGHTS lights at fixed
 * float offsets. entity_block writes a count followed by up to MAX_ENTITIES boxes. Offsets are
 * counted in floats, four per vec4, and each put4 fills one vec4; the offsets must stay in step
 * with the shader's block layout. inverse supplies the clip-to-world matrix in double precision.
 */
#include "glimra_3d/voxel_uniforms.hpp"

#include <algorithm>
#include <cmath>

namespace glimra_3d::voxel_renderer {

namespace {

// There is no bounds check, so at + 3 must be a valid index of out.
void put4(std::vector<float>& out, std::size_t at, float a, float b, float c, float d) {
  out[at] = a;
  out[at + 1] = b;
  out[at + 2] = c;
  out[at + 3] = d;
}

// std::fmax returns the non-NaN argument, so a NaN input comes out as 0 and not as NaN.
float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

}  // namespace

Mat4 inverse(const Mat4& mat) {
  // Cofactor expansion in double, so the clip-to-world rays of a far camera keep their precision.
  double m[16], inv[16];
  for (int i = 0; i < 16; ++i) m[i] = mat.m[static_cast<std::size_t>(i)];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  // The determinant reuses the first-column cofactors already computed for the inverse.
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  Mat4 r;
  // A singular or overflowed matrix returns a default-constructed Mat4 and skips the division.
  if (det == 0.0 || !std::isfinite(det)) return r;
  for (std::size_t i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
  return r;
}

std::vector<float> main_block(const VoxelSettings& s, const BrickMap& bricks,
                              std::span<const renderer::PointLight> lights, const Camera3d& camera, float aspect) {
  // Floats that are never written stay at 0, for example the w slots of the eye vec4.
  std::vector<float> out(MAIN_BLOCK_BYTES / 4, 0.0f);
  const Mat4 vp = camera.view_proj(aspect);
  const Mat4 inv = inverse(vp);  // one object: both iterators must come from the same array
  std::copy(inv.m.begin(), inv.m.end(), out.begin());
  put4(out, 16, camera.eye.x, camera.eye.y, camera.eye.z, 0);
  const auto f = [](std::uint32_t v) { return static_cast<float>(v); };
  const UVec3 d = bricks.dims(), c = bricks.cdim(), a = bricks.atlas(), sc = bricks.scroll_ring();
  put4(out, 20, f(d.x), f(d.y), f(d.z), f(BRICK));
  // Flooring the length at 1e-6 turns a zero sun vector into (0, 0, 0) and not NaN, since 0 / 1e-6
  // is 0.
  const float sun_len = std::fmax(length(s.sun_direction), 0.000001f);
  put4(out, 24, s.sun_direction.x / sun_len, s.sun_direction.y / sun_len, s.sun_direction.z / sun_len,
       std::fmax(s.god_rays, 0.0f));
  put4(out, 28, f(c.x), f(c.y), f(c.z), std::fmax(s.roughness_amplitude, 0.0f));
  put4(out, 32, f(a.x), f(a.y), f(a.z), std::fmax(s.roughness_frequency, 0.0f));
  // Sky colours are 0–255 components scaled into 0–1; fog density is floored at zero.
  put4(out, 36, s.sky_zenith[0] / 255.0f, s.sky_zenith[1] / 255.0f, s.sky_zenith[2] / 255.0f,
       std::fmax(s.fog_density, 0.0f));
  put4(out, 40, s.sky_horizon[0] / 255.0f, s.sky_horizon[1] / 255.0f, s.sky_horizon[2] / 255.0f, clamp01(s.bevel));
  // The forward view-projection occupies floats 44–59, directly after the sky horizon vec4.
  std::copy(vp.m.begin(), vp.m.end(), out.begin() + 44);
  put4(out, 60, f(sc.x), f(sc.y), f(sc.z), s.debug_normals ? 1.0f : 0.0f);
  // Only the first MAX_VOXEL_LIGHTS lights are packed, and the count written to float 64 is this
  // capped n.
  const std::size_t n = std::min(lights.size(), MAX_VOXEL_LIGHTS);
  put4(out, 64, static_cast<float>(n), s.point_light_shadows ? 1.0f : 0.0f, s.voxel_silhouette ? 1.0f : 0.0f,
       clamp01(s.ambient_occlusion));
  // Each slot takes two vec4s starting at float 68, so slot 2 begins at 68 + 16 = 84. A slot past
  // n gets position (0, 0, 0) with range 1, and its colour vec4 stays zero.
  for (std::size_t i = 0; i < MAX_VOXEL_LIGHTS; ++i) {
    const std::size_t at = 68 + 8 * i;
    if (i < n) {
      const auto& l = lights[i];
      put4(out, at, l.position.x, l.position.y, l.position.z, l.range);
      put4(out, at + 4, l.colour.x, l.colour.y, l.colour.z, std::fmax(l.area_radius, 0.0f));
    } else {
      put4(out, at, 0, 0, 0, 1);
    }
  }
  return out;
}

// Float 0 holds the capped count. Entity i takes 12 floats from 4 + 12i (centre, half extents,
// colour in 0–1), so entity 1 fills floats 16–27.
std::vector<float> entity_block(std::span<const VoxelEntity> entities) {
  std::vector<float> out(ENTITY_BLOCK_BYTES / 4, 0.0f);
  const std::size_t n = std::min(entities.size(), MAX_ENTITIES);
  out[0] = static_cast<float>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& e = entities[i];
    const std::size_t at = 4 + 12 * i;
    put4(out, at, e.centre.x, e.centre.y, e.centre.z, 0);
    put4(out, at + 4, e.half_extents.x, e.half_extents.y, e.half_extents.z, 0);
    put4(out, at + 8, e.colour[0] / 255.0f, e.colour[1] / 255.0f, e.colour[2] / 255.0f, 0);
  }
  return out;
}

}  // namespace glimra_3d::voxel_renderer
