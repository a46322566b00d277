#pragma once
// Cross aspects: the aspects that the bodies of one chart make to the bodies of another.
#include <cstddef>
#include <vector>

#include "quorin_astrology/aspect.hpp"
#include "quorin_astrology/chart.hpp"

namespace quorin_astrology::synastry {

using aspect::AspectKind;
using quorin_sky::Body;

struct SynastryAspect {
  double delta = 0.0;  // degrees: |separation| minus the exact angle, negative inside exact
  double orb = 0.0;    // degrees the orb table permits for this pair and aspect
  Body body_a = Body::Sun;  // a body of the first chart
  Body body_b = Body::Sun;  // a body of the second chart
  AspectKind aspect = AspectKind::Conjunction;
  // The placements the aspect joins, as indices into each chart's placements, so that a mirrored
  // south node is told apart from the node it mirrors.
  std::size_t index_a = 0;
  std::size_t index_b = 0;
  friend bool operator==(const SynastryAspect&, const SynastryAspect&) = default;
};

// Every placement of `first` against every placement of `second` and every listed kind, in that
// order, kept when |delta| is within the orb (a delta equal to the orb counts); then sorted
// stably by |delta|.
std::vector<SynastryAspect> find_synastry_aspects(const chart::NatalChart& first, const chart::NatalChart& second,
                                                  const aspect::OrbTable& orbs, const std::vector<AspectKind>& aspects);

}  // namespace quorin_astrology::synastry
