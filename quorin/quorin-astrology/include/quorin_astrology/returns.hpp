#pragma once
// Returns: the next moment at which a body's tropical longitude of date reaches a target.
#include <expected>
#include <optional>

#include "quorin_astrology/error.hpp"
#include "quorin_sky/body.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::returns {

using quorin_sky::Body;

// The body's mean return period in days; 100000 for Chiron, Pholus, Eris and Sedna.
double mean_return_period_days(Body body);
// The scan step of a return search: a sixtieth of the period, at least one minute.
double search_step_seconds(Body body);

// Searches from `start` over `window_days` (default 1.5 periods) for the first passage of the
// body's tropical longitude through `target` (radians, used as given). Crossing the point opposite
// the target is no passage. Fails with `BodyUnavailable` when the window holds none and with
// `Sky` when a position fails or the window is empty.
std::expected<quorin_sky::Instant, error::AstrologyError> next_return(const quorin_sky::EphemerisSession& session,
                                                                      Body body, double target,
                                                                      const quorin_sky::Instant& start,
                                                                      std::optional<double> window_days);

}  // namespace quorin_astrology::returns
