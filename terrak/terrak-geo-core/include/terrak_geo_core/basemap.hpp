#pragma once
// The built-in world map.
#include <cstdint>

#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::basemap {

// The world's country outlines, parsed on first use (concurrent first callers wait for the one
// parse) and kept for the rest of the process. An unreadable built-in map gives an empty map.
const MapData& world_base();

struct WorldStats {
  std::uint64_t polygons = 0;
  std::uint64_t vertices = 0;
  std::uint64_t labels = 0;
  friend bool operator==(const WorldStats&, const WorldStats&) = default;
};
WorldStats world_base_stats();

}  // namespace terrak_geo_core::basemap
