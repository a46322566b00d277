#pragma once
// The moment and place of a birth as the engine takes it.
#include <optional>
#include <string>

#include "quorin_core/constants.hpp"
#include "quorin_core/location.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_astrology::birth_data {

struct BirthData {
  std::optional<std::string> name;
  std::optional<std::string> birthplace;
  quorin_sky::Instant instant{quorin_core::J2000, 0.0};  // UTC
  quorin_core::Location location = quorin_core::Location::greenwich();  // validated on construction

  BirthData with_name(std::string new_name) const& { return BirthData(*this).with_name(std::move(new_name)); }
  BirthData with_name(std::string new_name) && {
    name = std::move(new_name);
    return std::move(*this);
  }

  friend bool operator==(const BirthData&, const BirthData&) = default;
};

}  // namespace quorin_astrology::birth_data
