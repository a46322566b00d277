// Fuzz entry point: any bytes as one vector tile.
#include <cstdint>
#include <span>

#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/vt.hpp"

using namespace terrak_geo_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)vt::decode_mvt_tile(bytes, 3, 2, 5);
  (void)basemap::mvt_tile_to_mapdata(bytes, 31, 0xFFFFFFFFu, 0);
  return 0;
}
