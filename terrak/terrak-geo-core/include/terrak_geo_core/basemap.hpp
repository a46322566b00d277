#pragma once
// The built-in world map, and base maps served from a tile archive of vector tiles.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "terrak_geo_core/pmtiles.hpp"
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
// The built-in world map's GeoJSON text, as embedded.
std::string_view world_geojson();

inline constexpr std::size_t kMaxViewportTiles = 48;
inline constexpr std::size_t kMaxCachedTiles = 256;

struct TileKey {
  std::uint32_t z = 0, x = 0, y = 0;
  friend bool operator==(const TileKey&, const TileKey&) = default;
};
struct TileKeyHash {
  std::size_t operator()(const TileKey& k) const noexcept;
};

struct CacheEntry {
  MapData data;  // an absent tile is cached as an empty map
  std::uint64_t last_used = 0;
};
using TileCache = std::unordered_map<TileKey, CacheEntry, TileKeyHash>;

// Vector tiles of an archive at the zoom that suits a view, from a cache of decoded tiles.
// One thread at a time: `viewport` changes the cache.
struct Basemap {
  pmtiles::PmTiles archive;
  TileCache cache;
  BBox extent{};
  std::uint64_t clock = 0;

  static std::expected<Basemap, std::string> open(pmtiles::Bytes bytes);
  // The visible tiles' content (at most 48 tiles), with `bounds` = the archive's extent.
  MapData viewport(const MapView& view);
};

// Removes the least recently used entries until at most `max` remain.
void evict_lru(TileCache& cache, std::size_t max);
// One uncompressed vector tile as a map; each feature's record is named after its layer.
MapData mvt_tile_to_mapdata(std::span<const std::uint8_t> bytes, std::uint32_t z, std::uint32_t x, std::uint32_t y);
// The header's bounds when plausible, else the union of the overview tiles' boxes.
BBox pmtiles_extent(const pmtiles::PmTiles& archive);
// Every tile of the archive's overview zoom in one map.
std::expected<Loaded, LoadError> load_pmtiles_overview(pmtiles::Bytes bytes);

}  // namespace terrak_geo_core::basemap
