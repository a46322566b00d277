/*
 * Holds the aspect kinds' angles and names, the orb table with its per-body multipliers, and the
 * search for aspects between placements of one chart. The search first takes an OrbSnapshot of the
 * table, so its inner loop reads orbs by array index instead of by map lookup. A pair's effective
 * orb is the kind's orb times the larger of the two bodies' multipliers. Results are sorted stably
 * by |delta|, with NaN deltas last.
 */
#include "quorin_astrology/aspect.hpp"

#include <algorithm>
#include <cmath>
#include "quorin_core/angle.hpp"

namespace quorin_astrology::aspect {

namespace {

using quorin_core::RAD_TO_DEG;

struct KindRow {
  double angle;
  std::string_view key;
  std::string_view name;
};

// row() indexes this array by the AspectKind value, so the row order must follow the enum's order.
constexpr std::array<KindRow, 12> kKinds{{
    {0.0, "conjunction", "Conjunction"},
    {180.0, "opposition", "Opposition"},
    {120.0, "trine", "Trine"},
    {90.0, "square", "Square"},
    {60.0, "sextile", "Sextile"},
    {150.0, "quincunx", "Quincunx"},
    {30.0, "semi_sextile", "SemiSextile"},
    {45.0, "semi_square", "SemiSquare"},
    {135.0, "sesquiquadrate", "Sesquiquadrate"},
    {72.0, "quintile", "Quintile"},
    {144.0, "biquintile", "Biquintile"},
    {360.0 / 7.0, "septile", "Septile"},
}};

const KindRow& row(AspectKind k) { return kKinds[static_cast<std::size_t>(k)]; }

}  // namespace

double angle(AspectKind k) { return row(k).angle; }
std::string_view key(AspectKind k) { return row(k).key; }
std::string_view to_string(AspectKind k) { return row(k).name; }

// Scans the copied multiplier pairs linearly. A body with no entry gets default_multiplier.
double OrbSnapshot::factor(Body b) const {
  for (const auto& [body, f] : body_multipliers)
    if (body == b) return f;
  return default_multiplier;
}

OrbTable::OrbTable() {
  orbs = {
      {AspectKind::Conjunction, 8.0}, {AspectKind::Opposition, 8.0}, {AspectKind::Trine, 7.0},
      {AspectKind::Square, 7.0},      {AspectKind::Sextile, 5.0},    {AspectKind::Quincunx, 2.5},
      {AspectKind::SemiSextile, 2.0}, {AspectKind::SemiSquare, 2.0}, {AspectKind::Sesquiquadrate, 2.0},
      {AspectKind::Quintile, 1.5},    {AspectKind::Biquintile, 1.5}, {AspectKind::Septile, 1.5},
  };
  // With the Sun or Moon in a pair, a conjunction allows 8 × 1.25 = 10°.
  body_multipliers = {{Body::Sun, 1.25}, {Body::Moon, 1.25}};
  default_multiplier = 1.0;
}

OrbTable OrbTable::modern_western() { return OrbTable(); }

OrbTable OrbTable::tight() {
  OrbTable t;
  // Only the per-kind orbs are halved and the multipliers stay, so a Sun conjunction becomes 4 ×
  // 1.25 = 5°.
  for (auto& [kind, orb] : t.orbs) orb /= 2.0;
  return t;
}

void OrbTable::set_orb(AspectKind kind, double degrees) { orbs[kind] = degrees; }

void OrbTable::set_body_multiplier(Body body, double f) { body_multipliers[body] = f; }

// A kind missing from the map gives an orb of 0 for every pair.
double OrbTable::orb_for(Body a, Body b, AspectKind kind) const {
  const auto factor = [&](Body x) {
    auto it = body_multipliers.find(x);
    return it != body_multipliers.end() ? it->second : default_multiplier;
  };
  auto it = orbs.find(kind);
  const double orb = it != orbs.end() ? it->second : 0.0;
  return orb * std::fmax(factor(a), factor(b));
}

OrbSnapshot OrbTable::snapshot() const {
  OrbSnapshot s;
  // Moves the map entries into an array slot per kind, which is the form the search loop indexes.
  for (const auto& [kind, orb] : orbs) s.orbs[static_cast<std::size_t>(kind)] = orb;
  s.body_multipliers.assign(body_multipliers.begin(), body_multipliers.end());
  s.default_multiplier = default_multiplier;
  return s;
}

std::vector<Aspect> find_aspects(const chart::NatalChart& chart, const OrbTable& table) {
  return find_aspects_filtered(chart, table, std::vector<AspectKind>(ALL_ASPECT_KINDS.begin(), ALL_ASPECT_KINDS.end()));
}

std::vector<Aspect> find_aspects_filtered(const chart::NatalChart& chart, const OrbTable& table,
                                          const std::vector<AspectKind>& kinds) {
  const OrbSnapshot snap = table.snapshot();
  const auto& ps = chart.placements;
  const std::size_t n = ps.size();
  std::vector<Aspect> out;
  // Reserves for the worst case, where every kind holds for every unordered pair.
  if (n >= 2) out.reserve(kinds.size() * n * (n - 1) / 2);

  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const chart::Placement& pi = ps[i];
      const chart::Placement& pj = ps[j];
      if (pi.body == pj.body) continue;  // a lunar node and the south node mirrored from it
      double e = (pj.longitude - pi.longitude) * RAD_TO_DEG;
      // A non-finite longitude has no separation; skipping the pair also keeps the loops finite.
      if (!std::isfinite(e)) continue;
      while (e > 180.0) e -= 360.0;
      while (e < -180.0) e += 360.0;
      // Relative speed, negated when e is negative, so that r is the rate at which |e| changes. A
      // positive r means the separation is widening.
      double r = (pj.speed - pi.speed) * RAD_TO_DEG;
      if (e < 0.0) r = -r;
      // Bodies are reported in display-name order, so a Mars–Sun pair reads the same whatever the
      // placement order.
      const bool a_first = chart::display_name(pi.body) <= chart::display_name(pj.body);
      const double factor = std::fmax(snap.factor(pi.body), snap.factor(pj.body));

      for (AspectKind kind : kinds) {
        const double orb = factor * snap.orbs[static_cast<std::size_t>(kind)];
        // A non-positive orb disables that kind for this pair.
        if (orb <= 0.0) continue;
        // Example: a separation of 95° measured against a square gives delta 5°, which is kept
        // under a 7° orb.
        const double delta = std::fabs(e) - angle(kind);
        if (std::fabs(delta) > orb) continue;
        // The aspect is applying when the separation is moving toward the exact angle: wider than
        // exact and closing, or inside exact and opening.
        const bool applying = (delta > 0.0 && r < 0.0) || (delta < 0.0 && r > 0.0);
        out.push_back(Aspect{delta, orb, a_first ? pi.body : pj.body, a_first ? pj.body : pi.body, kind, applying});
      }
    }
  }

  // NaN deltas sort after every number, and the stable sort keeps equal deltas in pair-then-kind
  // order.
  std::stable_sort(out.begin(), out.end(), [](const Aspect& a, const Aspect& b) {
    const double x = std::fabs(a.delta), y = std::fabs(b.delta);
    if (std::isnan(x)) return false;
    if (std::isnan(y)) return true;
    return x < y;
  });
  return out;
}

}  // namespace quorin_astrology::aspect
