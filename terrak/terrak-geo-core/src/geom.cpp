/*
 * Builds MapData from JSON values. It reads coordinates, turns a property object into text and
 * numeric fields, and appends points, lines and polygons under a feature index. Each stored
 * position is charged to a budget owned by the caller. The same file holds the screen-space
 * distance and containment tests used for hit testing.
 */
#include "terrak_geo_core/geom.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace terrak_geo_core::geom {

namespace json = base::json;

namespace {

// Caps on labels per map and on kept properties per feature.
constexpr std::size_t kMaxLabels = 200;
constexpr std::size_t kMaxProps = 80;

// The number as the JSON reader writes it: integers in plain decimal, other values shortest.
std::string number_text(const json::Number& n) {
  switch (n.type) {
    case json::Number::Type::PosInt: return std::to_string(n.u);
    case json::Number::Type::NegInt: return std::to_string(n.i);
    case json::Number::Type::Float: break;
  }
  return json::number_text(n.f);
}

}  // namespace

// The name is stored both as a "name" property and as the feature's name, so a pass over
// properties sees it too.
std::uint64_t make_feature(MapData& map, std::optional<std::string> name) {
  FeatureProps f;
  if (name) {
    f.props.emplace_back("name", *name);
    f.name = std::move(name);
  }
  map.features.push_back(std::move(f));
  return map.features.size() - 1;
}

void push_points(MapData& map, std::vector<Position> positions, std::uint64_t& budget, std::uint64_t owner) {
  // Keeps only as many positions as the budget allows and drops the rest; the budget may reach
  // zero.
  const std::uint64_t n = std::min<std::uint64_t>(positions.size(), budget);
  for (std::uint64_t i = 0; i < n; ++i) {
    map.points.push_back(positions[i]);
    map.point_feature.push_back(owner);
  }
  budget -= n;
}

void push_line(MapData& map, Line line, std::uint64_t& budget, std::uint64_t owner) {
  // A line needs two positions. It is cut to the budget and dropped if fewer than two remain; a
  // five-position line with budget 1 is dropped and the budget stays 1.
  if (line.size() < 2) return;
  if (line.size() >= budget) line.resize(budget);
  if (line.size() < 2) return;
  budget -= line.size();
  map.lines.push_back(std::move(line));
  map.line_feature.push_back(owner);
}

void push_polygon(MapData& map, Polygon rings, std::uint64_t& budget, std::uint64_t owner) {
  Polygon kept;
  for (Ring& r : rings) {
    if (budget == 0) break;
    // Each ring is cut to what remains of the budget. Rings under three positions are skipped
    // without charging it, and the polygon is stored only if some ring is kept.
    if (r.size() > budget) r.resize(budget);
    if (r.size() < 3) continue;
    budget -= r.size();
    kept.push_back(std::move(r));
  }
  if (kept.empty()) return;
  map.polygons.push_back(std::move(kept));
  map.polygon_feature.push_back(owner);
}

void label_at(MapData& map, const std::optional<std::string>& name, const std::optional<Position>& position) {
  if (!name || !position || map.labels.size() >= kMaxLabels) return;
  map.labels.push_back(Label{*name, *position});
}

std::optional<Position> centroid(const Ring& ring) {
  if (ring.empty()) return std::nullopt;
  std::size_t n = ring.size();
  // A closing position equal to the first is left out so it is not counted twice. For
  // (0,0),(2,0),(2,2),(0,2),(0,0), n is 4 and the result is (1,1). This is the vertex average, not
  // the area centroid.
  if (n >= 2 && ring.front()[0] == ring.back()[0] && ring.front()[1] == ring.back()[1]) --n;
  double sx = 0, sy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sx += ring[i][0];
    sy += ring[i][1];
  }
  return Position{sx / double(n), sy / double(n)};
}

std::optional<Position> coord(const json::Value& value) {
  if (!value.is_array()) return std::nullopt;
  const auto& a = value.as_array();
  // Elements past the second, such as an altitude, are ignored. A non-finite value rejects the
  // position.
  if (a.size() < 2 || !a[0].is_number() || !a[1].is_number()) return std::nullopt;
  const double lon = a[0].as_number().as_f64();
  const double lat = a[1].as_number().as_f64();
  if (!std::isfinite(lon) || !std::isfinite(lat)) return std::nullopt;
  return Position{lon, lat};
}

std::vector<Position> coord_list(const json::Value& value) {
  std::vector<Position> out;
  if (!value.is_array()) return out;
  out.reserve(value.as_array().size());
  for (const auto& e : value.as_array())
    if (auto p = coord(e)) out.push_back(*p);
  return out;
}

std::vector<std::vector<Position>> coord_rings(const json::Value& value) {
  std::vector<std::vector<Position>> out;
  if (!value.is_array()) return out;
  out.reserve(value.as_array().size());
  // An element that is not an array becomes an empty list, so the count and order of rings match
  // the input.
  for (const auto& e : value.as_array()) out.push_back(coord_list(e));
  return out;
}

FeatureProps feature_props(const json::Value* properties) {
  FeatureProps out;
  if (!properties || !properties->is_object()) return out;
  // Members in ascending byte order of their keys; of a repeated key only the last counts.
  std::vector<const json::Member*> members;
  for (const auto& m : properties->as_object()) members.push_back(&m);
  // The sort is stable, so members with equal keys stay in document order and the last of a run is
  // the one read last.
  std::stable_sort(members.begin(), members.end(),
                   [](const json::Member* a, const json::Member* b) { return a->key < b->key; });
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Skips every member whose key the next member repeats.
    if (i + 1 < members.size() && members[i + 1]->key == members[i]->key) continue;
    // Only members that produce a property count toward kMaxProps; null, array and object values
    // are skipped.
    if (out.props.size() >= kMaxProps) break;
    const json::Member& m = *members[i];
    switch (m.value.kind()) {
      case json::Kind::String: out.props.emplace_back(m.key, m.value.as_string()); break;
      case json::Kind::Bool: out.props.emplace_back(m.key, m.value.as_bool() ? "true" : "false"); break;
      case json::Kind::Number:
        out.numbers.emplace_back(m.key, m.value.as_number().as_f64());
        // Numbers are kept twice: as doubles for numeric use, and as text for display.
        out.props.emplace_back(m.key, number_text(m.value.as_number()));
        break;
      default: break;
    }
  }
  return out;
}

double dist_point_seg(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double len2 = dx * dx + dy * dy;
  // A segment shorter than 1e-6 is treated as the point a.
  if (len2 <= 1e-12) return std::hypot(p[0] - a[0], p[1] - a[1]);
  // t locates the projection of p onto the segment, clamped so the nearest point stays between a
  // and b.
  const double t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2, 0.0, 1.0);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

bool point_in_ring_screen(double x, double y, const Ring& ring,
                          const std::function<ScreenPoint(const Position&)>& projection) {
  if (ring.size() < 3) return false;
  std::vector<ScreenPoint> pts;
  pts.reserve(ring.size());
  for (const auto& p : ring) pts.push_back(projection(p));
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const auto [xi, yi] = pts[i];
    const auto [xj, yj] = pts[j];
    // An even-odd crossing test on the projected vertices. j starts at the last vertex, so the
    // closing edge is tested whether or not the ring repeats its first position. The strict y test
    // skips horizontal edges, so yj - yi is never zero in the division.
    if ((y < yj) != (y < yi) && x < (y - yi) * (xj - xi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

}  // namespace terrak_geo_core::geom
