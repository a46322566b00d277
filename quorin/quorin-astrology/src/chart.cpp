#include "quorin_astrology/chart.hpp"

#include <array>

namespace quorin_astrology::chart {

std::string_view display_name(Body b) {
  static constexpr std::array<std::string_view, quorin_sky::BODY_COUNT> kNames{
      "Sun",       "Moon",        "Mercury",   "Venus",       "Mars",   "Jupiter",
      "Saturn",    "Uranus",      "Neptune",   "Pluto",       "Mean Node", "True Node",
      "Mean Lilith", "True Lilith", "Ceres",   "Pallas",      "Juno",   "Vesta",
      "Chiron",    "Pholus",      "Eris",      "Sedna"};
  return kNames[static_cast<std::size_t>(b)];
}

}  // namespace quorin_astrology::chart
