/*
 * Checks a sample of bodies for agreement between enum value, table name, NAIF code and ALL_BODIES
 * position. It then checks over every body that is_planet and is_asteroid split the values at 9
 * and 14.
 */
#include "quorin_sky/body.hpp"

#include <gtest/gtest.h>

using quorin_sky::Body;

TEST(Body, OrderNamesAndNaifCodes) {
  struct Row {
    Body body;
    int value;
    std::string_view name;
    std::optional<std::int32_t> naif;
  };
  const Row rows[] = {
      {Body::Sun, 0, "Sun", 10},
      {Body::Moon, 1, "Moon", 301},
      {Body::Mars, 4, "Mars", 4},
      {Body::Pluto, 9, "Pluto", 9},
      {Body::MeanNode, 10, "MeanNode", std::nullopt},
      {Body::TrueLilith, 13, "TrueLilith", std::nullopt},
      {Body::Ceres, 14, "Ceres", 2000001},
      {Body::Chiron, 18, "Chiron", 2002060},
      {Body::Eris, 20, "Eris", 2136199},
      {Body::Sedna, 21, "Sedna", 2090377},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(static_cast<int>(r.body), r.value) << r.name;
    EXPECT_EQ(quorin_sky::to_string(r.body), r.name);
    EXPECT_EQ(quorin_sky::naif_code(r.body), r.naif) << r.name;
    // ALL_BODIES indexed by a body's value must give that body back, so the list is in enum order.
    EXPECT_EQ(quorin_sky::ALL_BODIES[static_cast<std::size_t>(r.value)], r.body);
  }
}

TEST(Body, MasksSplitPlanetsLunarPointsAndAsteroids) {
  for (Body b : quorin_sky::ALL_BODIES) {
    const int v = static_cast<int>(b);
    EXPECT_EQ(quorin_sky::is_planet(b), v <= 9) << v;
    // Values 10 to 13 satisfy neither mask, which is what sends them to the lunar-point path.
    EXPECT_EQ(quorin_sky::is_asteroid(b), v >= 14) << v;
  }
}
