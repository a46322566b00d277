#pragma once
// Builders that store geometry into a MapData under a vertex budget, JSON position readers, and
// the screen-space tests of the camera.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::geom {

// Appends a feature record (named, with the single property "name", or empty) and returns its index.
std::uint64_t make_feature(MapData& map, std::optional<std::string> name);

// Each stores what the budget allows and takes the stored vertices off it.
void push_points(MapData& map, std::vector<Position> positions, std::uint64_t& budget, std::uint64_t owner);
void push_line(MapData& map, Line line, std::uint64_t& budget, std::uint64_t owner);
void push_polygon(MapData& map, Polygon rings, std::uint64_t& budget, std::uint64_t owner);

// Adds a label when both are given and the map holds fewer than 200 labels.
void label_at(MapData& map, const std::optional<std::string>& name, const std::optional<Position>& position);

// Mean of the ring's positions, a closing repeat of the first left out; absent when empty.
std::optional<Position> centroid(const Ring& ring);

std::optional<Position> coord(const base::json::Value& value);
std::vector<Position> coord_list(const base::json::Value& value);
std::vector<std::vector<Position>> coord_rings(const base::json::Value& value);

// A feature's text and number properties, keys in ascending byte order, at most 80.
FeatureProps feature_props(const base::json::Value* properties);

// Screen points are (x, y) in pixels.
using ScreenPoint = std::array<double, 2>;
double dist_point_seg(ScreenPoint p, ScreenPoint a, ScreenPoint b);
// Even-odd test of the screen point against the projected ring.
bool point_in_ring_screen(double x, double y, const Ring& ring,
                          const std::function<ScreenPoint(const Position&)>& projection);

}  // namespace terrak_geo_core::geom
