/*
 * Serves the layers drawn above the main scene and the GPU painters. It detects whether a tree has
 * over painters or GPU painters, and bounds the over content, shadows included, with an 8 unit
 * margin. It paints over painters and over-layer subtrees into a separate scene whose origin is
 * (ox, oy), and runs GPU painters on rects scaled to target pixels. A hash of all GPU-affecting
 * attributes lets the caller tell whether that work changed; it is unavailable when a painter has
 * no key. Logging of over layers is switched on once per process by an environment variable.
 */
#include "glimra_compositor/capas.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/float32_text.hpp"
#include "base/float_text.hpp"
#include "base/text.hpp"
#include "glimra_compositor/paint.hpp"

namespace glimra_compositor {

namespace {
// max/min where a NaN on the other side keeps the rectangle's own corner.
float keep_max(float own, float other) { return other > own ? other : own; }
// A comparison with NaN is false, so a NaN other value never replaces the own corner.
float keep_min(float own, float other) { return other < own ? other : own; }

std::string f32_debug(float v) { return base::debug_f64(base::f32_for_text(v)); }

// Prints an absent rect as None, a present one as Some(Rect { ... }) with each float in debug
// text.
std::string rect_debug(const std::optional<LayoutRect>& r) {
  if (!r) return "None";
  return fmt::format("Some(Rect {{ x: {}, y: {}, width: {}, height: {} }})", f32_debug(r->x), f32_debug(r->y),
                     f32_debug(r->width), f32_debug(r->height));
}
}  // namespace

bool has_over_painter(const std::vector<MountedNode>& nodes) {
  for (const MountedNode& n : nodes)
    if (n.over_layer || (n.rare && n.rare->over_painter)) return true;
  return false;
}

bool has_gpu_painter(const std::vector<MountedNode>& nodes) {
  for (const MountedNode& n : nodes)
    if (n.rare && n.rare->gpu_painter) return true;
  return false;
}

// A shadow may only widen the extent by 3 × blur + spread around its offset: x 10, width 20, blur
// 2, spread 1, offset_x 4 gives a grow of 7, a left edge of min(10, 7) = 7 and a right edge of
// max(30, 41) = 41.
OverRegion node_extent(const MountedNode& n, LayoutRect r) {
  OverRegion e{r.x, r.y, r.x + r.width, r.y + r.height};
  if (n.rare && n.rare->shadow) {
    const Shadow& s = *n.rare->shadow;
    const auto grow = static_cast<float>(3 * s.blur + s.spread);
    const auto dx = static_cast<float>(s.offset_x), dy = static_cast<float>(s.offset_y);
    e = {keep_min(e[0], e[0] + dx - grow), keep_min(e[1], e[1] + dy - grow), keep_max(e[2], e[2] + dx + grow),
         keep_max(e[3], e[3] + dy + grow)};
  }
  return e;
}

std::optional<OverRegion> over_bbox(const std::vector<MountedNode>& nodes,
                                    const glimra_layout::ComputedLayout& layout) {
  std::optional<OverRegion> u;
  // Nodes without a layout rect add nothing; fmin and fmax drop a NaN side of the union.
  const auto add = [&](const MountedNode& n) {
    const std::optional<LayoutRect> r = layout.get(n.layout_node);
    if (!r) return;
    const OverRegion e = node_extent(n, *r);
    if (!u)
      u = e;
    else
      *u = {std::fmin((*u)[0], e[0]), std::fmin((*u)[1], e[1]), std::fmax((*u)[2], e[2]), std::fmax((*u)[3], e[3])};
  };
  for (std::size_t i = 0; i < nodes.size();) {
    const MountedNode& n = nodes[i];
    // Every node in an over layer's subtree is included, and the walk resumes after that subtree;
    // an over painter outside a layer adds only its own node.
    if (n.over_layer) {
      const std::size_t end = std::min(n.subtree_end, nodes.size());
      for (std::size_t j = i; j < end; ++j) add(nodes[j]);
      i = std::max(end, i + 1);
      continue;
    }
    if (n.rare && n.rare->over_painter) add(n);
    ++i;
  }
  // With nothing over, there is no region; otherwise each side grows by 8.
  if (!u) return std::nullopt;
  return OverRegion{(*u)[0] - 8, (*u)[1] - 8, (*u)[2] + 8, (*u)[3] + 8};
}

bool paint_over_at(scene2d::Scene& over, const std::vector<MountedNode>& nodes,
                   const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter& typesetter, float ox,
                   float oy) {
  bool ran = false;
  for (const MountedNode& n : nodes) {
    if (!n.rare || !n.rare->over_painter) continue;
    const std::optional<LayoutRect> r = layout.get(n.layout_node);
    if (!r) continue;
    (*n.rare->over_painter)(over, typesetter, LayoutRect{r->x - ox, r->y - oy, r->width, r->height});
    ran = true;
  }
  return ran;
}

bool paint_over_layers_at(scene2d::Scene& over, const std::vector<MountedNode>& nodes,
                          const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter* typesetter,
                          std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target, float ox,
                          float oy) {
  const bool debug = debug_over_enabled();
  std::size_t painted = 0;
  for (std::size_t i = 0; i < nodes.size();) {
    const MountedNode& n = nodes[i];
    if (!n.over_layer) {
      ++i;
      continue;
    }
    // A subtree_end not past i still paints at least the node itself.
    const std::size_t end = std::max(n.subtree_end, i + 1);
    if (debug)
      std::fputs(fmt::format("[over] capa #{} idx={} subtree_end={} rect={}\n", painted, i, n.subtree_end,
                             rect_debug(layout.get(n.layout_node)))
                     .c_str(),
                 stderr);
    paint_range(over, nodes, layout, typesetter, hovered, drop_target, i, end,
                scene2d::Affine::translate(-double(ox), -double(oy)));
    ++painted;
    // The painter skips over layers nested in this one; the walk meets them next and paints
    // each above its outer layer, so none is lost.
    i = i + 1;
  }
  if (debug)
    std::fputs(fmt::format("[over] total capas over pintadas: {} (nodos={})\n", painted, nodes.size()).c_str(), stderr);
  // Returns true if at least one over layer was painted.
  return painted > 0;
}

bool paint_gpu(const std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout, gpu::Device& device,
               gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& target, std::uint32_t width,
               std::uint32_t height, float scale) {
  bool ran = false;
  for (const MountedNode& n : nodes) {
    if (!n.rare || !n.rare->gpu_painter) continue;
    const std::optional<LayoutRect> r = layout.get(n.layout_node);
    if (!r) continue;
    // Layout units are multiplied by scale, so the painter receives target pixel coordinates.
    const LayoutRect on_target{r->x * scale, r->y * scale, r->width * scale, r->height * scale};
    (*n.rare->gpu_painter)(GpuPaintArgs{device, queue, encoder, target, on_target, width, height, scale});
    ran = true;
  }
  return ran;
}

bool hash_gpu_work(base::StableHasher& h, const std::vector<MountedNode>& nodes,
                   const glimra_layout::ComputedLayout& layout) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MountedNode& n = nodes[i];
    if (!n.rare) continue;
    const ViewRare& r = *n.rare;
    // Only nodes with a GPU painter, a backdrop blur or effects take part in the hash.
    if (!r.gpu_painter && !r.backdrop_blur && r.effects.empty()) continue;
    // A painter with no key cannot be described by the hash, so false tells the caller the hash is
    // unusable.
    if (r.gpu_painter && !r.gpu_key) return false;
    // The node index goes in, so the same work at a different position changes the hash; presence
    // flags precede optional values to keep the byte framing unambiguous.
    h.write(i);
    const std::optional<LayoutRect> rect = layout.get(n.layout_node);
    h.write(rect.has_value());
    if (rect) {
      for (const float v : {rect->x, rect->y, rect->width, rect->height}) h.write_f32(v);
    }
    h.write(r.gpu_key.has_value());
    if (r.gpu_key) h.write_u64(*r.gpu_key);
    h.write(r.backdrop_blur.has_value());
    if (r.backdrop_blur) h.write_f32(*r.backdrop_blur);
    h.write(r.effects.size());
    for (const Effect& e : r.effects) {
      h.write(static_cast<std::uint8_t>(e.kind));
      h.write_f32(e.radius);
      for (const float v : e.matrix) h.write_f32(v);
    }
  }
  return true;
}

// The variable is read once and cached; it enables logging only when set to a valid UTF-8 value.
bool debug_over_enabled() {
  static const bool on = [] {
    const char* v = std::getenv("GLIMRA_DEBUG_OVER");
    return v != nullptr && base::is_valid_utf8(v);
  }();
  return on;
}

}  // namespace glimra_compositor
