#pragma once
// Progressed charts: the natal chart recomputed for a later moment of the ephemeris, one day of
// ephemeris standing for a year (secondary), a lunation (tertiary) or a sidereal month (minor)
// of life.
#include <cstdint>
#include <expected>

#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/error.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::progression {

enum class ProgressionKind : std::uint8_t {
  Secondary,
  Tertiary,
  Minor,
};

// The days of life that one day of ephemeris stands for: 365.24219, 29.53058885 or 27.321661.
double divisor_days(ProgressionKind kind);

struct ProgressedChart {
  chart::NatalChart natal;       // the chart that was progressed
  chart::NatalChart progressed;  // computed for the progressed moment at the birth place
  double years = 0.0;
  quorin_sky::Instant instant{quorin_core::J2000, 0.0};  // the progressed moment
  bool natal_houses = false;  // the progressed bodies stand in the natal houses
  ProgressionKind kind = ProgressionKind::Secondary;
  friend bool operator==(const ProgressedChart&, const ProgressedChart&) = default;
};

// Moves the birth instant by 365.24219 × years / divisor days (negative ages go backwards) and
// computes the chart there with the natal settings. With `natal_houses` the houses, angles,
// obliquity and RAMC are the natal ones and every body's house is found among the natal cusps.
std::expected<ProgressedChart, error::AstrologyError> progress(const chart::NatalChart& natal,
                                                               const quorin_sky::EphemerisSession& session,
                                                               double years, ProgressionKind kind, bool natal_houses);

std::expected<ProgressedChart, error::AstrologyError> secondary_progression(const chart::NatalChart& natal,
                                                                            const quorin_sky::EphemerisSession& session,
                                                                            double years);
std::expected<ProgressedChart, error::AstrologyError> tertiary_progression(const chart::NatalChart& natal,
                                                                           const quorin_sky::EphemerisSession& session,
                                                                           double years);
std::expected<ProgressedChart, error::AstrologyError> minor_progression(const chart::NatalChart& natal,
                                                                        const quorin_sky::EphemerisSession& session,
                                                                        double years);

}  // namespace quorin_astrology::progression
