/*
 * Turns PMTiles archives of MVT tiles into MapData, either as one merged overview level or as the
 * tile set of the current view. Both paths decode tiles through mvt_tile_to_mapdata, which caps
 * each tile with its own vertex budget. Basemap::open checks the archive and fixes its extent
 * once. viewport then unprojects the view to lon/lat, picks a zoom and a tile range, and serves
 * tiles from a cache. Each cache entry carries a clock value that is bumped once per call, and
 * evict_lru drops the stalest entries. pmtiles_extent prefers the header bounds and otherwise
 * scans a small low-zoom sample.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "extent.hpp"
#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/camara.hpp"
#include "terrak_geo_core/geom.hpp"
#include "terrak_geo_core/vt.hpp"

namespace terrak_geo_core::basemap {

namespace {

// Vertex budget per decoded tile, handed to the geom push calls; the feature loop stops once it
// reaches zero.
constexpr std::uint64_t kTileBudget = 200000;
// pmtiles_extent reads at most this many tiles of the overview level.
constexpr std::uint64_t kExtentScanTiles = 64;
// A crafted minimum zoom would make the overview visit 4^z tiles; it stops after as many as
// the eighth level holds.
constexpr std::uint64_t kOverviewMaxTiles = 65536;
constexpr char kOnlyMvt[] = "pmtiles: sólo se soportan tiles MVT";
constexpr double kMercatorLimit = 85.05;

// Zoom 3 unless the archive's range excludes it: min 0 and max 14 give 3, max 2 gives 2, min 5
// gives 5.
std::uint32_t overview_zoom(const pmtiles::PmTiles& a) {
  return std::max<std::uint32_t>(a.min_zoom, std::min<std::uint32_t>(3, a.max_zoom));
}

// Tiles per row at level z, as far as tile coordinates reach.
std::uint64_t tiles_per_row(std::uint32_t z) { return std::uint64_t{1} << std::min<std::uint32_t>(z, 32); }

// A tile absent from the archive decodes as an empty map.
MapData tile_map(const pmtiles::PmTiles& archive, std::uint32_t z, std::uint32_t x, std::uint32_t y) {
  auto bytes = archive.tile(z, x, y);
  return bytes ? mvt_tile_to_mapdata(*bytes, z, x, y) : MapData{};
}

}  // namespace

std::size_t TileKeyHash::operator()(const TileKey& k) const noexcept {
  // z, x and y go to separate bit ranges, then shifts and a multiply mix the bits so neighbouring
  // tiles hash far apart.
  std::uint64_t h = (std::uint64_t{k.z} << 58) ^ (std::uint64_t{k.x} << 29) ^ k.y;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

MapData mvt_tile_to_mapdata(std::span<const std::uint8_t> bytes, std::uint32_t z, std::uint32_t x, std::uint32_t y) {
  MapData map;
  std::uint64_t budget = kTileBudget;
  for (auto& f : vt::decode_mvt_tile(bytes, z, x, y)) {
    if (budget == 0) break;
    // make_feature runs before the geometry is pushed, so every decoded feature gets an owner
    // index.
    const std::uint64_t owner = geom::make_feature(map, std::move(f.layer));
    if (auto* p = std::get_if<vt::TileGeom::Point>(&f.geom.value)) {
      geom::push_points(map, {p->pos}, budget, owner);
    } else if (auto* l = std::get_if<vt::TileGeom::Line>(&f.geom.value)) {
      geom::push_line(map, std::move(l->positions), budget, owner);
    } else if (auto* g = std::get_if<vt::TileGeom::Polygon>(&f.geom.value)) {
      geom::push_polygon(map, std::move(g->rings), budget, owner);
    }
  }
  return map;
}

BBox pmtiles_extent(const pmtiles::PmTiles& archive) {
  const auto [w, s, e, n] = archive.bounds;
  // Header bounds are kept only when they are ordered and lie within slightly widened world
  // limits; an east or north edge of exactly zero also sends the extent to the tile scan.
  if (w < e && s < n && n <= 85.5 && s >= -85.5 && e <= 180.5 && w >= -180.5 && e != 0 && n != 0) return archive.bounds;
  const std::uint32_t z = overview_zoom(archive);
  const std::uint64_t row = tiles_per_row(z);
  detail::Extent box;
  // Tiles are read with x outer and capped at 64 by the index x·row + y: at zoom 3 the whole 8×8
  // level fits, while at zoom 5 only columns 0 and 1 are read.
  for (std::uint64_t x = 0; x < row && x * row < kExtentScanTiles; ++x) {
    for (std::uint64_t y = 0; y < row && x * row + y < kExtentScanTiles; ++y) {
      auto bytes = archive.tile(z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (!bytes) continue;
      auto b = mvt_tile_to_mapdata(*bytes, z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)).bbox();
      if (!b) continue;
      box.add({(*b)[0], (*b)[1]});
      box.add({(*b)[2], (*b)[3]});
    }
  }
  // With no decoded geometry the extent falls back to the whole Mercator world.
  return box.box().value_or(BBox{-180, -kMercatorLimit, 180, kMercatorLimit});
}

// Each eviction scans the whole cache for the smallest last_used; on a tie, the entry met first in
// iteration order goes.
void evict_lru(TileCache& cache, std::size_t max) {
  while (cache.size() > max) {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    cache.erase(oldest);
  }
}

std::expected<Basemap, std::string> Basemap::open(pmtiles::Bytes bytes) {
  auto archive = pmtiles::PmTiles::from_bytes(std::move(bytes));
  if (!archive) return std::unexpected(std::move(archive.error()));
  // Only MVT archives are accepted; any other tile type returns kOnlyMvt as the error.
  if (archive->tile_type != pmtiles::kTileTypeMvt) return std::unexpected(std::string(kOnlyMvt));
  Basemap b;
  // The extent is computed before the archive is moved into the Basemap, since pmtiles_extent
  // reads it.
  b.extent = pmtiles_extent(*archive);
  b.archive = std::move(*archive);
  return b;
}

MapData Basemap::viewport(const MapView& view) {
  MapData out;
  out.bounds = extent;
  auto rect = view.rect();
  // Before a rect is recorded, or when no projection can be built, only the bounds are returned.
  if (!rect) return out;
  auto proj = camara::FitProjection::make(extent, *rect);
  if (!proj) return out;
  const double left = rect->x, right = double(rect->x) + rect->width;
  const double top = rect->y, bottom = double(rect->y) + rect->height;
  // The rect's opposite corners give the visible box; min/max cover a flipped axis, and clamping
  // keeps the box inside the world and the Mercator latitude limit.
  const Position a = proj->unproject(left, top, view.zoom, view.pan);
  const Position b = proj->unproject(right, bottom, view.zoom, view.pan);
  const double west = std::fmax(std::fmin(a[0], b[0]), -180.0);
  const double east = std::fmin(std::fmax(a[0], b[0]), 180.0);
  const double south = std::fmax(std::fmin(a[1], b[1]), -kMercatorLimit);
  const double north = std::fmin(std::fmax(a[1], b[1]), kMercatorLimit);

  // A header with the zoom range reversed is clamped between the smaller and the larger.
  const std::uint32_t lo = std::min(archive.min_zoom, archive.max_zoom);
  const std::uint32_t hi = std::max(archive.min_zoom, archive.max_zoom);
  // The zoom comes from the visible longitude span and pixel width, clamped into the archive's
  // range.
  const std::uint32_t z = std::clamp(vt::zoom_for_span(west, east, rect->width), lo, hi);
  // West-north gives the top-left tile and east-south the bottom-right, since tile y grows
  // southward.
  const auto [x1, y1] = vt::lonlat_to_tile(z, west, north);
  const auto [x2, y2] = vt::lonlat_to_tile(z, east, south);
  std::vector<TileKey> tiles;
  // Enumeration goes column by column and stops at kMaxViewportTiles.
  for (std::uint64_t x = std::min(x1, x2); x <= std::max(x1, x2) && tiles.size() < kMaxViewportTiles; ++x)
    for (std::uint64_t y = std::min(y1, y2); y <= std::max(y1, y2) && tiles.size() < kMaxViewportTiles; ++y)
      tiles.push_back({z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});

  // One stamp per call, so all tiles of this view are equally recent and tiles from older views go
  // first.
  const std::uint64_t t = ++clock;
  for (const TileKey& k : tiles) {
    auto it = cache.find(k);
    if (it != cache.end()) {
      it->second.last_used = t;
    } else {
      cache.emplace(k, CacheEntry{tile_map(archive, k.z, k.x, k.y), t});
    }
  }
  // Eviction runs only after every tile of this view is stamped, so those tiles outlast older
  // entries.
  evict_lru(cache, kMaxCachedTiles);
  for (const TileKey& k : tiles) out.append(cache.at(k).data);
  return out;
}

std::expected<Loaded, LoadError> load_pmtiles_overview(pmtiles::Bytes bytes) {
  auto archive = pmtiles::PmTiles::from_bytes(std::move(bytes));
  if (!archive) return std::unexpected(LoadError::failed(std::move(archive.error())));
  if (archive->tile_type != pmtiles::kTileTypeMvt) return std::unexpected(LoadError::failed(kOnlyMvt));
  Loaded out;
  out.map.bounds = pmtiles_extent(*archive);
  const std::uint32_t z = overview_zoom(*archive);
  const std::uint64_t row = tiles_per_row(z);
  std::uint64_t visited = 0;
  // visited counts every slot tried, present or not, so the cap also bounds lookups of missing
  // tiles.
  for (std::uint64_t x = 0; x < row && visited < kOverviewMaxTiles; ++x) {
    for (std::uint64_t y = 0; y < row && visited < kOverviewMaxTiles; ++y, ++visited) {
      auto tile = archive->tile(z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (tile)
        out.map.append(mvt_tile_to_mapdata(*tile, z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
    }
  }
  // An archive whose overview level yields no geometry is reported as empty rather than returned
  // as an empty map.
  if (!out.map.has_geometry()) return std::unexpected(LoadError::empty());
  return out;
}

}  // namespace terrak_geo_core::basemap
