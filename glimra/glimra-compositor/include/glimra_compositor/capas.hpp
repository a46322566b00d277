#pragma once
// Over layers and GPU painters: content drawn above the finished frame (over-layer subtrees and
// over painters, into a separate over scene) or recorded straight into the frame's GPU commands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/stable_hasher.hpp"
#include "glimra_compositor/mounted.hpp"
#include "scene2d/scene.hpp"

namespace glimra_compositor {

// x0, y0, x1, y1 in window coordinates.
using OverRegion = std::array<float, 4>;

bool has_over_painter(const std::vector<MountedNode>& nodes);
bool has_gpu_painter(const std::vector<MountedNode>& nodes);
// The union of the over-layer subtrees' and over painters' extents (shadows included), grown by 8.
std::optional<OverRegion> over_bbox(const std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout);
// A node's rectangle grown to cover its shadow, as (x0, y0, x1, y1).
OverRegion node_extent(const MountedNode& n, LayoutRect r);

// Calls every over painter with its rectangle moved by (−ox, −oy); true when one ran.
bool paint_over_at(scene2d::Scene& over, const std::vector<MountedNode>& nodes,
                   const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter& typesetter, float ox,
                   float oy);
// Paints every over-layer subtree under translate(−ox, −oy), a nested one after (above) the one
// holding it; true when one was painted.
bool paint_over_layers_at(scene2d::Scene& over, const std::vector<MountedNode>& nodes,
                          const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter* typesetter,
                          std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target, float ox,
                          float oy);
// Calls every GPU painter with the frame's target and its rectangle in the target's pixels, the
// layout's times `scale`; true when one ran.
bool paint_gpu(const std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout, gpu::Device& device,
               gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target, std::uint32_t width,
               std::uint32_t height, float scale = 1);

// Feeds what the frame's GPU passes over its raster depend on into `h`: every GPU painter's key,
// every backdrop blur and effect, each with its rectangle, in tree order. False, with `h` part
// fed, when a GPU painter declared no key: what it draws is unknown until it runs.
bool hash_gpu_work(base::StableHasher& h, const std::vector<MountedNode>& nodes,
                   const glimra_layout::ComputedLayout& layout);

// GLIMRA_DEBUG_OVER, read once: on when set to any valid UTF-8 value, the empty one included.
bool debug_over_enabled();

}  // namespace glimra_compositor
