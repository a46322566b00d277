#pragma once
// Quick eclipse readings for the astronomy panels: whether the geocentric geometry of Sun, Moon
// and Earth at one instant makes a lunar or solar eclipse and how deep, from the geometric
// positions of the built-in theories and a cone model of the Earth's shadow; and fixed-step scans
// of a span. A solar reading says whether the eclipse is seen from somewhere on Earth.
// References: J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapter 54; P. K.
//   Seidelmann (ed.), "Explanatory Supplement to the Astronomical Almanac", University Science
//   Books, 1992.
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_eclipses {

enum class LunarEclipseKind : std::uint8_t { None = 0, Penumbral = 1, Partial = 2, Total = 3 };
enum class SolarEclipseKind : std::uint8_t { None = 0, Partial = 1, Annular = 2, Total = 3 };

struct LunarReading {
  double moon_offset_km = 0.0;      // Moon's centre from the shadow axis
  double umbra_radius_km = 0.0;     // at the Moon's distance, enlarged by 2 %
  double penumbra_radius_km = 0.0;  // likewise
  double umbral_magnitude = 0.0;    // fraction of the Moon's diameter in the umbra; 0 without eclipse
  LunarEclipseKind kind = LunarEclipseKind::None;

  friend bool operator==(const LunarReading&, const LunarReading&) = default;
};

struct SolarReading {
  double elongation_deg = 0.0;
  double sun_semidiameter_deg = 0.0;
  double moon_semidiameter_deg = 0.0;
  double moon_parallax_deg = 0.0;  // horizontal parallax
  double magnitude = 0.0;          // overlap as a fraction of the Sun's diameter
  SolarEclipseKind kind = SolarEclipseKind::None;

  friend bool operator==(const SolarReading&, const SolarReading&) = default;
};

struct EclipseEvent {
  double time_jd = 0.0;        // the sample with the greatest magnitude
  double max_magnitude = 0.0;  // umbral magnitude for a lunar event
  double duration_hours = 0.0; // last minus first in-eclipse sample
  std::optional<SolarEclipseKind> solar_kind;  // solar events only
  std::optional<LunarEclipseKind> lunar_kind;  // lunar events only

  friend bool operator==(const EclipseEvent&, const EclipseEvent&) = default;
};

using quorin_core::EARTH_RADIUS_KM;
using quorin_core::MOON_RADIUS_KM;
using quorin_core::SUN_RADIUS_KM;
inline constexpr double MOON_DIAMETER_KM = 3474.8;
inline constexpr double SUN_PLUS_EARTH_KM = 702078.137;
inline constexpr double SUN_MINUS_EARTH_KM = 689321.863;
using quorin_core::AU_KM;
inline constexpr double SHADOW_ENLARGEMENT = 1.02;
using quorin_core::KM_TO_AU;

// The date's jd1 + jd2 is the theories' time argument. No error result: should a theory fail,
// the reading is NaN with kind None and the failure goes to standard error ("Sun geo",
// "Moon geo").
LunarReading lunar_reading_at(const quorin_time::JulianDate& date);
SolarReading solar_reading_at(const quorin_time::JulianDate& date);

// Events in time order. A reversed, undefined or endless span gives no event; the step is at
// least one minute.
std::vector<EclipseEvent> find_lunar_eclipses(double start_jd, double end_jd, double step_days);
std::vector<EclipseEvent> find_solar_eclipses(double start_jd, double end_jd, double step_days);

namespace detail {

// The readings from given geocentric vectors on common axes.
LunarReading lunar_reading_from(const quorin_core::Vector3& sun_au, const quorin_core::Vector3& moon_km);
SolarReading solar_reading_from(const quorin_core::Vector3& sun_au, const quorin_core::Vector3& moon_au);

// Kind from elongation, semidiameters and the Moon's parallax (degrees).
SolarEclipseKind solar_kind(double elongation, double sun_sd, double moon_sd, double moon_parallax);

inline constexpr double MIN_STEP_DAYS = 1.0 / 1440.0;

// The scan shared by both searches. `reading(t)` gives (kind, magnitude) at t; `slot` says which
// of the event's kinds to fill.
template <class Kind, class Reading>
std::vector<EclipseEvent> scan(double start_jd, double end_jd, double step_days, Reading&& reading,
                               std::optional<Kind> EclipseEvent::* slot) {
  std::vector<EclipseEvent> events;
  if (!std::isfinite(start_jd) || !std::isfinite(end_jd) || end_jd < start_jd) return events;
  const double step = std::fmax(step_days, MIN_STEP_DAYS);

  bool open = false;
  EclipseEvent event;
  Kind kind = Kind::None;
  double first = 0.0, previous = 0.0;
  double t = start_jd;
  for (;;) {
    const std::pair<Kind, double> r = reading(t);
    if (r.first != Kind::None) {
      if (!open) {
        open = true;
        event = EclipseEvent{t, r.second, 0.0, std::nullopt, std::nullopt};
        kind = r.first;
        first = t;
      } else {
        if (static_cast<std::uint8_t>(r.first) > static_cast<std::uint8_t>(kind)) kind = r.first;
        if (r.second > event.max_magnitude) {
          event.max_magnitude = r.second;
          event.time_jd = t;
        }
      }
    } else if (open) {
      event.duration_hours = (previous - first) * 24.0;
      event.*slot = kind;
      events.push_back(event);
      open = false;
    }
    previous = t;
    const double next = t + step;
    // The second test ends a scan whose dates are too large for the step to move them.
    if (next > end_jd || !(next > t)) break;
    t = next;
  }
  if (open) {
    event.duration_hours = (t - first) * 24.0;
    event.*slot = kind;
    events.push_back(event);
  }
  return events;
}

}  // namespace detail

}  // namespace quorin_eclipses
