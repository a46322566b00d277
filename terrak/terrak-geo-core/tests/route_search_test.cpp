/*
 * Checks routing over the vertices of a map's lines and free-text search over feature names and
 * properties. Routing maps come from the lines helper; the cases cover snapping the two ends to
 * graph nodes, which vertices join, which path wins, and empty or NaN input. Search maps come from
 * the named helper; the cases cover query normalization, score weights, the result limit and the
 * order among equal scores.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "terrak_geo_core/busqueda.hpp"
#include "terrak_geo_core/geom.hpp"
#include "terrak_geo_core/ruteo.hpp"

namespace tg = terrak_geo_core;
using tg::MapData;
using tg::Position;

namespace {

// Every line gets its own unnamed feature, and one budget of 1000 is shared by all pushes into
// this map.
MapData lines(std::vector<tg::Line> ls) {
  MapData m;
  std::uint64_t budget = 1000;
  for (auto& l : ls) tg::geom::push_line(m, std::move(l), budget, tg::geom::make_feature(m, std::nullopt));
  return m;
}

// make_feature appends one feature per entry, so back() is the feature just made and the
// properties land on it.
MapData named(std::vector<std::pair<std::optional<std::string>, std::vector<std::pair<std::string, std::string>>>> rs) {
  MapData m;
  for (auto& [name, props] : rs) {
    tg::geom::make_feature(m, name);
    for (auto& p : props) m.features.back().props.push_back(p);
  }
  return m;
}

}  // namespace

TEST(Routing, SingleLine) {
  // Both ends lie off the line and snap to its nearest vertices, {0,0} and {1,0}, one degree along
  // the equator, about 111195 m.
  auto r = tg::ruteo::route(lines({{{0, 0}, {1, 0}}}), {-5, 0}, {6, 0});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->positions, (std::vector<Position>{{0, 0}, {1, 0}}));
  EXPECT_NEAR(r->length_m, 111195, 10);

  // Both ends snap to {0,0}, so the route is that single node with length 0.
  r = tg::ruteo::route(lines({{{0, 0}, {1, 0}}}), {-5, 0}, {-4, 1});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->positions, (std::vector<Position>{{0, 0}}));
  EXPECT_EQ(r->length_m, 0);
}

TEST(Routing, GraphJoinsOnlySharedVertices) {
  // Shared end vertex, equal to the millionth of a degree: joined.
  auto r = tg::ruteo::route(lines({{{0, 0}, {1, 0}}, {{1.0000004, 0}, {1, 1}}}), {0, 0}, {1, 1});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->positions.size(), 3u);
  // Crossing between vertices: not joined.
  EXPECT_FALSE(tg::ruteo::route(lines({{{-1, 0}, {1, 0}}, {{0, -1}, {0, 1}}}), {-1, 0}, {0, 1}));
  // The shorter of two ways wins; repeated positions add no edge.
  r = tg::ruteo::route(lines({{{0, 0}, {0, 0}, {0, 5}, {5, 5}}, {{0, 0}, {5, 5}}}), {0, 0}, {5, 5});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->positions, (std::vector<Position>{{0, 0}, {5, 5}}));
  // Without lines there is no route.
  MapData only_points;
  only_points.points = {{0, 0}};
  only_points.point_feature = {0};
  only_points.features.resize(1);
  EXPECT_FALSE(tg::ruteo::route(only_points, {0, 0}, {1, 1}));
  EXPECT_FALSE(tg::ruteo::route(lines({{{0, 0}}}), {0, 0}, {1, 1}));
}

TEST(Routing, KeysAndNearest) {
  using tg::ruteo::node_key;
  // Rounding to millionths of a degree puts 0.0000005 at 1 and -0.0000005 at -1.
  EXPECT_EQ(node_key({0.0000005, -0.0000005}), (tg::ruteo::NodeKey{1, -1}));
  // NaN keys to 0, and 1e300, beyond the range, saturates to INT64_MAX.
  EXPECT_EQ(node_key({NAN, 1e300}), (tg::ruteo::NodeKey{0, INT64_MAX}));
  EXPECT_EQ(tg::ruteo::nearest_node({}, {0, 0}), std::nullopt);
  // The NaN entry is skipped, and of the two equal positions the first one, index 1, is returned.
  EXPECT_EQ(tg::ruteo::nearest_node({{NAN, 0}, {10, 0}, {10, 0}}, {9, 0}), 1u);
  // NaN positions in lines neither crash nor join anything.
  EXPECT_NO_FATAL_FAILURE(tg::ruteo::route(lines({{{NAN, 0}, {1, 0}, {2, 0}}}), {0, 0}, {2, 0}));
}

TEST(Search, ScoresAndOrder) {
  MapData m = named({{"Lima", {}},
                     {"Lima Norte", {}},
                     {std::nullopt, {{"distrito", "Distrito de Lima"}}},
                     {"Perú", {}},
                     {"São Paulo", {}},
                     {"Æ", {}},
                     {std::nullopt, {{"activo", "true"}}},
                     {std::nullopt, {{"lima", "otro"}}}});
  using tg::busqueda::search;
  // Padding and case are ignored, and feature 7 holds "lima" only as a key, so property keys are
  // not matched.
  EXPECT_EQ(search(m, "  LIMA ", 10), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(search(m, "peru", 10), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(search(m, "PERÚ", 10), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(search(m, "sao", 10), (std::vector<std::uint64_t>{4}));
  EXPECT_TRUE(search(m, "ae", 10).empty());
  EXPECT_TRUE(search(m, " \u3000 ", 100).empty());
  EXPECT_EQ(search(m, "tru", 10), (std::vector<std::uint64_t>{6}));
  EXPECT_EQ(search(m, "lima", 1), (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(search(m, "lima", 0).empty());

  // The name counts double: exact 6, prefix 4, inside 2; properties count once.
  struct Case {
    const char* text;
    std::uint8_t score;
  };
  // The text is folded inside match_score while the query comes in already normalized, so "LIMA
  // norte" still scores as a prefix.
  const Case cases[] = {{"Lima", 3}, {"LIMA norte", 2}, {"Distrito de Lima", 1}, {"Callao", 0}};
  for (const auto& c : cases) EXPECT_EQ(tg::busqueda::match_score(c.text, tg::busqueda::normalize("lima")), c.score);
  EXPECT_EQ(tg::busqueda::normalize("ÀÉÎÕÜÇÑ åæøýÿ"), "aeioucn åæøýÿ");
}

TEST(Search, EqualScoresKeepIndexOrder) {
  MapData m = named({{"b", {}}, {"a", {{"k", "x"}}}, {"c", {{"k", "x"}}}, {"x", {}}});
  // Feature 3 matches "x" exactly by name and scores 6; features 1 and 2 each score 3 for an exact
  // property and keep their index order.
  EXPECT_EQ(tg::busqueda::search(m, "x", 10), (std::vector<std::uint64_t>{3, 1, 2}));
}
