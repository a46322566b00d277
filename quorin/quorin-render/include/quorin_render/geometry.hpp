#pragma once
// Wheel geometry: the fixed ring fractions, the spreading that keeps symbols on a crowded ring
// apart, the grouping of symbols that stand close together, and compact sign coordinates. Pure
// functions over f32 degrees.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorin_render::math {

// The rings of the wheel as fixed fractions of its outer radius R, in canvas units.
struct Radii {
  float signs_outer = 0;       // R
  float signs_inner = 0;       // 0.9·R
  float topo_outer = 0;        // 0.88·R
  float topo_ring = 0;         // 0.82·R
  float houses_outer = 0;      // 0.76·R
  float topo_inner = 0;        // 0.76·R
  float houses_inner = 0;      // 0.64·R; natal aspect lines end here
  float natal_ring = 0;        // 0.7·R
  float pd_direct_ring = 0;    // 0.665·R
  float pd_converse_ring = 0;  // 0.635·R
  float axis = 0;              // 0.49·R
  float cross_ring = 0;        // 0.43·R
  float midpoints_ring = 0;    // 0.39·R
  float progression_ring = 0;  // 0.33·R
  float solar_arc_ring = 0;    // 0.27·R
  float composite_ring = 0;    // 0.21·R

  static Radii from_outer(float r);

  // The ring on which a layer of bodies with this name is drawn.
  float body_ring(std::string_view layer_name) const;
  // The radii of the `body_a` end and the `body_b` end of the layer's aspect lines.
  std::pair<float, float> aspect_endpoints(std::string_view layer_name) const;
};

struct Spread {
  std::vector<float> angles;  // one per input, same order
  float overlap = 0.0f;       // remaining overlap in [0, 1]
};

// Pushes angles closer than `min_sep` apart around the circle, each by at most `max_shift` from
// where it started.
Spread spread_angles(const std::vector<float>& angles, float min_sep, float max_shift);

// Groups angles lying within `threshold` of their neighbour (chains included, across 0°); each
// cluster lists indices into `angles`.
std::vector<std::vector<std::size_t>> find_clusters(const std::vector<float>& angles, float threshold);

// Degrees and minutes within the sign with a two-letter sign: "15°07'Ar".
std::string format_coord_compact(float lon);

}  // namespace quorin_render::math

namespace quorin_render::draw {

enum class CoordKind : std::uint8_t { Cusp, Body };

// One entry for the coordinate labels around the wheel.
struct CoordItem {
  float lon = 0;     // true ecliptic longitude
  float angle = 0;   // where the item is displayed
  float ring = 0;    // radius of its ring (0 for cusps)
  float extent = 0;  // how far its symbol reaches from its centre (0 for cusps)
  CoordKind kind = CoordKind::Cusp;
  friend bool operator==(const CoordItem&, const CoordItem&) = default;
};

// Circular mean of the items' display angles, in [0, 360); 0 for no items.
float mean_angle(const std::vector<const CoordItem*>& items);

}  // namespace quorin_render::draw
