#pragma once
// The closed list of bodies and points that an ephemeris session can place. The value of a body is
// its position in the list; the session sorts bodies into backends with bit masks over it.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorin_sky {

enum class Body : std::uint8_t {
  Sun,
  Moon,
  Mercury,
  Venus,
  Mars,
  Jupiter,
  Saturn,
  Uranus,
  Neptune,
  Pluto,
  MeanNode,
  TrueNode,
  MeanLilith,
  TrueLilith,
  Ceres,
  Pallas,
  Juno,
  Vesta,
  Chiron,
  Pholus,
  Eris,
  Sedna,
};

inline constexpr std::size_t BODY_COUNT = 22;

inline constexpr std::array<Body, BODY_COUNT> ALL_BODIES{
    Body::Sun,        Body::Moon,       Body::Mercury, Body::Venus,  Body::Mars,     Body::Jupiter,
    Body::Saturn,     Body::Uranus,     Body::Neptune, Body::Pluto,  Body::MeanNode, Body::TrueNode,
    Body::MeanLilith, Body::TrueLilith, Body::Ceres,   Body::Pallas, Body::Juno,     Body::Vesta,
    Body::Chiron,     Body::Pholus,     Body::Eris,    Body::Sedna};

// Sun, Moon and the planets (values 0 to 9).
inline constexpr std::uint32_t PLANET_MASK = 0x3FF;
// The eight asteroids and outer bodies (values 14 to 21). The four lunar points are in neither mask.
inline constexpr std::uint32_t ASTEROID_MASK = 0x3FC000;

constexpr std::uint32_t bit(Body b) { return std::uint32_t{1} << static_cast<std::uint8_t>(b); }
constexpr bool is_planet(Body b) { return (bit(b) & PLANET_MASK) != 0; }
constexpr bool is_asteroid(Body b) { return (bit(b) & ASTEROID_MASK) != 0; }

// The NAIF integer code (system barycentres for the planets); the lunar points have none.
std::optional<std::int32_t> naif_code(Body b);

// The variant name ("Sun", "MeanNode", "TrueLilith"); also the body's debug form.
std::string_view to_string(Body b);

}  // namespace quorin_sky
