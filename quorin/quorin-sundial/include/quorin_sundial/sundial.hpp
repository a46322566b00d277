#pragma once
// Where a vertical gnomon's shadow falls and how long it is, and the Sun's local hour angle,
// from the quick geometric Sun (no refraction, IAU 1982 mean sidereal time).
#include <optional>

#include "quorin_core/location.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_sundial {

struct SundialReading {
  // Both present only while the Sun stands more than 1° high.
  std::optional<double> shadow_azimuth_deg;  // from north through east, [0, 360)
  std::optional<double> shadow_length;       // in heights of the gnomon: cot(altitude)
  quorin_skywatch::SkyPosition sun;
  double hour_angle_deg = 0.0;  // (−180, 180], negative before local noon

  friend bool operator==(const SundialReading&, const SundialReading&) = default;
};

// No error result; non-finite input gives NaN.
SundialReading sundial_reading(const quorin_time::JulianDate& date, const quorin_core::Location& location);

namespace detail {
// The shadow part of a reading for a given Sun: absent at or below 1° of altitude.
void cast_shadow(const quorin_skywatch::SkyPosition& sun, SundialReading& reading);
}  // namespace detail

}  // namespace quorin_sundial
