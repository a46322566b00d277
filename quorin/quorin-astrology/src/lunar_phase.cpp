/*
 * Measures the Moon's elongation from the Sun as the difference of apparent ecliptic longitudes in
 * [0, 2π) and finds when it next reaches a quarter phase. next_lunar_phase estimates the wait from
 * the mean synodic month, then root-finds a signed angular difference in a window four days wide
 * around that estimate. next_canonical_phase works out the current quarter and searches for the
 * one that follows.
 */
#include "quorin_astrology/lunar_phase.hpp"

#include <cmath>
#include <cstdint>

#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/event_search.hpp"
#include "quorin_sky/session.hpp"

using quorin_core::RAD_TO_DEG;

namespace quorin_astrology::lunar_phase {
namespace {

using quorin_core::PI;
using quorin_core::TWO_PI;

// The mean month length is used only to estimate when to centre the root search.
constexpr double SYNODIC_MONTH_DAYS = 29.53058885;

double reduce(double x) {
  const double r = std::fmod(x, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

}  // namespace

double target_angle(LunarPhase phase) {
  switch (phase) {
    case LunarPhase::New: return 0.0;
    case LunarPhase::FirstQuarter: return PI / 2.0;
    case LunarPhase::Full: return PI;
    case LunarPhase::LastQuarter: return 3.0 * PI / 2.0;
  }
  // Reached only for values outside the four named phases.
  return 0.0;
}

std::expected<double, error::AstrologyError> phase_angle_at(const quorin_sky::EphemerisSession& session,
                                                            const quorin_sky::Instant& instant) {
  auto sun = session.body_apparent(quorin_sky::Body::Sun, instant);
  if (!sun) return std::unexpected(error::AstrologyError(std::move(sun).error()));
  auto moon = session.body_apparent(quorin_sky::Body::Moon, instant);
  if (!moon) return std::unexpected(error::AstrologyError(std::move(moon).error()));
  return reduce(moon->ecliptic.lon_rad - sun->ecliptic.lon_rad);
}

std::expected<double, error::AstrologyError> phase_angle_at_deg(const quorin_sky::EphemerisSession& session,
                                                                const quorin_sky::Instant& instant) {
  auto a = phase_angle_at(session, instant);
  if (!a) return a;
  return *a * RAD_TO_DEG;
}

std::expected<std::optional<quorin_sky::Instant>, error::AstrologyError> next_lunar_phase(
    const quorin_sky::EphemerisSession& session, LunarPhase phase, const quorin_sky::Instant& instant,
    double max_days) {
  auto f = BASE_TRY(phase_angle_at(session, instant));
  const double t = target_angle(phase);
  // Days until the target at the mean rate. For example, an elongation of 80° with a First Quarter
  // target gives 10°/360° × 29.53 ≈ 0.82 days.
  const double g = reduce(t - f) / TWO_PI * SYNODIC_MONTH_DAYS;
  // An estimated wait beyond max_days ends the search with no instant.
  if (g > max_days) return std::optional<quorin_sky::Instant>{};

  // Two days on each side absorbs the gap between the mean-rate estimate and the Moon's true
  // motion.
  const quorin_sky::Instant from(instant.jd1(), instant.jd2() + g - 2.0);
  const quorin_sky::Instant to(instant.jd1(), instant.jd2() + g + 2.0);
  auto event = [&](quorin_sky::Instant at) -> std::expected<double, quorin_sky::SkyError> {
    auto sun = BASE_TRY(session.body_apparent(quorin_sky::Body::Sun, at));
    auto moon = BASE_TRY(session.body_apparent(quorin_sky::Body::Moon, at));
    // Shifting the difference into [−π, π] makes it pass through zero with a sign change at the
    // target, instead of jumping from 2π back to 0 there.
    double d = reduce(moon.ecliptic.lon_rad - sun.ecliptic.lon_rad) - t;
    while (d > PI) d -= TWO_PI;
    while (d < -PI) d += TWO_PI;
    return d;
  };
  auto root = quorin_sky::find_root(from, to, event, quorin_sky::SearchOptions{10800.0, 30.0, 80});
  if (!root) return std::unexpected(error::AstrologyError(std::move(root).error()));
  // A search that brackets no root passes through as an empty optional.
  return *root;
}

std::expected<std::optional<std::pair<quorin_sky::Instant, LunarPhase>>, error::AstrologyError> next_canonical_phase(
    const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant, double max_days) {
  auto deg = BASE_TRY(phase_angle_at_deg(session, instant));
  // q is the quarter the elongation is in now, and the next phase is q + 1 mod 4. For example,
  // 200° gives q = 2 and the fourth phase. The cast needs LunarPhase numbered 0–3 in the order
  // New, FirstQuarter, Full, LastQuarter.
  const std::int32_t q = base::saturating_cast<std::int32_t>(std::floor(deg / 90.0));
  const auto next = static_cast<LunarPhase>(((static_cast<std::int64_t>(q) + 1) % 4 + 4) % 4);
  auto found = BASE_TRY(next_lunar_phase(session, next, instant, max_days));
  if (!found) return std::optional<std::pair<quorin_sky::Instant, LunarPhase>>{};
  return std::optional<std::pair<quorin_sky::Instant, LunarPhase>>(std::pair{*found, next});
}

}  // namespace quorin_astrology::lunar_phase
