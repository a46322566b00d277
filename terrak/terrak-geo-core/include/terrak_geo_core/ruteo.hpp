#pragma once
// Shortest routes along the lines of a map: line vertices that coincide to a millionth of a
// degree are one node; A* with great-circle distances.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::ruteo {

struct NodeKey {
  std::int64_t lon = 0, lat = 0;  // millionths of a degree, rounded half away from zero
  friend bool operator==(const NodeKey&, const NodeKey&) = default;
};
struct NodeKeyHash {
  std::size_t operator()(const NodeKey& k) const noexcept;
};
using KeyMap = std::unordered_map<NodeKey, std::uint64_t, NodeKeyHash>;
using Adjacency = std::vector<std::vector<std::pair<std::uint64_t, double>>>;  // (neighbour, metres)

struct Route {
  std::vector<Position> positions;
  double length_m = 0;
};

NodeKey node_key(const Position& p);
// Great-circle distance in metres.
double haversine(const Position& a, const Position& b);
std::uint64_t intern_node(const Position& p, KeyMap& keys, std::vector<Position>& nodes, Adjacency& adjacency);
std::optional<std::uint64_t> nearest_node(const std::vector<Position>& nodes, const Position& p);
// The shortest route between the nodes nearest to `from` and `to`; absent when none joins them.
std::optional<Route> route(const MapData& map, const Position& from, const Position& to);

}  // namespace terrak_geo_core::ruteo
