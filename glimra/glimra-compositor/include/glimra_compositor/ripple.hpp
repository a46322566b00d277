#pragma once
// Press ripples: a circle of the node's ripple colour grows from the press point until it covers
// the node, fading out, clipped to the node's rounded rectangle and drawn above the frame.
#include <cstdint>
#include <vector>

#include "glimra_compositor/anim.hpp"

namespace glimra_compositor {

struct Splash {
  Instant start;
  Duration duration{};
  Easing easing = ease_out_cubic;
  std::uint64_t key = 0;
  Color color;
  float origin_x = 0, origin_y = 0;  // relative to the node rectangle's top-left corner
  // Linear progress 0..1 (1 for a zero duration).
  float raw(Instant now) const;
  bool done(Instant now) const { return anim_done(start, duration, now); }
};

class RippleRegistry {
 public:
  void trigger(std::uint64_t key, float origin_x, float origin_y, Color color, Duration duration, Instant now);
  // Drops finished splashes and paints the others; true when any remains.
  bool paint(scene2d::Scene& scene, const std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout,
             Instant now);
  const std::vector<Splash>& splashes() const { return splashes_; }

 private:
  std::vector<Splash> splashes_;
};

}  // namespace glimra_compositor
