// The world map's GeoJSON, assembled into the library at build time from the data folder.
#include "world_data.hpp"

#ifndef TERRAK_WORLD_MAP_PATH
#error "TERRAK_WORLD_MAP_PATH names the world map file (set by the module's CMakeLists.txt)"
#endif

// Embeds the file's bytes, 16-byte aligned, in a read-only section between two hidden labels;
// .previous then returns to the section in use before.
__asm__(
    ".section .rodata.terrak_world_geojson,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl terrak_world_geojson_begin\n"
    ".hidden terrak_world_geojson_begin\n"
    "terrak_world_geojson_begin:\n"
    ".incbin \"" TERRAK_WORLD_MAP_PATH
    "\"\n"
    ".globl terrak_world_geojson_end\n"
    ".hidden terrak_world_geojson_end\n"
    "terrak_world_geojson_end:\n"
    ".previous\n");

// extern "C" keeps these names unmangled so they match the labels the assembly defines.
extern "C" const char terrak_world_geojson_begin[];
extern "C" const char terrak_world_geojson_end[];

namespace terrak_geo_core::detail {
std::string_view world_geojson() {
  // .incbin adds no terminator, so the view spans exactly the file's bytes.
  return {terrak_world_geojson_begin, static_cast<std::size_t>(terrak_world_geojson_end - terrak_world_geojson_begin)};
}
}  // namespace terrak_geo_core::detail
