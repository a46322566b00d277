#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/parsers.hpp"
#include "world_data.hpp"

namespace terrak_geo_core::basemap {

namespace {
constexpr std::uint64_t kWorldBudget = 4000000;
}

const MapData& world_base() {
  // A function-local static is initialised once; concurrent first callers wait for it.
  static const MapData world = [] {
    auto r = parsers::parse_into(detail::world_geojson(), kWorldBudget);
    return r ? std::move(r->map) : MapData{};
  }();
  return world;
}

std::string_view world_geojson() { return detail::world_geojson(); }

WorldStats world_base_stats() {
  const MapData& m = world_base();
  return {m.polygons.size(), m.vertex_count(), m.labels.size()};
}

}  // namespace terrak_geo_core::basemap
