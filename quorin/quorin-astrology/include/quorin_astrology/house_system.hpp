#pragma once
// The eight house systems: ascendant, midheaven and twelve cusps from RAMC, latitude and
// obliquity (all radians, tropical longitudes of date), and the house that holds a longitude.
// References: R. W. Holden, "The Elements of House Division", L. N. Fowler, 1977.
#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include "quorin_astrology/error.hpp"

namespace quorin_astrology::house_system {

enum class HouseSystem : std::uint8_t {
  WholeSign,
  Equal,
  Porphyry,
  Placidus,
  Koch,
  Regiomontanus,
  Campanus,
  PolichPage,  // topocentric houses
};

inline constexpr std::array<HouseSystem, 8> ALL_HOUSE_SYSTEMS{
    HouseSystem::WholeSign, HouseSystem::Equal,         HouseSystem::Porphyry, HouseSystem::Placidus,
    HouseSystem::Koch,      HouseSystem::Regiomontanus, HouseSystem::Campanus, HouseSystem::PolichPage};

// The variant name ("PolichPage").
std::string_view to_string(HouseSystem s);

struct Houses {
  double ascendant = 0.0;  // the ascendant whatever the system
  double midheaven = 0.0;
  std::array<double, 12> cusps{};  // [0, 2π), cusp of house 1 first
  HouseSystem system = HouseSystem::Placidus;

  // Placidus, Koch and Polich-Page have no cusps inside the polar circle, Campanus none at the
  // geographic pole, Placidus none for an obliquity of zero; no other system is tried in their
  // place. Non-finite inputs and latitudes beyond ±90° are refused.
  static std::expected<Houses, error::AstrologyError> compute(HouseSystem system, double ramc, double latitude,
                                                              double obliquity);

  // 1..12: the house whose cusp is at or before the longitude; 12 when no interval holds it
  // (all cusps equal).
  std::uint8_t house_containing(double longitude) const;

  friend bool operator==(const Houses&, const Houses&) = default;
};

}  // namespace quorin_astrology::house_system
