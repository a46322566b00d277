#pragma once
// The engine's chart settings: which bodies, topocentric or not, the house system and the zodiac.
#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "quorin_astrology/house_system.hpp"
#include "quorin_sky/body.hpp"

namespace quorin_astrology::chart_config {

using quorin_sky::Body;

enum class Ayanamsha : std::uint8_t {
  Lahiri,
  FaganBradley,
  DeLuce,
  Raman,
  Ushashashi,
  Krishnamurti,
  DjwhalKhul,
  Yukteshwar,
};

inline constexpr std::array<Ayanamsha, 8> ALL_AYANAMSHAS{
    Ayanamsha::Lahiri,     Ayanamsha::FaganBradley, Ayanamsha::DeLuce,     Ayanamsha::Raman,
    Ayanamsha::Ushashashi, Ayanamsha::Krishnamurti, Ayanamsha::DjwhalKhul, Ayanamsha::Yukteshwar};

// Radians at TT Julian date 2451545.0.
double j2000_value(Ayanamsha a);
// The variant name ("FaganBradley").
std::string_view to_string(Ayanamsha a);

struct Tropical {
  friend bool operator==(const Tropical&, const Tropical&) = default;
};
struct Sidereal {
  Ayanamsha ayanamsha = Ayanamsha::Lahiri;
  friend bool operator==(const Sidereal&, const Sidereal&) = default;
};
using Zodiac = std::variant<Tropical, Sidereal>;

// The bodies to place, in placement order. Duplicates are not removed: a body listed twice is
// computed twice.
struct BodySet {
  std::vector<Body> bodies = classical_modern_bodies();
  // Mirror the first lunar node of the list as a south node, placed last.
  bool include_south_node = true;

  // Sun to Pluto and the mean node, with the south node.
  static BodySet defaults() { return BodySet{}; }
  static BodySet classical_modern() { return BodySet{}; }

  // Appends the mean Lilith.
  BodySet with_lilith() const& { return BodySet(*this).with_lilith(); }
  BodySet with_lilith() &&;
  // Appends Ceres, Pallas, Juno and Vesta.
  BodySet with_main_belt_asteroids() const& { return BodySet(*this).with_main_belt_asteroids(); }
  BodySet with_main_belt_asteroids() &&;

  friend bool operator==(const BodySet&, const BodySet&) = default;

 private:
  // Sun, Moon, Mercury … Pluto, mean node.
  static std::vector<Body> classical_modern_bodies();
};

struct ChartConfig {
  BodySet bodies;
  // Pass the birth place to the session as observer, which adds horizon coordinates.
  bool topocentric = false;
  house_system::HouseSystem house_system = house_system::HouseSystem::Placidus;
  Zodiac zodiac = Tropical{};

  // The default body set, geocentric, Placidus, tropical.
  static ChartConfig defaults() { return ChartConfig{}; }

  friend bool operator==(const ChartConfig&, const ChartConfig&) = default;
};

}  // namespace quorin_astrology::chart_config
