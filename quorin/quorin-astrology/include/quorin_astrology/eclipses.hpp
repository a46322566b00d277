#pragma once
// Eclipses for astrology: the next solar or lunar eclipse, a run of them, and those that fall
// near natal points. They need a session with a planet kernel.
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/error.hpp"
#include "quorin_astrology/primary_direction.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/instant.hpp"
#include "quorin_validation/eclipses.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::eclipses {

using primary_direction::Significator;
using EclipseKind =
    std::variant<quorin_validation::eclipses::SolarEclipseType, quorin_validation::eclipses::LunarEclipseType>;

struct Eclipse {
  quorin_sky::Instant instant{quorin_core::J2000, 0.0};
  double longitude = 0.0;  // radians: the Sun's (solar) or the Moon's (lunar) at the instant
  EclipseKind kind = quorin_validation::eclipses::SolarEclipseType::None;
  bool lunar = false;
  friend bool operator==(const Eclipse&, const Eclipse&) = default;
};

struct NatalEclipseHit {
  double natal_longitude = 0.0;  // radians, zodiacal
  double separation = 0.0;       // degrees in [0, 180]
  Eclipse eclipse;
  Significator target = Significator::Ascendant;
  friend bool operator==(const NatalEclipseHit&, const NatalEclipseHit&) = default;
};

std::expected<std::optional<Eclipse>, error::AstrologyError> next_eclipse(const quorin_sky::EphemerisSession& session,
                                                                          const quorin_sky::Instant& instant,
                                                                          std::uint64_t max_lunations, bool lunar);
std::expected<std::optional<Eclipse>, error::AstrologyError> next_lunar_eclipse(
    const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant, std::uint64_t max_lunations);
std::expected<std::optional<Eclipse>, error::AstrologyError> next_solar_eclipse(
    const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant, std::uint64_t max_lunations);

// Up to `count` eclipses from `start`, appended to `out`; on an error the ones found stay there.
std::expected<void, error::AstrologyError> sweep_eclipses(const quorin_sky::EphemerisSession& session,
                                                          const quorin_sky::Instant& start, std::uint64_t count,
                                                          bool lunar, std::vector<Eclipse>& out);

// Solar and lunar eclipses (up to `count` of each) within `max_separation` degrees of a natal
// point, closest first. The separation is taken in the session's tropical frame (the chart's
// ayanamsha added to the natal point).
std::expected<std::vector<NatalEclipseHit>, error::AstrologyError> eclipses_on_natal(
    const chart::NatalChart& chart, const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& start,
    std::uint64_t count, double max_separation, const std::optional<std::vector<Significator>>& targets);

}  // namespace quorin_astrology::eclipses
