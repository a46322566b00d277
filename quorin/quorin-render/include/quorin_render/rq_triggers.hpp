#pragma once
// RQ triggers: directed points (moved direct or converse) that come within a small orb of a natal
// point or angle. Targets that both directions reach almost exactly are marked converging.
// Longitudes are f32 degrees of any value; they are reduced into [0, 360) here.
#include <optional>
#include <string>
#include <vector>

#include "quorin_render/model.hpp"

namespace quorin_render::rq {

struct DirectedPoint {
  std::string name;
  RqDirection direction = RqDirection::Direct;
  float lon = 0.0f;
};

struct TargetPoint {
  std::string name;
  float lon = 0.0f;
};

// Every (directed, target) pair within `orb`, in list order, sorted stably by separation and cut
// to the first `max_count`. A trigger within `tight_orb` is converging when its target is also
// reached within `tight_orb` by a point of the other direction.
std::vector<RqTrigger> compute_rq_triggers(const std::vector<DirectedPoint>& directed,
                                           const std::vector<TargetPoint>& targets, float orb, float tight_orb,
                                           unsigned max_count);

// Over the targets reached by both directions: the smallest sum of the closest direct and the
// closest converse separation. None when no target is reached by both.
std::optional<float> convergencia_minima(const std::vector<RqTrigger>& triggers);

}  // namespace quorin_render::rq
