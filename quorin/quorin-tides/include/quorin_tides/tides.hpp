#pragma once
// The equilibrium tide: the static bulge the Moon and the Sun raise at the observer, with no
// response of any real basin. Positions come from the quick geometric sky path.
#include "quorin_core/location.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_tides {

inline constexpr double AU_M = 149597870700.0;
inline constexpr double EARTH_RADIUS_M = 6378137.0;
inline constexpr double STANDARD_GRAVITY = 9.80665;  // m/s²
inline constexpr double GM_MOON = 4.9028000661e12;   // m³/s²
inline constexpr double GM_SUN = 1.32712440018e20;   // m³/s²

struct TideReading {
  double total_m = 0.0;
  double moon_m = 0.0;
  double moon_zenith_deg = 0.0;  // 90° − altitude
  quorin_skywatch::SkyPosition moon;
  double sun_m = 0.0;
  double sun_zenith_deg = 0.0;
  quorin_skywatch::SkyPosition sun;

  friend bool operator==(const TideReading&, const TideReading&) = default;
};

// No error result; non-finite input gives NaN.
TideReading tide_reading(const quorin_time::JulianDate& date, const quorin_core::Location& location);

// Height of the bulge (metres) raised by a body of the given GM at the given distance and
// zenith distance: (R/r)²·(GM/r)·(3cos²z − 1)/2 / g. Positive towards zenith and nadir.
double equilibrium_height_m(double gm, double distance_au, double zenith_deg);

}  // namespace quorin_tides
