/*
 * Keeps active ripple splashes and paints them over the nodes that carry the matching ripple key.
 * trigger records a start time, duration, colour and an origin relative to the node. Each paint
 * first drops finished splashes. It then draws each remaining splash as a circle that grows from
 * the origin toward the node's farthest corner while its alpha falls linearly, clipped to the
 * node's rounded rectangle. paint reports whether any splash is still alive.
 */
#include "glimra_compositor/ripple.hpp"

#include <algorithm>
#include <cmath>

#include "glimra_compositor/paint.hpp"

namespace glimra_compositor {

// Gives linear progress from 0 to 1, capped at 1. A zero or negative duration counts as finished
// at once.
float Splash::raw(Instant now) const {
  if (duration <= Duration::zero()) return 1.0f;
  return std::min(1.0f, elapsed_secs(start, now) / std::chrono::duration<float>(duration).count());
}

void RippleRegistry::trigger(std::uint64_t key, float origin_x, float origin_y, Color color, Duration duration,
                             Instant now) {
  splashes_.push_back(Splash{now, duration, ease_out_cubic, key, color, origin_x, origin_y});
}

bool RippleRegistry::paint(scene2d::Scene& scene, const std::vector<MountedNode>& nodes,
                           const glimra_layout::ComputedLayout& layout, Instant now) {
  std::erase_if(splashes_, [&](const Splash& s) { return s.done(now); });
  if (splashes_.empty()) return false;
  for (const Splash& s : splashes_) {
    // Uses the first mounted node with the splash's key. A splash whose node is not mounted is
    // skipped but kept until it finishes.
    const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const MountedNode& n) {
      return n.rare && n.rare->ripple && n.rare->ripple->key == s.key;
    });
    if (node == nodes.end()) continue;
    const std::optional<LayoutRect> r = layout.get(node->layout_node);
    // The negated comparisons also reject NaN sizes.
    if (!r || !(r->width > 0) || !(r->height > 0)) continue;
    const double cx = double(r->x) + s.origin_x, cy = double(r->y) + s.origin_y;
    double reach = 0;
    // The farthest of the four corners sets the full radius. For a 100×100 node hit at its centre
    // that is √(50²+50²) ≈ 70.7; hit at a corner, it is the 141.4 diagonal.
    for (double x : {double(r->x), double(r->x) + r->width})
      for (double y : {double(r->y), double(r->y) + r->height}) reach = std::max(reach, std::hypot(x - cx, y - cy));
    const float raw = s.raw(now);
    // Growth follows ease_out_cubic of the progress while alpha falls linearly, so at half time a
    // colour with alpha 0.8 is drawn at 0.4.
    const double radius = ease_out_cubic(raw) * reach;
    if (!(radius > 0)) continue;
    Color c = s.color;
    c.a *= 1.0f - raw;
    if (!(c.a > 0)) continue;
    const scene2d::Rect box{r->x, r->y, double(r->x) + r->width, double(r->y) + r->height};
    // The layer only clips, at full opacity, so the circle stays inside the node's rounded
    // corners.
    scene.push_layer({}, 1.0f, scene2d::Affine{}, node_rrect(box, node->radius, node->r().radius_corners, 0));
    scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, c, std::nullopt, scene2d::Circle{{cx, cy}, radius});
    scene.pop_layer();
  }
  // Returns true even when every splash was skipped this frame, because they are still running.
  return true;
}

}  // namespace glimra_compositor
