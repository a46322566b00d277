#pragma once
// Transits: the aspects that bodies of a given moment make to natal points, and the next moment
// at which a body forms an exact aspect to a longitude.
#include <expected>
#include <optional>
#include <vector>

#include "quorin_astrology/aspect.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/error.hpp"
#include "quorin_astrology/primary_direction.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::transits {

using aspect::AspectKind;
using primary_direction::Significator;
using quorin_sky::Body;

struct TransitAspect {
  quorin_sky::Instant instant{quorin_core::J2000, 0.0};  // the moment asked about
  double delta = 0.0;  // degrees: separation minus the exact angle, negative inside exact
  double orb = 0.0;    // degrees allowed for this pair and aspect
  Significator target = Significator::Ascendant;
  Body body = Body::Sun;  // the transiting body
  AspectKind aspect = AspectKind::Conjunction;
  bool applying = false;
  friend bool operator==(const TransitAspect&, const TransitAspect&) = default;
};

// The chart's bodies in placement order, each once, then the four angles.
std::vector<Significator> default_natal_targets(const chart::NatalChart& chart);

// The transits in orb at the instant, sorted by |delta| (stable). Natal points are taken in the
// tropical frame of the session (the chart's ayanamsha added back), so a sidereal chart compares
// like with like. A transiting body that cannot be computed fails the whole call; a target body
// missing from the chart gives no rows.
std::expected<std::vector<TransitAspect>, error::AstrologyError> find_current_transits(
    const chart::NatalChart& chart, const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant,
    const std::vector<Body>& transiting, const std::vector<Significator>& targets, const aspect::OrbTable& orbs,
    const std::vector<AspectKind>& aspects);

// The first moment within `days` of `start` at which the body's tropical longitude stands at the
// aspect's angle on either side of `natal_longitude` (radians). Jumps of the distance function
// (the body opposite the point, or the switch between the two aspect points) are no transit.
std::expected<std::optional<quorin_sky::Instant>, error::AstrologyError> find_next_exact_transit(
    const quorin_sky::EphemerisSession& session, Body body, double natal_longitude, AspectKind aspect,
    const quorin_sky::Instant& start, double days);

}  // namespace quorin_astrology::transits
