#pragma once
// Vertex records and the mesh builders (indexed triangle lists with 16-bit indices).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "glimra_3d/math.hpp"

namespace glimra_3d {

struct Vertex3d {
  Vec3 position;  // model space
  Vec3 colour;    // RGB, 0..1
  // Six little-endian f32 (position, colour): 24 bytes.
  void write_to(std::vector<std::byte>& out) const;
};

namespace mesh {

struct Mesh {
  std::vector<Vertex3d> vertices;
  std::vector<std::uint16_t> indices;
};

struct SpherePositions {
  std::vector<Vec3> positions;
  std::vector<std::uint16_t> indices;
};

// The unit cube centred on the origin; each corner coloured by its position plus 0.5.
Mesh cube();
// Appends cube() transformed by `transform` (no division by w) in one colour; indices are offset
// by the vertices already in the list (16-bit arithmetic, unchecked).
void push_cube(std::vector<Vertex3d>& vertices, std::vector<std::uint16_t>& indices, const Mat4& transform,
               Vec3 colour);
// A unit sphere with its pole on +Y; stacks below 3 become 2, slices below 4 become 3.
SpherePositions uv_sphere(std::uint32_t stacks, std::uint32_t slices);

}  // namespace mesh
}  // namespace glimra_3d
