/*
 * Lookup tables for ayanamsha values and names, plus the body lists used to build a BodySet. The
 * ayanamsha functions index fixed arrays by the enum's value, so array order follows Ayanamsha.
 * The rvalue-qualified builders append to the set and move it out, so they chain on a temporary.
 */
#include "quorin_astrology/chart_config.hpp"

namespace quorin_astrology::chart_config {

double j2000_value(Ayanamsha a) {
  static constexpr std::array<double, 8> kValues{0.416317269591447,   0.43173215090217837, 0.48540892802321894,
                                                 0.39107454969669864, 0.3500025888559759,  0.41462687783444363,
                                                 0.4949022249295959,  0.3922615828093989};
  return kValues[static_cast<std::size_t>(a)];
}

std::string_view to_string(Ayanamsha a) {
  static constexpr std::array<std::string_view, 8> kNames{"Lahiri",     "FaganBradley", "DeLuce",     "Raman",
                                                          "Ushashashi", "Krishnamurti", "DjwhalKhul", "Yukteshwar"};
  return kNames[static_cast<std::size_t>(a)];
}

std::vector<Body> BodySet::classical_modern_bodies() {
  static constexpr std::array<Body, 11> kBodies{Body::Sun,     Body::Moon,    Body::Mercury, Body::Venus,
                                                Body::Mars,    Body::Jupiter, Body::Saturn,  Body::Uranus,
                                                Body::Neptune, Body::Pluto,   Body::MeanNode};
  // A fresh vector is built on each call, so callers may modify what they receive.
  return {kBodies.begin(), kBodies.end()};
}

BodySet BodySet::with_lilith() && {
  // Appends without checking for an existing entry, so chaining this twice lists Mean Lilith
  // twice.
  bodies.push_back(Body::MeanLilith);
  return std::move(*this);
}

BodySet BodySet::with_main_belt_asteroids() && {
  static constexpr std::array<Body, 4> kAsteroids{Body::Ceres, Body::Pallas, Body::Juno, Body::Vesta};
  bodies.insert(bodies.end(), kAsteroids.begin(), kAsteroids.end());
  return std::move(*this);
}

}  // namespace quorin_astrology::chart_config
