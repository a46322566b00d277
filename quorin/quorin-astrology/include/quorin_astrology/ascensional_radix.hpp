#pragma once
// The ascensional radix: a birth chart redrawn with every body at its oblique ascension under its
// own pole, and twelve equal 30° houses starting 90° after the RAMC.
#include <array>
#include <cstdint>
#include <vector>

#include "quorin_astrology/chart.hpp"

namespace quorin_astrology::ascensional_radix {

using quorin_sky::Body;

struct AscensionalPosition {
  double longitude = 0.0;       // ascensional longitude, radians in [0, 2π)
  double degree_in_sign = 0.0;  // DEGREES within its 30° sector (the natal placements use radians)
  std::uint8_t house = 1;       // 1..12, counted from cusp 1
  Body body = Body::Sun;
  std::uint8_t sign = 0;  // 0..11
  friend bool operator==(const AscensionalPosition&, const AscensionalPosition&) = default;
};

struct AscensionalRadix {
  // In placement order; bodies that never rise or set at the birth latitude are left out.
  std::vector<AscensionalPosition> positions;
  double ramc = 0.0;  // the natal chart's RAMC, radians
  // Cusp k (1..12) at RAMC + 90° + 30°·(k − 1), radians in [0, 2π); cusp 1 is the ascensional
  // ascendant, whatever the chart's house system.
  std::array<double, 12> cusps{};
  friend bool operator==(const AscensionalRadix&, const AscensionalRadix&) = default;
};

AscensionalRadix ascensional_radix(const chart::NatalChart& natal);

}  // namespace quorin_astrology::ascensional_radix
