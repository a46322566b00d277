#pragma once
// Solar-arc directions: every body and house point of the natal chart advanced by one arc, the
// distance the secondary-progressed Sun has moved (true arc) or 0.9856235° per year (Naibod).
#include <expected>

#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/error.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::solar_arc {

// Naibod's rate, radians per year.
inline constexpr double NAIBOD_RATE = 0.017202376;

struct SolarArcChart {
  chart::NatalChart natal;
  chart::NatalChart directed;  // the natal chart advanced by `arc`
  double arc = 0.0;            // radians, signed
  double years = 0.0;
  bool naibod = false;  // the arc came from the fixed yearly rate
  friend bool operator==(const SolarArcChart&, const SolarArcChart&) = default;
};

// The true arc (progressed Sun minus natal Sun, within [−π, π]) or, with `naibod`, the fixed
// rate times the years. The true arc needs the Sun in both charts.
std::expected<SolarArcChart, error::AstrologyError> solar_arc(const chart::NatalChart& natal,
                                                              const quorin_sky::EphemerisSession& session, double years,
                                                              bool naibod);
std::expected<SolarArcChart, error::AstrologyError> solar_arc_true(const chart::NatalChart& natal,
                                                                   const quorin_sky::EphemerisSession& session,
                                                                   double years);
// Arithmetic only: no ephemeris, no failure.
SolarArcChart solar_arc_naibod(const chart::NatalChart& natal, double years);

// Bodies, cusps, ascendant and midheaven advanced by `arc`; descendant and imum coeli opposite the
// new ascendant and midheaven. Houses, latitudes, speeds, settings, birth data, obliquity, RAMC
// and ayanamsha stay as they were.
chart::NatalChart direct(const chart::NatalChart& natal, double arc);

}  // namespace quorin_astrology::solar_arc
