#pragma once
// Keyed animations across frames: enter, implicit transitions of transform, opacity, radius and
// background, content-version changes and exits (ghosts of the last picture), and size
// animations applied to the view tree before layout. Every operation takes `now`.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "glimra_compositor/mounted.hpp"
#include "scene2d/scene.hpp"

namespace glimra_compositor {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

// 1 − (1 − t)³ with t clamped to 0..1.
float ease_out_cubic(float t);

// Elapsed seconds since `start` (0 before it) as f32, and the eased progress (1 for a zero
// duration, without calling the easing).
float elapsed_secs(Instant start, Instant now);
float eased_progress(Instant start, Duration d, Easing easing, Instant now);
bool anim_done(Instant start, Duration d, Instant now);
Duration duration_of_ms(std::uint32_t ms);

struct AnimProps {
  std::optional<scene2d::Affine> transform;
  std::optional<float> opacity;
  double radius = 0;
  std::optional<Color> background;
};

struct AnimEntry {
  AnimProps from, target;
  Instant start;
  Duration duration{};
  Easing easing = nullptr;
  AnimProps value(Instant now) const;
  bool done(Instant now) const { return anim_done(start, duration, now); }
};

struct LiveExit {
  std::optional<scene2d::Affine> exit_transform;
  scene2d::Scene picture;
  Duration duration{};
  Easing easing = nullptr;
  float x = 0, y = 0;  // the centre of the node's rectangle
  bool under = false, hold = false;
};

struct Ghost : LiveExit {
  Instant start;
  float alpha(Instant now) const;
  std::optional<scene2d::Affine> xf(Instant now) const;
  bool done(Instant now) const { return anim_done(start, duration, now); }
};

class AnimRegistry {
 public:
  // Enter/exit/version reconciliation; writes animated values into the nodes. True while an
  // entry runs or a ghost remains.
  bool reconcile(std::vector<MountedNode>& nodes, Instant now);
  // Gives nodes whose ghost is drawn beneath them that ghost as their underlay.
  void prepare_underlays(std::vector<MountedNode>& nodes, Instant now);
  // (index, subtree end, key) of every node whose picture may leave as a ghost.
  std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> live_exit_nodes(
      const std::vector<MountedNode>& nodes) const;
  void store_live_exit(std::uint64_t key, scene2d::Scene picture, float x, float y, const AnimSpec& spec);
  // Ghosts not drawn as underlays, above what the scene holds; true when any ghost exists.
  bool replay_ghosts(scene2d::Scene& scene, Instant now, float width, float height) const;

  const std::unordered_map<std::uint64_t, Ghost>& ghosts() const { return ghosts_; }
  const std::unordered_map<std::uint64_t, AnimEntry>& entries() const { return entries_; }

 private:
  std::vector<std::uint64_t> underlay_keys_;
  std::unordered_map<std::uint64_t, AnimEntry> entries_;
  std::unordered_map<std::uint64_t, LiveExit> live_exits_;
  std::unordered_map<std::uint64_t, Ghost> ghosts_;
  std::unordered_map<std::uint64_t, std::uint64_t> versions_;
};

struct SizeAnimEntry {
  float from_w = 0, from_h = 0, to_w = 0, to_h = 0;
  Easing easing = nullptr;
  Instant start;
  Duration duration{};
  std::pair<float, float> value(Instant now) const;
  bool done(Instant now) const { return anim_done(start, duration, now); }
};

class SizeAnimRegistry {
 public:
  void clear() { entries_.clear(); }
  bool is_animating(std::uint64_t key, Instant now) const;
  std::unordered_map<std::uint64_t, SizeAnimEntry>& entries() { return entries_; }

 private:
  std::unordered_map<std::uint64_t, SizeAnimEntry> entries_;
};

// Animates the fixed sizes of views with `size_anim`, depth first; true while one runs.
bool reconcile_size_anim(ViewNode& root, SizeAnimRegistry& registry, Instant now);

}  // namespace glimra_compositor
