/*
 * Builds simple geometry on the CPU: a unit cube centred on the origin with per-corner colours, a
 * helper that appends a transformed cube to shared vertex and index lists, and a UV sphere of unit
 * radius. Vertex3d records are 24 bytes, matching the vertex layout used by the mesh renderer.
 */
#include "glimra_3d/mesh.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace glimra_3d {

// Floats are copied byte-for-byte, so the buffer layout is only correct on a little-endian host.
static_assert(std::endian::native == std::endian::little, "vertex records are written in host order");

void Vertex3d::write_to(std::vector<std::byte>& out) const {
  const float f[6] = {position.x, position.y, position.z, colour.x, colour.y, colour.z};
  const std::size_t at = out.size();
  out.resize(at + sizeof f);
  std::memcpy(out.data() + at, f, sizeof f);
}

namespace mesh {
namespace {

constexpr Vec3 kCorners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                              {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
// Two triangles a face: back, front, left, right, bottom, top.
constexpr std::uint16_t kCubeIndices[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 4, 7, 0, 7, 3,
                                            1, 2, 6, 1, 6, 5, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2};

}  // namespace

Mesh cube() {
  Mesh m;
  // Adding 0.5 turns each corner into an RGB of 0s and 1s: corner (−0.5,−0.5,−0.5) is black and
  // (0.5,0.5,0.5) is white.
  for (const Vec3 c : kCorners) m.vertices.push_back({c, c + Vec3{0.5f, 0.5f, 0.5f}});
  m.indices.assign(std::begin(kCubeIndices), std::end(kCubeIndices));
  return m;
}

void push_cube(std::vector<Vertex3d>& vertices, std::vector<std::uint16_t>& indices, const Mat4& transform,
               Vec3 colour) {
  // Indices are offset by the current vertex count; as uint16 they wrap once the list passes
  // 65,535 vertices.
  const auto base = static_cast<std::uint16_t>(vertices.size());
  for (const Vec3 c : kCorners) {
    // The transform is applied with w = 1 and the resulting w is dropped without division, which
    // suits affine transforms.
    const Vec4 p = transform * Vec4{c.x, c.y, c.z, 1.0f};
    vertices.push_back({{p.x, p.y, p.z}, colour});
  }
  for (const std::uint16_t i : kCubeIndices) indices.push_back(static_cast<std::uint16_t>(base + i));
}

SpherePositions uv_sphere(std::uint32_t stacks, std::uint32_t slices) {
  // Counts below the minimum become 2 stacks and 3 slices, so neither is ever zero.
  if (stacks < 3) stacks = 2;
  if (slices < 4) slices = 3;
  SpherePositions s;
  s.positions.reserve(static_cast<std::size_t>(stacks + 1) * (slices + 1));
  for (std::uint32_t i = 0; i <= stacks; ++i) {
    // phi runs 0..π from the top pole (y = 1 at i = 0) to the bottom pole.
    const float phi = static_cast<float>(i) / static_cast<float>(stacks) * std::numbers::pi_v<float>;
    // Each ring has slices + 1 vertices, so the seam at θ = 0 and θ = 2π is duplicated.
    for (std::uint32_t j = 0; j <= slices; ++j) {
      const float theta = static_cast<float>(j) / static_cast<float>(slices) * 2.0f * std::numbers::pi_v<float>;
      s.positions.push_back({std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi)});
    }
  }
  s.indices.reserve(static_cast<std::size_t>(stacks) * slices * 6);
  for (std::uint32_t i = 0; i < stacks; ++i)
    for (std::uint32_t j = 0; j < slices; ++j) {
      // a is the vertex at ring i, column j, and b is the same column on the next ring; with
      // slices = 3 the ring width is 4, so a = 4i + j and b = a + 4.
      const auto a = static_cast<std::uint16_t>(i * (slices + 1) + j);
      const auto b = static_cast<std::uint16_t>(a + slices + 1);
      for (const std::uint16_t k : {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                    static_cast<std::uint16_t>(b + 1)})
        s.indices.push_back(k);
    }
  return s;
}

}  // namespace mesh
}  // namespace glimra_3d
