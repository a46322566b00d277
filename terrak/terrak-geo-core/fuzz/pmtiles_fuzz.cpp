// Fuzz entry point: any bytes as a tile archive, read through tiles, the overview and a viewport.
#include <cstdint>
#include <vector>

#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/pmtiles.hpp"

using namespace terrak_geo_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pmtiles::Bytes bytes(data, data + size);
  if (auto a = pmtiles::PmTiles::from_bytes(bytes)) {
    for (std::uint32_t z = 0; z < 3; ++z) (void)a->tile(z, 0, 0);
    (void)a->tile(40, 1, 1);
  }
  (void)basemap::load_pmtiles_overview(bytes);
  if (auto b = basemap::Basemap::open(std::move(bytes))) {
    MapView view;
    view.record_rect({0, 0, 256, 256});
    (void)b->viewport(view);
    view.zoom = 64;
    (void)b->viewport(view);
  }
  return 0;
}
