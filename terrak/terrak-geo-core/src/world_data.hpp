#pragma once
#include <string_view>

namespace terrak_geo_core::detail {
// The built-in world map's GeoJSON text.
std::string_view world_geojson();
}  // namespace terrak_geo_core::detail
