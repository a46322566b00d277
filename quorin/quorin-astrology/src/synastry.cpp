/*
 * Lists the aspects between every placement of one chart and every placement of another. It checks
 * each requested kind whose orb for that pair is positive, and orders the results from closest to
 * exact.
 */
#include "quorin_astrology/synastry.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrology::synastry {

std::vector<SynastryAspect> find_synastry_aspects(const chart::NatalChart& first, const chart::NatalChart& second,
                                                  const aspect::OrbTable& orbs,
                                                  const std::vector<AspectKind>& aspects) {
  using quorin_core::RAD_TO_DEG;
  std::vector<SynastryAspect> out;
  for (std::size_t i = 0; i < first.placements.size(); ++i) {
    const chart::Placement& a = first.placements[i];
    for (std::size_t j = 0; j < second.placements.size(); ++j) {
      const chart::Placement& b = second.placements[j];
      for (AspectKind k : aspects) {
        const double orb = orbs.orb_for(a.body, b.body, k);
        if (orb <= 0.0) continue;
        // The separation is in degrees and wrapped into [−180, 180]; a non-finite value skips the
        // loops so they cannot hang. Example: 100° against 10° gives 90, so a square has delta 0.
        double s = a.longitude * RAD_TO_DEG - b.longitude * RAD_TO_DEG;
        if (std::isfinite(s)) {
          while (s > 180.0) s -= 360.0;
          while (s < -180.0) s += 360.0;
        }
        const double delta = std::fabs(s) - aspect::angle(k);
        if (std::fabs(delta) > orb) continue;
        out.push_back(SynastryAspect{delta, orb, a.body, b.body, k, i, j});
      }
    }
  }
  // The sort is stable, so ties keep the i, j, kind order of the loops.
  std::stable_sort(out.begin(), out.end(), [](const SynastryAspect& x, const SynastryAspect& y) {
    return base::total_less(std::fabs(x.delta), std::fabs(y.delta));
  });
  return out;
}

}  // namespace quorin_astrology::synastry
