#pragma once
// The composite chart of two charts: every pair of like bodies, and the angles, at their nearer
// angular midpoint, with whole-sign houses from the composite ascendant.
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "quorin_astrology/birth_data.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/error.hpp"

namespace quorin_astrology::composite {

using quorin_sky::Body;

struct CompositePlacement {
  Body body = Body::Sun;  // the first chart's body
  chart::Angle position;
  std::uint8_t sign = 0;   // 0..11, as position.sign
  std::uint8_t house = 1;  // 1..12, whole-sign from the composite ascendant's sign
  friend bool operator==(const CompositePlacement&, const CompositePlacement&) = default;
};

struct CompositeChart {
  std::vector<CompositePlacement> placements;  // in the first chart's order
  birth_data::BirthData first;
  birth_data::BirthData second;
  chart::Angle ascendant;
  chart::Angle midheaven;
  chart::Angle descendant;
  chart::Angle imum_coeli;

  // The first placement of the body.
  std::optional<CompositePlacement> placement(Body body) const;

  friend bool operator==(const CompositeChart&, const CompositeChart&) = default;
};

// atan2(sin a + sin b, cos a + cos b) reduced into [0, 2π): the midpoint on the shorter arc.
double angular_midpoint_rad(double a, double b);

// Fails with `BodyUnavailable` when the two charts do not hold the same bodies in the same order.
std::expected<CompositeChart, error::AstrologyError> composite(const chart::NatalChart& first,
                                                               const chart::NatalChart& second);

}  // namespace quorin_astrology::composite
