#pragma once
// Vector tiles decoded straight into positions, and the Web Mercator tile arithmetic.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::vt {

struct TileGeom {
  struct Point {
    Position pos{};
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct Line {
    std::vector<Position> positions;  // at least 2
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Polygon {
    std::vector<Ring> rings;  // each at least 3 positions; outer rings and holes not told apart
    friend bool operator==(const Polygon&, const Polygon&) = default;
  };
  std::variant<Point, Line, Polygon> value;
  friend bool operator==(const TileGeom&, const TileGeom&) = default;
};

struct TileFeature {
  TileGeom geom;
  std::string layer;
};

// Geometry kinds of a vector-tile feature.
enum class GeomType : std::uint32_t { Unknown = 0, Point = 1, LineString = 2, Polygon = 3 };

// Never fails: what cannot be decoded ends the message it sits in and is skipped.
std::vector<TileFeature> decode_mvt_tile(std::span<const std::uint8_t> bytes, std::uint32_t z, std::uint32_t x,
                                         std::uint32_t y);

// Ends the current path of a feature: a line becomes a feature, a polygon path a ring.
void flush(std::uint32_t kind, std::vector<Position>& path, std::vector<Ring>& rings, const std::string& layer,
           std::vector<TileFeature>& out);

// The zoom level (0 to 22) at which the longitude span fills `width` pixels of 512-pixel tiles.
std::uint32_t zoom_for_span(double lon_a, double lon_b, double width);
// The tile (x, y) holding the position, clamped to the level.
std::pair<std::uint32_t, std::uint32_t> lonlat_to_tile(std::uint32_t z, double lon, double lat);
// The position of a tile-local point.
Position tile_to_lonlat(std::uint32_t z, std::uint32_t x, std::uint32_t y, double extent, double px, double py);

}  // namespace terrak_geo_core::vt
