/*
 * Pairs each directed point with each target whose ecliptic longitude lies within the orb,
 * producing one trigger per pair. Each trigger is marked converging when its target has tight hits
 * from both directions. The list is then sorted by separation and cut to max_count.
 * convergencia_minima condenses a trigger list into the smallest per-target sum of the closest
 * direct and converse separations.
 */
#include "quorin_render/rq_triggers.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace quorin_render::rq {

namespace {

// Into [0, 360) by the floating remainder.
float reduce(float v) {
  // fmod keeps the sign of v, so −30 gives −30, which the next line lifts to 330.
  const float r = std::fmod(v, 360.0f);
  return r < 0.0f ? r + 360.0f : r;
}

}  // namespace

std::vector<RqTrigger> compute_rq_triggers(const std::vector<DirectedPoint>& directed,
                                           const std::vector<TargetPoint>& targets, float orb, float tight_orb,
                                           unsigned max_count) {
  std::vector<RqTrigger> out;
  for (const DirectedPoint& d : directed) {
    const float g = reduce(d.lon);
    for (const TargetPoint& t : targets) {
      const float tl = reduce(t.lon);
      // The shortest arc, in [0, 180]: g 350 and tl 10 give l 340 and other 20, so separation is
      // 20.
      const float l = reduce(g - tl);
      const float other = 360.0f - l;
      const float separation = other < l ? other : l;
      // The negated test also drops NaN separations.
      if (!(separation <= orb)) continue;
      RqTrigger trig;
      trig.directed = d.name;
      trig.target = t.name;
      trig.target_lon = tl;
      trig.directed_lon = g;
      trig.separation = separation;
      trig.direction = d.direction;
      trig.converging = false;
      out.push_back(std::move(trig));
    }
  }

  // Target names holding at least one tight trigger, split by the direction of that trigger.
  std::set<std::string> tight_direct, tight_converse;
  for (const RqTrigger& t : out) {
    if (!(t.separation <= tight_orb)) continue;
    (t.direction == RqDirection::Direct ? tight_direct : tight_converse).insert(t.target);
  }
  for (RqTrigger& t : out)
    if (t.separation <= tight_orb && tight_direct.contains(t.target) && tight_converse.contains(t.target))
      t.converging = true;

  // Every kept separation is a number (a NaN never passes the orb test), so `<` is a strict order.
  std::stable_sort(out.begin(), out.end(),
                   [](const RqTrigger& a, const RqTrigger& b) { return a.separation < b.separation; });
  // max_count 0 returns an empty list; cutting after the sort keeps the closest triggers.
  if (out.size() > max_count) out.resize(max_count);
  return out;
}

std::optional<float> convergencia_minima(const std::vector<RqTrigger>& triggers) {
  struct Closest {
    std::optional<float> direct;
    std::optional<float> converse;
  };
  std::map<std::string, Closest> by_target;
  for (const RqTrigger& t : triggers) {
    Closest& c = by_target[t.target];
    std::optional<float>& slot = t.direction == RqDirection::Direct ? c.direct : c.converse;
    // fmin returns the other argument when one is NaN, so a NaN separation never replaces a number
    // already stored.
    slot = slot ? std::fmin(*slot, t.separation) : t.separation;
  }
  std::optional<float> best;
  for (const auto& [name, c] : by_target) {
    if (!c.direct || !c.converse) continue;
    const float sum = *c.direct + *c.converse;
    if (!best || sum < *best) best = sum;
  }
  return best;
}

}  // namespace quorin_render::rq
