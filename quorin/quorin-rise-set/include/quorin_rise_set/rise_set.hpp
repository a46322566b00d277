#pragma once
// Quick rising, transit and setting for the astronomy panels: the geometric altitude of the
// quick sky positions sampled every ten minutes, crossings refined by bisection and the transit
// by a parabola through the highest samples. Times are on the (unconverted) axis of the date
// passed in.
// References: J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapter 15.
#include <cstdint>
#include <optional>

#include "quorin_core/location.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_rise_set {

// The altitude that counts as the horizon.
class Horizon {
 public:
  enum class Tag : std::uint8_t {
    Geometric = 0,     // 0°
    Standard = 1,      // −0.833°: refraction and the Sun's semidiameter
    Refraction = 2,    // −0.567°
    Civil = 3,         // −6°
    Nautical = 4,      // −12°
    Astronomical = 5,  // −18°
    Custom = 6,        // the carried value
  };
  using enum Tag;

  constexpr Horizon(Tag tag) : tag_(tag) {}  // NOLINT: implicit, so `Horizon::Standard` reads as a value
  static constexpr Horizon custom(double altitude_deg) { return Horizon(Tag::Custom, altitude_deg); }

  constexpr Tag tag() const { return tag_; }
  // Degrees; for Custom the carried value.
  constexpr double altitude_deg() const {
    switch (tag_) {
      case Tag::Geometric: return 0.0;
      case Tag::Standard: return -0.833;
      case Tag::Refraction: return -0.567;
      case Tag::Civil: return -6.0;
      case Tag::Nautical: return -12.0;
      case Tag::Astronomical: return -18.0;
      case Tag::Custom: return custom_deg_;
    }
    return 0.0;
  }

  friend constexpr bool operator==(const Horizon&, const Horizon&) = default;

 private:
  constexpr Horizon(Tag tag, double deg) : tag_(tag), custom_deg_(deg) {}
  Tag tag_;
  double custom_deg_ = 0.0;
};

// Every date holds the whole Julian date in jd1 and 0 in jd2.
struct RiseTransitSet {
  std::optional<quorin_time::JulianDate> rise;  // first upward crossing in the window
  std::optional<quorin_time::JulianDate> set;   // first downward crossing in the window
  quorin_time::JulianDate transit;              // greatest altitude in the window
  double transit_altitude_deg = 0.0;
  bool always_below = false;  // horizon above the greatest altitude
  bool always_above = false;  // no crossing and the greatest altitude not below the horizon

  friend bool operator==(const RiseTransitSet&, const RiseTransitSet&) = default;
};

// One-day window from the date.
RiseTransitSet rise_transit_set(quorin_skywatch::SkyBody body, const quorin_time::JulianDate& date,
                                const quorin_core::Location& location, Horizon horizon);

// A window that yields no sample at all (non-finite date or window, or a window below −5 min)
// reports no rise, no set, the window's start as transit with a NaN altitude, and both flags
// false.
RiseTransitSet rise_transit_set_window(quorin_skywatch::SkyBody body, const quorin_time::JulianDate& date,
                                       double window_days, const quorin_core::Location& location, Horizon horizon);

}  // namespace quorin_rise_set
