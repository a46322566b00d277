/*
 * Tests GeoJSON parsing into MapData and the helpers around it. The built-in world map, centroids,
 * bare geometries, short rings and lines, and invalid positions are covered. So are naming and
 * labels, the vertex budget, the per-run label cap, property extraction, numeric fields, errors
 * and deep nesting. append, bbox and the builders' budget edges are tested last. read() parses
 * with a position budget and fails the current test if parsing reports an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/geom.hpp"
#include "terrak_geo_core/parsers.hpp"

namespace tg = terrak_geo_core;
using tg::MapData;
using tg::Position;

namespace {

// The default budget of 200000 positions is far above any input here; truncated is written only
// when a pointer is given.
MapData read(std::string_view text, std::uint64_t budget = 200000, bool* truncated = nullptr) {
  auto r = tg::parsers::parse_into(text, budget);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  if (!r) return {};
  if (truncated) *truncated = r->truncated;
  return std::move(r->map);
}

// Splices raw property and geometry JSON text into a Feature object.
std::string feature(std::string_view props, std::string_view geometry) {
  return "{\"type\":\"Feature\",\"properties\":" + std::string(props) + ",\"geometry\":" + std::string(geometry) + "}";
}

}  // namespace

TEST(WorldBase, MatchesTheBuiltInDataSet) {
  // world_base() must return the same object on every call, so the map is built once. Each of its
  // 177 features has a name and exactly 80 properties sorted by key; 80 is the cap FeatureProps
  // shows.
  EXPECT_EQ(tg::basemap::world_base_stats(), (tg::basemap::WorldStats{288, 10654, 177}));
  const MapData& w = tg::basemap::world_base();
  EXPECT_EQ(&w, &tg::basemap::world_base());
  EXPECT_EQ(w.features.size(), 177u);
  EXPECT_TRUE(w.points.empty());
  EXPECT_TRUE(w.lines.empty());
  auto cr = std::find_if(w.labels.begin(), w.labels.end(), [](const auto& l) { return l.text == "Costa Rica"; });
  ASSERT_NE(cr, w.labels.end());
  // Costa Rica's label must lie within 2° of (-84,10).
  EXPECT_NEAR(cr->pos[0], -84, 2);
  EXPECT_NEAR(cr->pos[1], 10, 2);
  for (const auto& f : w.features) {
    ASSERT_TRUE(f.name.has_value());
    EXPECT_EQ(f.props.size(), 80u);
    EXPECT_TRUE(
        std::is_sorted(f.props.begin(), f.props.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
  }
}

TEST(GeoJson, Centroid) {
  using tg::geom::centroid;
  struct Case {
    tg::Ring ring;
    std::optional<Position> want;
  };
  const Case cases[] = {
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, Position{1, 1}},
      {{{0, 0}, {3, 0}, {0, 3}}, Position{1, 1}},
      {{{4, 5}}, Position{4, 5}},
      {{{1, 1}, {1, 1}}, Position{1, 1}},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(centroid(c.ring), c.want);
}

TEST(GeoJson, BareGeometryAndShortRings) {
  // A closed ring of three positions is kept. A bare geometry becomes feature 0 with no properties
  // and, having no name, no label.
  MapData m = read(R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[0,0]]]})");
  ASSERT_EQ(m.polygons.size(), 1u);
  EXPECT_EQ(m.polygons[0][0].size(), 3u);
  ASSERT_EQ(m.features.size(), 1u);
  EXPECT_TRUE(m.features[0].props.empty());
  EXPECT_EQ(m.polygon_feature, std::vector<std::uint64_t>{0});
  EXPECT_TRUE(m.labels.empty());

  // A two-position ring is dropped, but the feature is still made.
  m = read(R"({"type":"Polygon","coordinates":[[[0,0],[1,0]]]})");
  EXPECT_TRUE(m.polygons.empty());
  EXPECT_EQ(m.features.size(), 1u);

  // A hole is kept; an outer ring that is too short leaves the hole first.
  m = read(R"({"type":"Polygon","coordinates":[[[0,0],[1,0]],[[0,0],[1,0],[1,1],"x",[0,0]]]})");
  ASSERT_EQ(m.polygons.size(), 1u);
  ASSERT_EQ(m.polygons[0].size(), 1u);
  // The outer ring is dropped; the hole's "x" entry is skipped, leaving 4 positions as the
  // polygon's only ring.
  EXPECT_EQ(m.polygons[0][0].size(), 4u);
}

TEST(GeoJson, InvalidPositionsAndShortLines) {
  // An unusable position drops the point and no feature is made.
  for (const char* bad : {"[1,\"x\"]", "[1]", "[1,null]", "\"p\""}) {
    MapData m = read(std::string(R"({"type":"Point","coordinates":)") + bad + "}");
    EXPECT_TRUE(m.points.empty()) << bad;
    EXPECT_TRUE(m.features.empty()) << bad;
  }
  // A third coordinate is ignored.
  MapData m = read(R"({"type":"Point","coordinates":[1,2,300]})");
  EXPECT_EQ(m.points, (std::vector<Position>{Position{1, 2}}));

  m = read(R"({"type":"LineString","coordinates":[[1,2]]})");
  EXPECT_TRUE(m.lines.empty());
  EXPECT_EQ(m.features.size(), 1u);

  // Coordinates that are not an array produce no feature.
  m = read(R"({"type":"MultiPolygon","coordinates":7})");
  EXPECT_TRUE(m.features.empty());
}

TEST(GeoJson, FeaturesRecordsAndLabels) {
  const std::string text = R"({"type":"FeatureCollection","features":[)" + feature(R"({"name":"Sin forma"})", "null") +
                           "," +
                           feature(R"({"name":"Río"})", R"({"type":"LineString","coordinates":[[0,0],[1,1],[2,2]]})") +
                           "," + R"({"type":"Feature","properties":{"nombre":"Islas"},"geometry":
      {"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[5,5]},
      {"type":"MultiPoint","coordinates":[[6,6],[7,7]]}]}})" +
                           "]}";
  MapData m = read(text);
  ASSERT_EQ(m.features.size(), 3u);
  EXPECT_EQ(m.features[0].name, "Sin forma");
  // A null geometry still takes feature index 0, so the line belongs to feature 1 and all three
  // collection points belong to feature 2.
  EXPECT_EQ(m.line_feature, std::vector<std::uint64_t>{1});
  EXPECT_EQ(m.point_feature, (std::vector<std::uint64_t>{2, 2, 2}));
  // Labels go to named features that have geometry: the line gets one at its middle vertex (1,1).
  // The collection's Point and its MultiPoint each get one, the MultiPoint at its first position.
  // "nombre" is accepted as a name key.
  ASSERT_EQ(m.labels.size(), 3u);
  EXPECT_EQ(m.labels[0], (tg::Label{"Río", tg::Position{1, 1}}));
  EXPECT_EQ(m.labels[1], (tg::Label{"Islas", tg::Position{5, 5}}));
  EXPECT_EQ(m.labels[2], (tg::Label{"Islas", tg::Position{6, 6}}));
}

TEST(GeoJson, BudgetStopsTheWalk) {
  const std::string text =
      R"({"type":"FeatureCollection","features":[)" +
      feature("{}", R"({"type":"LineString","coordinates":[[0,0],[1,0],[2,0],[3,0],[4,0],[5,0],[6,0]]})") + "," +
      feature(R"({"name":"b"})", R"({"type":"Point","coordinates":[0,0]})") + "]}";
  bool truncated = false;
  // A budget of 5 cuts the line to 5 positions, sets truncated and stops before the second
  // feature; a budget of 100 reads both.
  MapData m = read(text, 5, &truncated);
  EXPECT_TRUE(truncated);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(m.lines[0].size(), 5u);
  EXPECT_EQ(m.features.size(), 1u);

  m = read(text, 100, &truncated);
  EXPECT_FALSE(truncated);
  EXPECT_EQ(m.features.size(), 2u);
}

TEST(GeoJson, LabelLimitPerRun) {
  std::string text = R"({"type":"FeatureCollection","features":[)";
  for (int i = 0; i < 201; ++i) {
    if (i) text += ",";
    text += feature("{\"name\":\"f" + std::to_string(i) + "\"}", R"({"type":"Point","coordinates":[1,1]})");
  }
  text += "]}";
  MapData m = read(text);
  EXPECT_EQ(m.features.size(), 201u);
  // All 201 named points become features, but only the first 200 get labels.
  EXPECT_EQ(m.labels.size(), 200u);
  EXPECT_EQ(m.features[200].name, "f200");
  EXPECT_EQ(m.labels.back().text, "f199");
}

TEST(GeoJson, FeatureName) {
  struct Case {
    const char* props;
    std::optional<std::string> want;
  };
  // Blank values are skipped and values are trimmed, and "title" is accepted. A non-string value
  // is skipped. "label" wins over "NAME", while "NAME" alone is used. With duplicate keys the last
  // one wins, and a non-object or a null pointer gives nullopt.
  const Case cases[] = {
      {R"({"name":"   ","title":"  Cusco \t"})", "Cusco"},
      {R"({"nombre":5,"name":"Lima"})", "Lima"},
      {R"({"NAME":"Upper","label":"Etiqueta"})", "Etiqueta"},
      {R"({"NAME":"Costa Rica"})", "Costa Rica"},
      {R"({"name":"a","name":"b"})", "b"},
      {R"({"other":"x"})", std::nullopt},
      {R"(["name"])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto v = base::json::parse(c.props);
    ASSERT_TRUE(v);
    EXPECT_EQ(tg::parsers::feature_name(&*v), c.want) << c.props;
  }
  EXPECT_EQ(tg::parsers::feature_name(nullptr), std::nullopt);
}

TEST(GeoJson, FeatureProps) {
  auto v =
      base::json::parse(R"({"z":"last","b":true,"a":1.5,"n":null,"o":{},"c":-3,"d":12,"e":1e300,"b":false,"arr":[1]})");
  ASSERT_TRUE(v);
  auto p = tg::geom::feature_props(&*v);
  // Properties are sorted by key, with the last duplicate winning ("b" becomes false). Null,
  // objects and arrays are dropped, and numbers keep their short text form, e.g. "1e300". number()
  // answers only for numeric properties.
  const std::vector<std::pair<std::string, std::string>> props = {{"a", "1.5"}, {"b", "false"}, {"c", "-3"},
                                                                  {"d", "12"},  {"e", "1e300"}, {"z", "last"}};
  EXPECT_EQ(p.props, props);
  EXPECT_EQ(p.number("c"), -3.0);
  EXPECT_EQ(p.number("z"), std::nullopt);
  EXPECT_FALSE(p.name.has_value());

  std::string many = "{";
  for (int i = 0; i < 100; ++i) many += "\"k" + std::to_string(100 + i) + "\":\"v\",";
  many += "\"k999\":7}";
  v = base::json::parse(many);
  ASSERT_TRUE(v);
  p = tg::geom::feature_props(&*v);
  // Of 101 keys, only k100 to k179 are kept; k999, the only number, is not, so numbers is empty.
  ASSERT_EQ(p.props.size(), 80u);
  EXPECT_EQ(p.props.front().first, "k100");
  EXPECT_EQ(p.props.back().first, "k179");
  EXPECT_TRUE(p.numbers.empty());
}

TEST(GeoJson, NumericFields) {
  MapData m = read(R"({"type":"FeatureCollection","features":[)" + feature(R"({"pop":1,"area":2,"s":"x"})", "null") +
                   "," + feature(R"({"pop":3,"gdp":4})", "null") + "]}");
  // Numeric keys are gathered feature by feature, each feature's in key order, without repeats:
  // "area" and "pop" from the first, then "gdp". The string "s" is left out.
  EXPECT_EQ(tg::parsers::numeric_fields(m), (std::vector<std::string>{"area", "pop", "gdp"}));
}

TEST(GeoJson, ErrorsAndDeepNesting) {
  // Truncated JSON gives a Failed error with a message. A Feature without geometry gives the empty
  // error. 10000 nested GeometryCollections are refused with Failed.
  auto bad = tg::parsers::parse_geojson("{\"type\":");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), tg::LoadError::Kind::Failed);
  EXPECT_FALSE(bad.error().message().empty());

  auto empty = tg::parsers::parse_geojson(R"({"type":"Feature","properties":{"name":"x"}})");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), tg::LoadError::empty());

  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += R"({"type":"GeometryCollection","geometries":[)";
  deep += R"({"type":"Point","coordinates":[1,2]})";
  for (int i = 0; i < 10000; ++i) deep += "]}";
  auto d = tg::parsers::parse_geojson(deep);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().kind(), tg::LoadError::Kind::Failed);
}

TEST(MapData, AppendBboxAndCount) {
  MapData a;
  for (int i = 0; i < 3; ++i) tg::geom::make_feature(a, std::nullopt);
  a.bounds = tg::BBox{0, 0, 1, 1};
  MapData b;
  tg::geom::make_feature(b, "x");
  tg::geom::make_feature(b, "y");
  std::uint64_t budget = 100;
  tg::geom::push_points(b, {{5, 5}}, budget, 1);
  tg::geom::push_line(b, {{0, 0}, {1, 1}}, budget, 0);
  tg::geom::push_polygon(b, {{{0, 0}, {1, 0}, {1, 1}}}, budget, 1);
  b.bounds = tg::BBox{9, 9, 9, 9};
  b.labels.push_back({"l", {0, 0}});
  // Vertex count is 1 + 2 + 3 = 6, and each pushed position took one unit of budget: 100 - 6 = 94.
  EXPECT_EQ(b.vertex_count(), 6u);
  EXPECT_EQ(budget, 94u);

  a.append(std::move(b));
  EXPECT_EQ(a.features.size(), 5u);
  EXPECT_EQ(a.point_feature, std::vector<std::uint64_t>{4});
  EXPECT_EQ(a.line_feature, std::vector<std::uint64_t>{3});
  EXPECT_EQ(a.polygon_feature, std::vector<std::uint64_t>{4});
  EXPECT_EQ(a.bbox(), (tg::BBox{0, 0, 1, 1}));
  a.bounds.reset();
  // Without bounds, bbox is computed from the geometry: 0 to 1 from the line and polygon, 5 from
  // the point.
  EXPECT_EQ(a.bbox(), (tg::BBox{0, 0, 5, 5}));

  MapData nan;
  nan.points = {{std::nan(""), std::nan("")}};
  EXPECT_EQ(nan.bbox(), std::nullopt);
  EXPECT_EQ(MapData{}.bbox(), std::nullopt);
}

TEST(Builders, BudgetEdges) {
  MapData m;
  std::uint64_t budget = 4;
  // The four-position outer ring uses the whole budget of 4, so the hole is dropped and budget
  // ends at 0.
  tg::geom::push_polygon(m, {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{0, 0}, {1, 0}, {1, 1}}}, budget, 0);
  ASSERT_EQ(m.polygons.size(), 1u);
  EXPECT_EQ(m.polygons[0].size(), 1u);
  EXPECT_EQ(budget, 0u);

  budget = 1;
  tg::geom::push_line(m, {{0, 0}, {1, 0}, {2, 0}}, budget, 0);  // cut to one position: dropped
  EXPECT_EQ(m.lines.size(), 0u);
  EXPECT_EQ(budget, 1u);
  // With budget 1 only the first point fits.
  tg::geom::push_points(m, {{0, 0}, {1, 1}}, budget, 0);
  EXPECT_EQ(m.points.size(), 1u);
  EXPECT_EQ(budget, 0u);
}
