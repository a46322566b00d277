#pragma once
// The Moon's phase angle (Moon minus Sun in ecliptic longitude) and the search for the next
// principal phase.
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include "quorin_astrology/error.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::lunar_phase {

enum class LunarPhase : std::uint8_t {
  New,
  FirstQuarter,
  Full,
  LastQuarter,
};

// 0, π/2, π, 3π/2.
double target_angle(LunarPhase phase);

// Radians in [0, 2π).
std::expected<double, error::AstrologyError> phase_angle_at(const quorin_sky::EphemerisSession& session,
                                                            const quorin_sky::Instant& instant);
std::expected<double, error::AstrologyError> phase_angle_at_deg(const quorin_sky::EphemerisSession& session,
                                                                const quorin_sky::Instant& instant);

// The next moment of the phase, searched ±2 days around the mean-motion estimate; none when that
// estimate lies more than `max_days` ahead or the window holds no passage.
std::expected<std::optional<quorin_sky::Instant>, error::AstrologyError> next_lunar_phase(
    const quorin_sky::EphemerisSession& session, LunarPhase phase, const quorin_sky::Instant& instant, double max_days);

// The principal phase that follows the current quarter, and when it falls.
std::expected<std::optional<std::pair<quorin_sky::Instant, LunarPhase>>, error::AstrologyError> next_canonical_phase(
    const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant, double max_days);

}  // namespace quorin_astrology::lunar_phase
