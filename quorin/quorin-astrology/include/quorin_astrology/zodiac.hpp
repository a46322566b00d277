#pragma once
// A zodiac position on its own: longitude, sign and degree within the sign (radians), with the
// same reduction and chart text as the natal chart's angles.
#include <cstdint>
#include <string>

namespace quorin_astrology::zodiac {

struct SignedLongitude {
  double longitude = 0.0;       // [0, 2π)
  double degree_in_sign = 0.0;  // radians within the sign
  std::uint8_t sign = 0;        // 0 Aries … 11 Pisces

  static SignedLongitude from_radians(double x);
  // 05°07'09.50" Tau
  std::string to_chart_format() const;

  friend bool operator==(const SignedLongitude&, const SignedLongitude&) = default;
};

}  // namespace quorin_astrology::zodiac
