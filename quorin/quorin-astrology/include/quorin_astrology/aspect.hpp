#pragma once
// Which pairs of bodies of a natal chart stand in aspect: the twelve aspect kinds, the orb table
// (one orb per kind, widened for the luminaries), and the search over all pairs of placements with
// its applying/separating rule.
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "quorin_astrology/chart.hpp"
#include "quorin_sky/body.hpp"

namespace quorin_astrology::aspect {

using quorin_sky::Body;

enum class AspectKind : std::uint8_t {
  Conjunction,
  Opposition,
  Trine,
  Square,
  Sextile,
  Quincunx,
  SemiSextile,
  SemiSquare,
  Sesquiquadrate,
  Quintile,
  Biquintile,
  Septile,
};

inline constexpr std::array<AspectKind, 12> ALL_ASPECT_KINDS{
    AspectKind::Conjunction,    AspectKind::Opposition, AspectKind::Trine,       AspectKind::Square,
    AspectKind::Sextile,        AspectKind::Quincunx,   AspectKind::SemiSextile, AspectKind::SemiSquare,
    AspectKind::Sesquiquadrate, AspectKind::Quintile,   AspectKind::Biquintile,  AspectKind::Septile};

// The exact angle in degrees.
double angle(AspectKind k);
// The render-model key ("semi_sextile").
std::string_view key(AspectKind k);
// The variant name ("SemiSextile").
std::string_view to_string(AspectKind k);
// Conjunction, opposition, trine, square and sextile.
constexpr bool is_major(AspectKind k) { return static_cast<std::uint8_t>(k) <= 4; }

// A flat copy of an orb table for use inside the pair loops.
struct OrbSnapshot {
  std::array<double, 12> orbs{};  // by kind; 0 for a kind without an entry
  std::vector<std::pair<Body, double>> body_multipliers;
  double default_multiplier = 1.0;

  // The body's factor: its first entry, else the default multiplier.
  double factor(Body b) const;
};

struct OrbTable {
  std::map<AspectKind, double> orbs;
  std::map<Body, double> body_multipliers;
  double default_multiplier = 1.0;

  // The modern western table.
  OrbTable();

  static OrbTable modern_western();
  // Every aspect orb halved; multipliers unchanged.
  static OrbTable tight();

  void set_orb(AspectKind kind, double degrees);
  void set_body_multiplier(Body body, double factor);
  // orb(kind) × the larger factor of the two bodies; a kind without an entry has orb 0.
  double orb_for(Body a, Body b, AspectKind kind) const;
  OrbSnapshot snapshot() const;

  friend bool operator==(const OrbTable&, const OrbTable&) = default;
};

// One found aspect.
struct Aspect {
  double delta = 0.0;  // separation (0..180) minus the exact angle; negative below exact
  double orb = 0.0;    // permitted orb for this pair and kind
  Body body_a = Body::Sun;  // the body whose display name sorts first
  Body body_b = Body::Sun;
  AspectKind kind = AspectKind::Conjunction;
  bool applying = false;  // the separation is moving towards exactness
  friend bool operator==(const Aspect&, const Aspect&) = default;
};

// All twelve kinds in index order.
std::vector<Aspect> find_aspects(const chart::NatalChart& chart, const OrbTable& table);
// Every pair of placements against each listed kind, sorted stably by |delta|.
std::vector<Aspect> find_aspects_filtered(const chart::NatalChart& chart, const OrbTable& table,
                                          const std::vector<AspectKind>& kinds);

}  // namespace quorin_astrology::aspect
