#pragma once
// The simplified continent outlines both globes draw and shade land by: whole degrees, east
// positive, one closed ring each (Africa, South America, North America, Eurasia, Australia,
// Antarctica).
#include <span>

namespace quorin_render::continents {

struct LatLon {
  float lat, lon;
};

std::span<const std::span<const LatLon>> outlines();

}  // namespace quorin_render::continents
