// Fuzz entry point: any bytes as GeoJSON, then the whole map through the viewer's operations.
#include <cstdint>
#include <string_view>

#include "terrak_geo_core/busqueda.hpp"
#include "terrak_geo_core/camara.hpp"
#include "terrak_geo_core/parsers.hpp"
#include "terrak_geo_core/ruteo.hpp"

using namespace terrak_geo_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The 5000-vertex budget bounds how much geometry any input can produce.
  auto r = parsers::parse_into(text, 5000);
  // Input that fails to parse ends the run here.
  if (!r) return 0;
  MapData& m = r->map;
  (void)m.bbox();
  (void)parsers::numeric_fields(m);
  MapView view;
  // The camera calls below take fractions of this recorded 300×200 rectangle.
  view.record_rect({0, 0, 300, 200});
  // At most four features are framed, whatever the map holds.
  for (std::uint64_t f = 0; f < m.features.size() && f < 4; ++f) camara::focus_on(m, view, f);
  (void)camara::hit_test(m, view, 0.5, 0.5);
  (void)camara::unproject(m, view, 0.25, 0.75);
  (void)busqueda::search(m, "a", 5);
  // Routing is tried only on maps with fewer than 50 lines, bounding the graph it builds.
  if (m.lines.size() < 50) (void)ruteo::route(m, {0, 0}, {1, 1});
  return 0;
}
