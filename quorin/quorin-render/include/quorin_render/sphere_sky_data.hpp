#pragma once
// Sky tables shared by the celestial sphere and the sky views: the constellation stick figures
// (J2000 positions of their stars, built into the program) and the galactic equator.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace quorin_render::sky_data {

// Right ascension (-180..180, so 0h is 0 and 12h is ±180) and declination, degrees.
struct SkyVertex {
  float ra;
  float dec;
};

// A figure: its name and its open polylines (a closed outline repeats its first vertex).
struct ConstellationFigure {
  std::string_view name;
  std::span<const std::span<const SkyVertex>> polylines;
};

// The 89 figures in alphabetical order.
std::span<const ConstellationFigure> constellations();

struct GalacticPoint {
  float ra;      // degrees, [0, 360)
  float dec;     // degrees
  float weight;  // 1 towards the galactic centre, 0 opposite it
};

// n points evenly spaced along the galactic equator, starting where it crosses the celestial
// equator at right ascension 102.86°.
std::vector<GalacticPoint> galactic_equator(std::size_t n);

}  // namespace quorin_render::sky_data
