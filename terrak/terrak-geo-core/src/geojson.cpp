/*
 * Walks a parsed GeoJSON document and stores its geometry in MapData. collect recurses through
 * collections, features and geometries. Each Feature gets a record in map.features, and its
 * geometry is filed under that record's index; a geometry met outside any Feature gets a feature
 * of its own from make_feature. A single position budget is shared by the whole walk and shrinks
 * as geometry is stored. A label is placed for each named geometry.
 */
#include <string>
#include <unordered_set>

#include "base/text.hpp"
#include "extent.hpp"
#include "terrak_geo_core/geom.hpp"
#include "terrak_geo_core/parsers.hpp"

namespace terrak_geo_core::parsers {

namespace json = base::json;

using detail::middle;

namespace {

std::optional<Position> first_ring_centroid(const Polygon& rings) {
  if (rings.empty()) return std::nullopt;
  return geom::centroid(rings.front());
}

}  // namespace

// Returns the first key, in kKeys order, whose value is a string that is not empty after trimming.
// Other keys and value types are ignored.
std::optional<std::string> feature_name(const json::Value* properties) {
  if (!properties || !properties->is_object()) return std::nullopt;
  static constexpr std::string_view kKeys[] = {"nombre", "name", "título", "titulo", "title", "label", "Name", "NAME"};
  for (std::string_view key : kKeys) {
    const json::Value* v = properties->find(key);
    if (!v || !v->is_string()) continue;
    std::string_view t = base::trim(v->as_string());
    if (!t.empty()) return std::string(t);
  }
  return std::nullopt;
}

void collect(const json::Value& value, MapData& map, std::uint64_t& budget, const std::optional<std::string>& name,
             bool in_feature, std::uint64_t owner) {
  // Once the budget is spent, nothing more is read down any branch.
  if (budget == 0) return;
  if (!value.is_object()) return;
  const json::Value* type_v = value.find("type");
  if (!type_v || !type_v->is_string()) return;
  const std::string& type = type_v->as_string();
  static const json::Value kNull;
  const json::Value* coords_p = value.find("coordinates");
  const json::Value& coords = coords_p ? *coords_p : kNull;
  // Called only after the coordinates are read, so a Point whose coordinates fail creates no
  // feature.
  auto owner_for = [&] { return in_feature ? owner : geom::make_feature(map, name); };

  if (type == "Point") {
    auto p = geom::coord(coords);
    if (!p) return;
    geom::push_points(map, {*p}, budget, owner_for());
    geom::label_at(map, name, p);
  } else if (type == "MultiPoint") {
    auto pts = geom::coord_list(coords);
    // Labels go at the first point, at a line's middle vertex, or at the vertex average of a
    // polygon's first ring.
    std::optional<Position> at = pts.empty() ? std::nullopt : std::optional(pts.front());
    geom::push_points(map, std::move(pts), budget, owner_for());
    geom::label_at(map, name, at);
  } else if (type == "LineString") {
    auto line = geom::coord_list(coords);
    auto at = middle(line);
    geom::push_line(map, std::move(line), budget, owner_for());
    geom::label_at(map, name, at);
  } else if (type == "MultiLineString") {
    auto lines = geom::coord_rings(coords);
    std::optional<Position> at = lines.empty() ? std::nullopt : middle(lines.front());
    const std::uint64_t o = owner_for();
    for (auto& l : lines) geom::push_line(map, std::move(l), budget, o);
    geom::label_at(map, name, at);
  } else if (type == "Polygon") {
    auto rings = geom::coord_rings(coords);
    auto at = first_ring_centroid(rings);
    geom::push_polygon(map, std::move(rings), budget, owner_for());
    geom::label_at(map, name, at);
  } else if (type == "MultiPolygon") {
    if (!coords.is_array()) return;
    std::vector<Polygon> polys;
    polys.reserve(coords.as_array().size());
    for (const auto& e : coords.as_array()) polys.push_back(geom::coord_rings(e));
    std::optional<Position> at;
    // The label uses the first polygon whose outer ring has any positions.
    for (const auto& p : polys)
      if (!p.empty() && !p.front().empty()) {
        at = geom::centroid(p.front());
        break;
      }
    const std::uint64_t o = owner_for();
    for (auto& p : polys) geom::push_polygon(map, std::move(p), budget, o);
    geom::label_at(map, name, at);
  } else if (type == "Feature") {
    const json::Value* props = value.find("properties");
    FeatureProps rec = geom::feature_props(props);
    rec.name = feature_name(props);
    // Uses the feature's own name, or else the name passed down to it.
    std::optional<std::string> own = rec.name ? rec.name : name;
    map.features.push_back(std::move(rec));
    const std::uint64_t idx = map.features.size() - 1;
    // A Feature without geometry still keeps its record in map.features.
    if (const json::Value* g = value.find("geometry")) collect(*g, map, budget, own, true, idx);
  } else if (type == "FeatureCollection") {
    const json::Value* fs = value.find("features");
    if (!fs || !fs->is_array()) return;
    // Each feature starts with no inherited name and outside any feature.
    for (const auto& f : fs->as_array()) collect(f, map, budget, std::nullopt, false, 0);
  } else if (type == "GeometryCollection") {
    const json::Value* gs = value.find("geometries");
    if (!gs || !gs->is_array()) return;
    // Members of a GeometryCollection keep the owner and name of the enclosing call, so inside a
    // Feature they all share its index.
    for (const auto& g : gs->as_array()) collect(g, map, budget, name, in_feature, owner);
  }
}

std::expected<Loaded, std::string> parse_into(std::string_view text, std::uint64_t budget) {
  auto doc = json::parse(text);
  if (!doc) return std::unexpected(doc.error().display());
  Loaded out;
  collect(*doc, out.map, budget, std::nullopt, false, 0);
  // truncated records that the budget reached zero.
  out.truncated = budget == 0;
  return out;
}

std::expected<Loaded, LoadError> parse_geojson(std::string_view text) {
  auto r = parse_into(text, kFileBudget);
  if (!r) return std::unexpected(LoadError::failed(std::move(r.error())));
  // A document that parses but holds no geometry is reported as empty, not as a failure.
  if (!r->map.has_geometry()) return std::unexpected(LoadError::empty());
  return std::move(*r);
}

std::vector<std::string> numeric_fields(const MapData& map) {
  std::vector<std::string> out;
  // seen holds views into the keys of map.features, which outlive this call. The output keeps the
  // order in which keys were first seen.
  std::unordered_set<std::string_view> seen;
  for (const auto& f : map.features)
    for (const auto& [k, v] : f.numbers)
      if (seen.insert(k).second) out.push_back(k);
  return out;
}

}  // namespace terrak_geo_core::parsers
