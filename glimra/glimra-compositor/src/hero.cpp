/*
 * Animates hero nodes between layouts: when a key's layout rect differs from the one stored last
 * frame, a transition starts from the old rect. While it runs, the node's transform blends from
 * the mapping of its new rect onto the old one toward identity, and it is cleared once progress
 * reaches 1. Keys absent from the frame lose their stored state. The true result means some
 * transition is still running, so the caller must call again with a later time.
 */
#include "glimra_compositor/hero.hpp"

#include <algorithm>
#include <unordered_set>

namespace glimra_compositor {

// Scale is old size over new size, with 1e-6 guarding a zero width or height, and translation is
// the difference of centres: a new rect at x 0, width 100 and an old one at x 10, width 50 give sx
// 0.5 and tx 35 - 50 = -15.
scene2d::Affine back_transform(LayoutRect n, LayoutRect o) {
  const double sx = double(o.width) / std::max(double(n.width), 1e-6);
  const double sy = double(o.height) / std::max(double(n.height), 1e-6);
  const double tx = (double(o.x) + o.width / 2.0) - (double(n.x) + n.width / 2.0);
  const double ty = (double(o.y) + o.height / 2.0) - (double(n.y) + n.height / 2.0);
  return {sx, 0, 0, sy, tx, ty};
}

bool HeroRegistry::reconcile(std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout,
                             Instant now) {
  std::unordered_set<std::uint64_t> seen;
  bool running = false;
  for (MountedNode& n : nodes) {
    if (!n.rare || !n.rare->hero) continue;
    const std::optional<LayoutRect> r = layout.get(n.layout_node);
    if (!r) continue;
    const HeroSpec spec = *n.rare->hero;
    seen.insert(spec.key);
    // A change restarts the key's transition from last frame's rect, even mid-flight.
    if (auto l = last_.find(spec.key); l != last_.end() && !(l->second == *r))
      transitions_.insert_or_assign(spec.key,
                                    Transition{l->second, spec.easing, now, duration_of_ms(spec.duration_ms)});
    if (auto t = transitions_.find(spec.key); t != transitions_.end()) {
      const float secs = std::max(std::chrono::duration<float>(t->second.duration).count(), 1e-6f);
      const float p = elapsed_secs(t->second.start, now) / secs;
      // A NaN progress also ends here, since std::min returns 1 when the comparison fails.
      if (std::min(1.0f, p) >= 1.0f) {
        n.rare->transform.reset();
        transitions_.erase(t);
      } else {
        const double e = t->second.easing ? t->second.easing(p) : p;
        const scene2d::Affine b = back_transform(*r, t->second.from);
        // e of 0 keeps the back transform, e of 1 gives identity.
        const auto mix = [e](double v, double id) { return v + (id - v) * e; };
        n.rare->transform =
            scene2d::Affine{mix(b.a, 1), mix(b.b, 0), mix(b.c, 0), mix(b.d, 1), mix(b.e, 0), mix(b.f, 0)};
        running = true;
      }
    }
    last_[spec.key] = *r;
  }
  // A node that vanishes or loses its layout forgets its rect, so on return it starts without an
  // animation.
  std::erase_if(last_, [&](const auto& kv) { return !seen.contains(kv.first); });
  std::erase_if(transitions_, [&](const auto& kv) { return !seen.contains(kv.first); });
  return running;
}

}  // namespace glimra_compositor
