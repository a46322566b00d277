#pragma once
// What a reference-state request asks for: the axes of the answer and the corrections applied
// on the way. The reference fixtures name the same selectors.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorin_validation {

enum class Frame : std::uint8_t {
  Icrf = 0,                      // ICRF axes
  EclipticJ2000 = 1,             // ecliptic and equinox of J2000
  TrueEquatorEquinoxOfDate = 2,  // true equator and equinox of date
};

// The variant name ("Icrf", …), which is also its debug form.
std::string_view to_string(Frame frame);

struct Corrections {
  bool light_time = false;
  bool stellar_aberration = false;
  bool gravitational_deflection = false;

  // `Corrections { light_time: true, stellar_aberration: false, gravitational_deflection: true }`
  std::string debug() const;

  friend bool operator==(const Corrections&, const Corrections&) = default;
};

}  // namespace quorin_validation
