/*
 * Finds a shortest route between two positions over the polylines of a MapData. route rebuilds its
 * graph on every call. intern_node merges vertices with equal node_key values into one node index,
 * shared by keys, nodes and the adjacency list. Each consecutive pair of line vertices becomes a
 * two-way edge weighted in haversine metres. Both endpoints snap to their nearest node, then an A*
 * search guided by great-circle distance to the goal fills dist and prev, and the route is read
 * back through prev.
 */
#include "terrak_geo_core/ruteo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>

#include "base/numeric.hpp"

namespace terrak_geo_core::ruteo {

namespace {
// Twice the mean earth radius, so haversine can multiply asin directly instead of computing
// 2·R·asin.
constexpr double kEarthDiameterM = 12742000.0;
constexpr double kDeg = std::numbers::pi / 180.0;
}  // namespace

// Lon is spread by a multiply and lat is folded in with shifts of h, so keys that differ only in
// lat still land apart.
std::size_t NodeKeyHash::operator()(const NodeKey& k) const noexcept {
  std::uint64_t h = static_cast<std::uint64_t>(k.lon) * 0x9E3779B97F4A7C15ULL;
  h ^= static_cast<std::uint64_t>(k.lat) + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

// Rounds to micro-degrees so nearly equal vertices share a key: longitudes 13.4049996 and
// 13.4050004 both become 13405000.
NodeKey node_key(const Position& p) {
  return {base::saturating_cast<std::int64_t>(std::round(p[0] * 1000000.0)),
          base::saturating_cast<std::int64_t>(std::round(p[1] * 1000000.0))};
}

double haversine(const Position& a, const Position& b) {
  const double p1 = a[1] * kDeg, p2 = b[1] * kDeg;
  const double dp = (b[1] - a[1]) * kDeg, dl = (b[0] - a[0]) * kDeg;
  const double s1 = std::sin(dp / 2), s2 = std::sin(dl / 2);
  const double h = s1 * s1 + std::cos(p1) * std::cos(p2) * s2 * s2;
  // fmin stops rounding error from pushing the sine above 1, where asin would return NaN.
  return kEarthDiameterM * std::asin(std::fmin(1.0, std::sqrt(h)));
}

std::uint64_t intern_node(const Position& p, KeyMap& keys, std::vector<Position>& nodes, Adjacency& adjacency) {
  // The candidate index is nodes.size(), so a new key gets the next slot, and nodes and adjacency
  // grow only on insert; keys, nodes and adjacency stay index-aligned.
  auto [it, inserted] = keys.try_emplace(node_key(p), nodes.size());
  if (inserted) {
    nodes.push_back(p);
    adjacency.emplace_back();
  }
  return it->second;
}

std::optional<std::uint64_t> nearest_node(const std::vector<Position>& nodes, const Position& p) {
  if (nodes.empty()) return std::nullopt;
  std::uint64_t best = 0;
  double best_d = haversine(nodes[0], p);
  for (std::uint64_t i = 1; i < nodes.size(); ++i) {
    const double d = haversine(nodes[i], p);
    // Strict comparison keeps the lowest index among equal distances.
    if (base::total_less(d, best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

std::optional<Route> route(const MapData& map, const Position& from, const Position& to) {
  if (map.lines.empty()) return std::nullopt;
  KeyMap keys;
  std::vector<Position> nodes;
  Adjacency adj;
  for (const Line& line : map.lines) {
    if (line.size() < 2) continue;
    for (std::size_t i = 1; i < line.size(); ++i) {
      const std::uint64_t a = intern_node(line[i - 1], keys, nodes, adj);
      const std::uint64_t b = intern_node(line[i], keys, nodes, adj);
      // Two consecutive vertices can round to the same key; skipping them avoids self-loops.
      if (a == b) continue;
      const double w = haversine(line[i - 1], line[i]);
      adj[a].emplace_back(b, w);
      adj[b].emplace_back(a, w);
    }
  }
  const auto start = nearest_node(nodes, from);
  const auto goal = nearest_node(nodes, to);
  if (!start || !goal) return std::nullopt;

  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
  std::vector<double> dist(nodes.size(), inf);
  std::vector<std::uint64_t> prev(nodes.size(), none);
  // Great-circle distance from a node to the goal, the same measure the edge weights use.
  auto h = [&](std::uint64_t n) { return haversine(nodes[n], nodes[*goal]); };
  using Item = std::pair<double, std::uint64_t>;
  // Smallest key first; NaN keys rank last, so the order stays a strict weak ordering.
  auto later = [](const Item& a, const Item& b) { return base::total_less(b.first, a.first); };
  std::priority_queue<Item, std::vector<Item>, decltype(later)> open(later);
  dist[*start] = 0;
  open.emplace(h(*start), *start);
  while (!open.empty()) {
    const std::uint64_t n = open.top().second;
    open.pop();
    if (n == *goal) break;
    for (const auto& [m, w] : adj[n]) {
      const double d = dist[n] + w;
      if (d < dist[m]) {
        dist[m] = d;
        prev[m] = n;
        open.emplace(d + h(m), m);
      }
    }
  }
  // Infinity means no chain of edges reached the goal, as when start and goal lie on disconnected
  // lines.
  if (std::isinf(dist[*goal])) return std::nullopt;
  Route r;
  r.length_m = dist[*goal];
  // The walk from goal back to start is capped at nodes.size() + 1 steps and ends at start or at a
  // node without a predecessor; when start equals goal it yields one position with length 0.
  for (std::uint64_t n = *goal, steps = 0; steps <= nodes.size(); ++steps) {
    r.positions.push_back(nodes[n]);
    if (n == *start || prev[n] == none) break;
    n = prev[n];
  }
  // prev leads from goal to start, so the positions are reversed into travel order.
  std::reverse(r.positions.begin(), r.positions.end());
  return r;
}

}  // namespace terrak_geo_core::ruteo
