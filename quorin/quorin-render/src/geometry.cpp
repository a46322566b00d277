/*
 * Holds the wheel's geometry helpers. Radii sets every ring as a fixed fraction of the outer
 * radius and chooses rings by layer name. spread_angles pushes crowded angles apart within a
 * bounded shift. find_clusters groups angles that are close together, across 0° as well.
 * format_coord_compact writes a longitude as degrees, minutes and a two-letter sign. mean_angle
 * averages directions on the circle. All work in degrees and reduce angles to [0, 360) before
 * comparing them.
 */
#include "quorin_render/geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "angles.hpp"
#include "base/numeric.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_render::math {

using detail::reduce360;

// With r = 300: signs 300 to 270, natal ring 210, houses 228 to 192. houses_outer and topo_inner
// share 0.76.
Radii Radii::from_outer(float r) {
  Radii x;
  x.signs_outer = r;
  x.signs_inner = 0.9f * r;
  x.topo_outer = 0.88f * r;
  x.topo_ring = 0.82f * r;
  x.houses_outer = 0.76f * r;
  x.topo_inner = 0.76f * r;
  x.houses_inner = 0.64f * r;
  x.natal_ring = 0.7f * r;
  x.pd_direct_ring = 0.665f * r;
  x.pd_converse_ring = 0.635f * r;
  x.axis = 0.49f * r;
  x.cross_ring = 0.43f * r;
  x.midpoints_ring = 0.39f * r;
  x.progression_ring = 0.33f * r;
  x.solar_arc_ring = 0.27f * r;
  x.composite_ring = 0.21f * r;
  return x;
}

float Radii::body_ring(std::string_view name) const {
  if (name == "progression") return progression_ring;
  if (name == "solar_arc") return solar_arc_ring;
  if (name == "composite") return composite_ring;
  if (name == "topocentric") return topo_ring;
  if (name == "midpoints") return midpoints_ring;
  if (name == "pd_direct") return pd_direct_ring;
  if (name == "pd_converse") return pd_converse_ring;
  return natal_ring;  // "natal", "transit", "synastry", "planetary_return" and any other name
}

// Gives the radii of an aspect line's two ends. Layered charts run from the natal ring to the
// layer's ring. Any other name, including "natal", keeps both ends on houses_inner.
std::pair<float, float> Radii::aspect_endpoints(std::string_view name) const {
  if (name == "progression") return {natal_ring, progression_ring};
  if (name == "solar_arc") return {natal_ring, solar_arc_ring};
  if (name == "composite") return {natal_ring, composite_ring};
  if (name == "transit" || name == "synastry" || name == "planetary_return") return {natal_ring, cross_ring};
  return {houses_inner, houses_inner};
}

// Spreads angles apart by relaxation and returns them with the worst remaining overlap as a
// fraction of min_sep. Fewer than two angles need nothing. When n·min_sep reaches 360 they cannot
// all fit, so the input comes back unchanged with overlap 1; 60 angles at 6° is such a case.
Spread spread_angles(const std::vector<float>& angles, float min_sep, float max_shift) {
  const std::size_t n = angles.size();
  if (n < 2) return {angles, 0.0f};
  if (static_cast<float>(n) * min_sep >= 360.0f) return {angles, 1.0f};

  std::vector<float> origin(n);
  for (std::size_t i = 0; i < n; ++i) origin[i] = reduce360(angles[i]);
  std::vector<float> cur = origin;
  std::vector<float> push(n);
  std::vector<std::size_t> order(n);
  float overlap = 0.0f;

  // Bodies by angle, equal angles by index: the order a stable sort of 0..n-1 gives. Ordering by
  // (angle, index) makes it unique, so each round can start from the last round's order, which
  // the small pushes hardly change, and an insertion sort finishes it without a heap buffer.
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto before = [&](std::size_t i, std::size_t j) {
    if (detail::total_less(cur[i], cur[j])) return true;
    return !detail::total_less(cur[j], cur[i]) && i < j;
  };
  // Each round, of at most 80: re-sort, push every pair of neighbours closer than min_sep, move
  // 60% of each push, and clamp the total shift from the origin to max_shift.
  for (int iteration = 0; iteration < 80; ++iteration) {
    for (std::size_t k = 1; k < n; ++k) {
      const std::size_t idx = order[k];
      std::size_t at = k;
      for (; at > 0 && before(idx, order[at - 1]); --at) order[at] = order[at - 1];
      order[at] = idx;
    }
    std::fill(push.begin(), push.end(), 0.0f);
    overlap = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t a = order[k];
      // The last angle pairs with the first, so a gap across 0° counts: 359 and 1 give reduce360(1
      // − 359) = 2.
      const std::size_t b = order[k + 1 == n ? 0 : k + 1];
      const float gap = reduce360(cur[b] - cur[a]);
      if (gap < min_sep) {
        // min_sep 6 and gap 2 give half = 2: a gets −2 and b gets +2, overlap is 4/6 ≈ 0.67, and
        // after the 0.6 factor each moves 1.2.
        const float half = (min_sep - gap) / 2.0f;
        push[a] -= half;
        push[b] += half;
        overlap = std::fmax(overlap, (min_sep - gap) / min_sep);
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      const float moved = reduce360(cur[i] + 0.6f * push[i]);
      // The shift is wrapped to (−180, 180], so crossing 0° counts as a small move: origin 359
      // moved to 1 gives −358, which becomes +2.
      float diff = moved - origin[i];
      if (diff > 180.0f)
        diff -= 360.0f;
      else if (diff < -180.0f)
        diff += 360.0f;
      diff = detail::clamp(diff, -max_shift, max_shift);
      cur[i] = reduce360(origin[i] + diff);
    }
    // The overlap tested and returned was measured before this round's move.
    if (overlap < 0.001f) break;
  }
  return {std::move(cur), overlap};
}

// Sorts indices by reduced angle and starts a new cluster wherever consecutive angles are
// threshold or more apart. Angles 358, 2, 100 with threshold 5 give [1], [2], [0]. The wrap gap is
// 360 − 358 + 2 = 4, which is below 5, so the result is [[0, 1], [2]].
std::vector<std::vector<std::size_t>> find_clusters(const std::vector<float>& angles, float threshold) {
  std::vector<std::vector<std::size_t>> clusters;
  if (angles.empty()) return clusters;

  std::vector<std::pair<std::size_t, float>> sorted;
  sorted.reserve(angles.size());
  for (std::size_t i = 0; i < angles.size(); ++i) sorted.emplace_back(i, reduce360(angles[i]));
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return detail::total_less(a.second, b.second); });

  clusters.push_back({sorted[0].first});
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    // NaN sorts last and fails every comparison, so it always starts its own cluster.
    if (sorted[k].second - sorted[k - 1].second < threshold)
      clusters.back().push_back(sorted[k].first);
    else
      clusters.push_back({sorted[k].first});
  }

  if (clusters.size() >= 2) {
    const float last = reduce360(angles[clusters.back().back()]);
    const float first = reduce360(angles[clusters.front().front()]);
    if (threshold > 360.0f - last + first) {
      // The last cluster's members go first, so the merged cluster follows the angles through 0°.
      std::vector<std::size_t> merged = std::move(clusters.back());
      clusters.pop_back();
      merged.insert(merged.end(), clusters.front().begin(), clusters.front().end());
      clusters.front() = std::move(merged);
    }
  }
  return clusters;
}

std::string format_coord_compact(float lon) {
  static constexpr std::array<std::string_view, 12> kSigns{"Ar", "Ta", "Ge", "Cn", "Le", "Vi",
                                                           "Li", "Sc", "Sg", "Cp", "Aq", "Pi"};
  // Rounds to whole minutes before taking the sign, so 29.994° gives 1800 minutes and becomes
  // 0°00' of the next sign; 359.999 rounds to 21600, which % 21600 brings back to 0. 123.5 gives
  // 7410, that is sign 4 and 210 minutes, written "3°30'Le".
  const std::int64_t total = base::saturating_cast<std::int64_t>(std::round(reduce360(lon) * 60.0f));
  std::int64_t m = total % 21600;
  if (m < 0) m += 21600;
  const auto sign = static_cast<std::size_t>(m / 1800);
  const auto in_sign = static_cast<int>(m % 1800);
  // Written by hand: this runs for every label of every redraw.
  const int deg = in_sign / 60, min = in_sign % 60;
  std::string s;
  s.reserve(10);
  // Degrees take one or two digits; minutes always take two.
  if (deg >= 10) s += static_cast<char>('0' + deg / 10);
  s += static_cast<char>('0' + deg % 10);
  s += "°";
  s += static_cast<char>('0' + min / 10);
  s += static_cast<char>('0' + min % 10);
  s += '\'';
  s += kSigns[sign];
  return s;
}

}  // namespace quorin_render::math

namespace quorin_render::draw {

// Averages unit vectors rather than the numbers, so 350° and 10° give 0°, not 180°. An empty list
// gives 0. The result is converted back to degrees and lies in [0, 360).
float mean_angle(const std::vector<const CoordItem*>& items) {
  if (items.empty()) return 0.0f;
  float sx = 0.0f, sy = 0.0f;
  for (const CoordItem* it : items) {
    const float a = it->angle * static_cast<float>(quorin_core::DEG_TO_RAD);
    sx += std::cos(a);
    sy += std::sin(a);
  }
  float deg = std::atan2(sy, sx) * 57.29578f;
  if (deg < 0.0f) deg += 360.0f;
  return deg;
}

}  // namespace quorin_render::draw
