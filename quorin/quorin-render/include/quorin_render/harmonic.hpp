#pragma once
// Harmonic charts: every natal body longitude multiplied by n and reduced modulo 360°, with aspects
// read between the multiplied positions from a fixed table of their own; and the harmonic spectrum,
// how strongly the natal positions cluster in each harmonic.
#include <cstdint>
#include <string>
#include <vector>

#include "quorin_render/model.hpp"

namespace quorin_render::harmonic {

struct HarmonicPoint {
  std::string key;  // body key
  float lon = 0.0f;
};

// Turns the model into its n-th harmonic in place; nothing happens for n 0 or 1.
void apply_harmonic(RenderModel& model, std::uint32_t n);

// One strength per harmonic 1 to `max` (empty for 0).
std::vector<float> harmonic_spectrum(const std::vector<float>& longitudes, std::uint32_t max);

// Aspect lines between every pair of points, ordered by deviation (stable).
std::vector<LineSeg> harmonic_aspect_lines(const std::vector<HarmonicPoint>& points);

}  // namespace quorin_render::harmonic
