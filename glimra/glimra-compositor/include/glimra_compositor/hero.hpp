#pragma once
// Hero transitions: a keyed node whose laid-out rectangle changes glides from its old rectangle
// to the new one, through a transform that first covers the old place and relaxes to none.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "glimra_compositor/anim.hpp"

namespace glimra_compositor {

// The transform that, applied about the node's centre, maps `now_rect` onto `old_rect`.
scene2d::Affine back_transform(LayoutRect now_rect, LayoutRect old_rect);

class HeroRegistry {
 public:
  // Overrides the transform of nodes in transition; true while one runs.
  bool reconcile(std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout, Instant now);

 private:
  struct Transition {
    LayoutRect from;
    Easing easing = nullptr;
    Instant start;
    Duration duration{};
  };
  std::unordered_map<std::uint64_t, LayoutRect> last_;
  std::unordered_map<std::uint64_t, Transition> transitions_;
};

}  // namespace glimra_compositor
