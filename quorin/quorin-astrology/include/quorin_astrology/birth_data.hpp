#pragma once
// The moment and place of a birth as the engine takes it (radians, metres).
#include <optional>
#include <string>

#include "quorin_sky/instant.hpp"

namespace quorin_astrology::birth_data {

struct BirthData {
  std::optional<std::string> name;
  std::optional<std::string> birthplace;
  quorin_sky::Instant instant{2451545.0, 0.0};  // UTC
  double latitude = 0.0;                        // geodetic, north positive
  double longitude = 0.0;                       // east positive
  double altitude = 0.0;                        // metres above sea level

  BirthData with_name(std::string new_name) const& { return BirthData(*this).with_name(std::move(new_name)); }
  BirthData with_name(std::string new_name) && {
    name = std::move(new_name);
    return std::move(*this);
  }

  friend bool operator==(const BirthData&, const BirthData&) = default;
};

}  // namespace quorin_astrology::birth_data
