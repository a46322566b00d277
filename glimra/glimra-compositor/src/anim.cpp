/*
 * Animates mounted nodes' transform, opacity, corner radius and background by their animation key,
 * keeps pictures of leaving or replaced content as fading "ghosts", and eases fixed style sizes of
 * view nodes. Each frame `AnimRegistry::reconcile` compares every keyed node with its stored
 * entry, retargets or restarts it, and writes the interpolated properties back into the node.
 * Pictures saved through `store_live_exit` become ghosts when their key disappears or its version
 * changes. `prepare_underlays` moves ghosts marked `under` into their node's underlay and records
 * their keys, so it must run before `replay_ghosts`, which draws the remaining ghosts on top.
 * `reconcile_size_anim` separately rewrites the width and height of view nodes.
 */
#include "glimra_compositor/anim.hpp"

#include <algorithm>
#include <unordered_set>

#include "glimra_theme/motion.hpp"

namespace glimra_compositor {

using scene2d::Affine;

namespace {

float lerp(float a, float b, float u) { return a + (b - a) * u; }
double lerp(double a, double b, double u) { return a + (b - a) * u; }
// Interpolates the six matrix entries one by one rather than decomposing into rotation and scale,
// so a rotation midway also shrinks the shape.
Affine lerp(const Affine& a, const Affine& b, double u) {
  return {lerp(a.a, b.a, u), lerp(a.b, b.b, u), lerp(a.c, b.c, u),
          lerp(a.d, b.d, u), lerp(a.e, b.e, u), lerp(a.f, b.f, u)};
}
Color lerp(const Color& a, const Color& b, float u) {
  return {lerp(a.r, b.r, u), lerp(a.g, b.g, u), lerp(a.b, b.b, u), lerp(a.a, b.a, u)};
}

// Exact comparison, so that a NaN differs from itself and keeps retargeting.
bool same(const std::optional<Affine>& a, const std::optional<Affine>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->a == b->a && a->b == b->b && a->c == b->c && a->d == b->d && a->e == b->e && a->f == b->f);
}
bool same(const std::optional<float>& a, const std::optional<float>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}
bool same(const std::optional<Color>& a, const std::optional<Color>& b) {
  return a.has_value() == b.has_value() && (!a || (a->r == b->r && a->g == b->g && a->b == b->b && a->a == b->a));
}
bool same(const AnimProps& a, const AnimProps& b) {
  return same(a.transform, b.transform) && same(a.opacity, b.opacity) && a.radius == b.radius &&
         same(a.background, b.background);
}

// A snapshot of the animatable properties as the view currently sets them.
AnimProps props_of(const MountedNode& n) { return {n.r().transform, n.opacity, n.radius, n.background}; }

void write_props(MountedNode& n, const AnimProps& p) {
  // The rare record is created only when there is a transform to write, so nodes without one stay
  // small; an existing record has its transform cleared when the value is absent.
  if (p.transform || n.rare) n.rare_mut().transform = p.transform;
  n.opacity = p.opacity;
  n.radius = p.radius;
  n.background = p.background;
}

// A layer bound far larger than any window, so the underlay layer never clips the ghost.
const scene2d::Rect kEverywhere{-1'000'000, -1'000'000, 1'000'000, 1'000'000};

}  // namespace

float ease_out_cubic(float t) { return glimra_theme::motion::ease_out_cubic(t); }

// Whole seconds and the remainder are converted apart, so a large nanosecond count keeps
// sub-second precision in a float: 2'500'000'000 ns gives 2 + 0.5. A `now` at or before `start`
// counts as zero.
float elapsed_secs(Instant start, Instant now) {
  if (now <= start) return 0.0f;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
  return static_cast<float>(ns / 1'000'000'000) + static_cast<float>(ns % 1'000'000'000) / 1e9f;
}

// A zero or negative duration is complete at once. For 300 ms with 150 ms elapsed, p is 0.5 before
// easing; p is capped at 1 once the duration has passed.
float eased_progress(Instant start, Duration d, Easing easing, Instant now) {
  if (d <= Duration::zero()) return 1.0f;
  const float secs =
      static_cast<float>(d.count() / 1'000'000'000) + static_cast<float>(d.count() % 1'000'000'000) / 1e9f;
  const float p = std::min(1.0f, elapsed_secs(start, now) / secs);
  return easing ? easing(p) : p;
}

bool anim_done(Instant start, Duration d, Instant now) { return now >= start && now - start >= d; }

Duration duration_of_ms(std::uint32_t ms) { return std::chrono::milliseconds(ms); }

// A missing transform interpolates to or from identity and a missing opacity to or from 1.
// Background blends only when both ends have one, otherwise it jumps to the target: from opacity 0
// to none at u = 0.25 gives 0.25.
AnimProps AnimEntry::value(Instant now) const {
  const float u = eased_progress(start, duration, easing, now);
  AnimProps out;
  if (from.transform && target.transform)
    out.transform = lerp(*from.transform, *target.transform, u);
  else if (from.transform)
    out.transform = lerp(*from.transform, Affine{}, u);
  else if (target.transform)
    out.transform = lerp(Affine{}, *target.transform, u);
  if (from.opacity)
    out.opacity = lerp(*from.opacity, target.opacity.value_or(1.0f), u);
  else if (target.opacity)
    out.opacity = lerp(1.0f, *target.opacity, u);
  out.radius = lerp(from.radius, target.radius, double(u));
  out.background =
      from.background && target.background ? lerp(*from.background, *target.background, u) : target.background;
  return out;
}

float Ghost::alpha(Instant now) const {
  // A held ghost stays opaque and vanishes at once when done; otherwise it fades as 1 minus eased
  // progress.
  if (hold) return done(now) ? 0.0f : 1.0f;
  return 1.0f - eased_progress(start, duration, easing, now);
}

std::optional<Affine> Ghost::xf(Instant now) const {
  if (!exit_transform) return std::nullopt;
  const double g = eased_progress(start, duration, easing, now);
  const Affine& t = *exit_transform;
  // The linear part moves from identity towards the exit transform by g, and the translation
  // compensates so the ghost's origin stays put. With scale 0.5, g = 1 and origin (100, 50), the
  // offsets are 50 and 25, and (100, 50) maps to itself.
  const double la = 1 + (t.a - 1) * g, lb = t.b * g, lc = t.c * g, ld = 1 + (t.d - 1) * g;
  // The interpolated transform applied about the ghost's origin.
  const double ox = x, oy = y;
  return Affine{la, lb, lc, ld, ox + t.e * g - (la * ox + lc * oy), oy + t.f * g - (lb * ox + ld * oy)};
}

bool AnimRegistry::reconcile(std::vector<MountedNode>& nodes, Instant now) {
  // seen: keys present this frame; kept: keys whose saved picture must not yet become a ghost;
  // cancelled: exiting keys whose ghost is dropped because the node is on screen again.
  std::unordered_set<std::uint64_t> seen, kept, cancelled;
  bool running = false;
  for (MountedNode& n : nodes) {
    if (!n.rare || !n.rare->anim) continue;
    const AnimSpec spec = *n.rare->anim;
    const Duration duration = duration_of_ms(spec.duration_ms);
    seen.insert(spec.key);
    bool transition = false;
    if (spec.exit) {
      kept.insert(spec.key);
      cancelled.insert(spec.key);
    } else if (spec.version) {
      kept.insert(spec.key);
      auto v = versions_.find(spec.key);
      // The first sighting only records the version; a later different value turns the saved
      // picture of the old content into a ghost starting now, with this spec's exit settings.
      if (v == versions_.end()) {
        versions_.emplace(spec.key, *spec.version);
      } else if (v->second != *spec.version) {
        v->second = *spec.version;
        transition = true;
        if (auto le = live_exits_.find(spec.key); le != live_exits_.end()) {
          Ghost g;
          static_cast<LiveExit&>(g) = std::move(le->second);
          g.exit_transform = spec.exit_transform;
          g.under = spec.under;
          g.hold = spec.hold;
          g.start = now;
          live_exits_.erase(le);
          ghosts_.insert_or_assign(spec.key, std::move(g));
        }
      }
    }
    const AnimProps current = props_of(n);
    auto it = entries_.find(spec.key);
    // A new key targets its current properties. Only an entering node starts from opacity 0 and
    // the optional start transform with the spec's timing; otherwise from equals target and
    // nothing visibly moves.
    if (it == entries_.end()) {
      AnimEntry e;
      e.from = current;
      if (spec.enter) {
        e.from.opacity = 0.0f;
        if (spec.from_transform) e.from.transform = spec.from_transform;
        e.duration = duration;
        e.easing = spec.easing;
      }
      e.target = current;
      e.start = now;
      it = entries_.emplace(spec.key, std::move(e)).first;
    } else if (transition) {
      AnimEntry& e = it->second;
      e.from = current;
      e.from.opacity = spec.fade_on_change ? std::optional<float>(0.0f) : current.opacity;
      if (spec.from_transform) e.from.transform = spec.from_transform;
      e.target = current;
      e.start = now;
      e.duration = duration;
      e.easing = spec.easing;
    } else if (!same(it->second.target, current)) {
      AnimEntry& e = it->second;
      e.from = e.value(now);
      e.target = current;
      e.start = now;
      e.duration = duration;
      e.easing = spec.easing;
    }
    const AnimEntry& e = it->second;
    if (e.done(now)) {
      write_props(n, e.target);
    } else {
      write_props(n, e.value(now));
      running = true;
    }
  }
  // Keys absent this frame lose their entry and version, so a node that returns is treated as new
  // and may enter again.
  std::erase_if(entries_, [&](const auto& kv) { return !seen.contains(kv.first); });
  std::erase_if(versions_, [&](const auto& kv) { return !seen.contains(kv.first); });
  // A saved picture whose key is no longer kept becomes a ghost starting now.
  for (auto it = live_exits_.begin(); it != live_exits_.end();) {
    if (kept.contains(it->first)) {
      ++it;
      continue;
    }
    Ghost g;
    static_cast<LiveExit&>(g) = std::move(it->second);
    g.start = now;
    ghosts_.insert_or_assign(it->first, std::move(g));
    it = live_exits_.erase(it);
  }
  // Ghosts of nodes that are exiting yet still present are removed, as are ghosts whose time has
  // run out.
  std::erase_if(ghosts_, [&](const auto& kv) { return cancelled.contains(kv.first) || kv.second.done(now); });
  // True while any entry interpolates or any ghost remains, so frames keep coming.
  return running || !ghosts_.empty();
}

void AnimRegistry::prepare_underlays(std::vector<MountedNode>& nodes, Instant now) {
  underlay_keys_.clear();
  if (ghosts_.empty()) return;
  for (MountedNode& n : nodes) {
    if (!n.rare || !n.rare->anim || !n.rare->anim->version) continue;
    const std::uint64_t key = n.rare->anim->key;
    auto g = ghosts_.find(key);
    if (g == ghosts_.end() || !g->second.under) continue;
    const float alpha = g->second.alpha(now);
    // The negated test also skips a NaN alpha.
    if (!(alpha > 0)) continue;
    scene2d::Scene s;
    s.push_layer({}, std::min(1.0f, alpha), Affine{}, kEverywhere);
    s.append(g->second.picture, g->second.xf(now));
    s.pop_layer();
    n.underlay = std::make_unique<scene2d::Scene>(std::move(s));
    underlay_keys_.push_back(key);
  }
}

// Each node carrying `exit` or `version` is listed with its index, the end of its subtree and its
// key, as a place whose picture may be saved.
std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> AnimRegistry::live_exit_nodes(
    const std::vector<MountedNode>& nodes) const {
  std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MountedNode& n = nodes[i];
    if (n.rare && n.rare->anim && (n.rare->anim->exit || n.rare->anim->version))
      out.emplace_back(i, n.subtree_end, n.rare->anim->key);
  }
  return out;
}

// Overwrites any picture already saved under the key; the start time is set only when the picture
// becomes a ghost.
void AnimRegistry::store_live_exit(std::uint64_t key, scene2d::Scene picture, float x, float y, const AnimSpec& spec) {
  LiveExit& le = live_exits_[key];
  le.exit_transform = spec.exit_transform;
  le.picture = std::move(picture);
  le.duration = duration_of_ms(spec.duration_ms);
  le.easing = spec.easing;
  le.x = x;
  le.y = y;
  le.under = spec.under;
  le.hold = spec.hold;
}

bool AnimRegistry::replay_ghosts(scene2d::Scene& scene, Instant now, float width, float height) const {
  for (const auto& [key, g] : ghosts_) {
    // Ghosts already drawn beneath their node by `prepare_underlays` are skipped.
    if (std::find(underlay_keys_.begin(), underlay_keys_.end(), key) != underlay_keys_.end()) continue;
    float alpha = 1.0f;
    if (g.hold) {
      if (g.done(now)) continue;
    } else {
      alpha = 1.0f - eased_progress(g.start, g.duration, g.easing, now);
      if (!(alpha > 0)) continue;
    }
    // Ghosts are clipped to the viewport size passed in.
    scene.push_layer({}, std::clamp(alpha, 0.0f, 1.0f), Affine{}, scene2d::Rect{0, 0, width, height});
    scene.append(g.picture, g.xf(now));
    scene.pop_layer();
  }
  // Reports true whenever any ghost exists, even if none was drawn this frame.
  return !ghosts_.empty();
}

std::pair<float, float> SizeAnimEntry::value(Instant now) const {
  const float u = eased_progress(start, duration, easing, now);
  return {lerp(from_w, to_w, u), lerp(from_h, to_h, u)};
}

bool SizeAnimRegistry::is_animating(std::uint64_t key, Instant now) const {
  auto it = entries_.find(key);
  return it != entries_.end() && !it->second.done(now);
}

namespace {
// Only a node whose width and height are both fixed lengths animates. The first sighting records
// the size with zero duration; a new target eases from the current size: 100 to 200 over 200 ms at
// 100 ms, linear, gives 150. The style size is rewritten in place.
bool size_rec(ViewNode& v, SizeAnimRegistry& reg, Instant now, std::unordered_set<std::uint64_t>& seen) {
  bool running = false;
  using Kind = glimra_layout::Dimension::Kind;
  auto& size = v.style.size;
  if (v.rare && v.rare->size_anim && size.width.kind == Kind::Length && size.height.kind == Kind::Length) {
    const SizeAnimSpec& spec = *v.rare->size_anim;
    const float w = size.width.value, h = size.height.value;
    seen.insert(spec.key);
    auto& entries = reg.entries();
    auto it = entries.find(spec.key);
    if (it == entries.end()) {
      it = entries.emplace(spec.key, SizeAnimEntry{w, h, w, h, spec.easing, now, Duration::zero()}).first;
    } else if (it->second.to_w != w || it->second.to_h != h) {
      const auto [fw, fh] = it->second.value(now);
      it->second = SizeAnimEntry{fw, fh, w, h, spec.easing, now, duration_of_ms(spec.duration_ms)};
    }
    const SizeAnimEntry& e = it->second;
    if (e.done(now)) {
      size.width.value = e.to_w;
      size.height.value = e.to_h;
    } else {
      const auto [cw, ch] = e.value(now);
      size.width.value = cw;
      size.height.value = ch;
      running = true;
    }
  }
  // The call comes before `||`, so every child is visited even once `running` is already true.
  for (ViewNode& c : v.children) running = size_rec(c, reg, now, seen) || running;
  return running;
}
}  // namespace

bool reconcile_size_anim(ViewNode& root, SizeAnimRegistry& registry, Instant now) {
  std::unordered_set<std::uint64_t> seen;
  const bool running = size_rec(root, registry, now, seen);
  // Every seen key is put into the map, so equal sizes mean no stale entries and the sweep can be
  // skipped.
  if (registry.entries().size() != seen.size())
    std::erase_if(registry.entries(), [&](const auto& kv) { return !seen.contains(kv.first); });
  return running;
}

}  // namespace glimra_compositor
