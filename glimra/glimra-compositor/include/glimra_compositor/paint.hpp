#pragma once
// The painter: a range of mounted nodes into drawing commands of a vector scene, with the
// layers, clips, masks and transforms that scope them; and the shapes it is made of.
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "glimra_compositor/mounted.hpp"
#include "scene2d/geometry.hpp"
#include "scene2d/scene.hpp"

namespace glimra_compositor {

using scene2d::Affine;

// Paints nodes [start, end) of `nodes`. Over-layer subtrees met inside the range are skipped
// (a range that starts at one paints it). Every layer opened is closed before returning.
void paint_range(scene2d::Scene& scene, const std::vector<MountedNode>& nodes,
                 const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter* typesetter,
                 std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target, std::size_t start,
                 std::size_t end, const Affine& base);

// The node's rounded rectangle shrunk by `inset` on every side; radii lose the inset, floor at 0
// and are limited to half the smaller side.
scene2d::RoundedRect node_rrect(scene2d::Rect r, double radius, const std::optional<std::array<double, 4>>& corners,
                                double inset);

// The node's own transform about its origin (the centre by default), or none.
std::optional<Affine> resolve_node_transform(const std::optional<Affine>& transform,
                                             const std::optional<std::pair<double, double>>& translate_frac,
                                             const std::optional<std::array<double, 4>>& transform_origin,
                                             LayoutRect rect);

struct ClipShape {
  scene2d::BezPath path;
  scene2d::Fill rule = scene2d::Fill::NonZero;
};
// The clip of a clipping node's children; none when its SVG path data does not parse.
std::optional<ClipShape> clip_shape(LayoutRect rect, const ViewRare& rare);

// What a mask layer needs when it is closed at the end of the node's subtree.
struct MaskState {
  scene2d::Image mask_image;
  std::vector<MaskLayer> masks;
  Affine transform;
  scene2d::Rect rect;
  std::optional<MaskPlacement> placement;
};
void paint_mask_close(scene2d::Scene& scene, const MaskState& mask);
void draw_mask_layer(scene2d::Scene& scene, const scene2d::Image& image, scene2d::Rect area, const Affine& transform,
                     const std::optional<MaskPlacement>& placement);

// Where the tiles of one axis start, relative to the mask area: the offset alone, or repeated
// over the whole area (at most 4,096).
std::vector<double> mask_tile_positions(double offset, double tile, double area, bool repeat);

}  // namespace glimra_compositor
