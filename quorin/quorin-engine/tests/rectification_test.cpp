#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine_fixture.hpp"
#include "natal_inputs.hpp"
#include "quorin_astrology/primary_direction.hpp"
#include "quorin_engine/rectification.hpp"

namespace quorin_engine {

namespace pd = quorin_astrology::primary_direction;

namespace {

// Ages no direction (all below 100 years) comes within 20 years of.
const std::vector<double> kFar(10, 200.0);

}  // namespace

TEST(Rectification, NoEventsFailsBeforeAnyComputation) {
  auto broken = quorin_model::sample_chart();
  broken.birth_data.month = 300;  // would fail if anything were computed
  const auto r = rectificar(broken, {}, 120, "ptolemy");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "quorin-engine: rectificar: sin eventos conocidos que anclar la búsqueda");
}

TEST(Rectification, ScoresCapEachEventAtTwenty) {
  const auto chart = quorin_model::sample_chart();
  const auto far = rectify::barrer(chart, kFar, true, 0, 0, 1);
  ASSERT_TRUE(far.has_value());
  ASSERT_EQ(far->size(), 1u);
  EXPECT_EQ((*far)[0].first, 0);
  EXPECT_EQ((*far)[0].second, 200.0f);

  // An event at the exact age of a direction of that candidate scores 0.
  const auto natal = bridge::compute::compute_natal_chart(chart, 0);
  ASSERT_TRUE(natal.has_value());
  const auto dirs =
      pd::all_directions(*natal->second, pd::DirectionMethod::Topocentric, pd::DirectionKey::Ptolemy, 100);
  ASSERT_FALSE(dirs.empty());
  const auto hit = rectify::barrer(chart, {dirs[dirs.size() / 2].age}, false, 0, 0, 1);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ((*hit)[0].second, 0.0f);
  // A NaN event has no usable distance and counts the cap.
  const auto nan = rectify::barrer(chart, {std::numeric_limits<double>::quiet_NaN()}, false, 0, 0, 1);
  ASSERT_TRUE(nan.has_value());
  EXPECT_EQ((*nan)[0].second, 20.0f);
}

TEST(Rectification, SweepGridAndRefusedSteps) {
  const auto chart = quorin_model::sample_chart();
  const auto s = rectify::barrer(chart, kFar, true, -120, 100, 60);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->size(), 4u);  // −120, −60, 0, 60 (120 lies beyond the end)
  EXPECT_EQ((*s)[3].first, 60);
  for (const std::int64_t step : {0, -60}) {
    const auto bad = rectify::barrer(chart, kFar, true, 0, 60, step);
    ASSERT_FALSE(bad.has_value());
    EXPECT_NE(bad.error().get_if<EngineError::Backend>(), nullptr);
  }
  const auto empty = rectify::barrer(chart, kFar, true, 10, 0, 1);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  // A window at the end of the range stops instead of overflowing.
  const auto top = rectify::barrer(chart, {}, true, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::max(), 1);
  EXPECT_FALSE(top.has_value());  // the chart itself cannot be placed that far away
}

TEST(Rectification, EqualScoresChooseTheStoredTime) {
  for (const std::int64_t window : {0, 1}) {
    const auto r = rectificar(quorin_model::sample_chart(), kFar, window, "Naibod");
    ASSERT_TRUE(r.has_value()) << r.error().display();
    ASSERT_EQ(r->perfil.size(), 3u);
    EXPECT_EQ(r->perfil[0].first, -60);
    EXPECT_EQ(r->perfil[1].first, 0);
    EXPECT_EQ(r->perfil[2].first, 60);
    EXPECT_EQ(r->mejor_offset_s, 0);
    EXPECT_EQ(r->mejor_puntaje, 200.0f);
  }
}

TEST(Rectification, FailingCandidateEndsTheSearch) {
  auto broken = quorin_model::sample_chart();
  broken.birth_data.month = 13;
  const auto r = rectificar(broken, {30.0}, 5, "ptolemy");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().display().find("Instant::from_civil_local"), std::string::npos) << r.error().display();
}

TEST(Rectification, HugeWindowSaturatesInsteadOfOverflowing) {
  // ±60·window overflows 64 bits: the ends saturate, and the first candidate (far outside any
  // representable date) fails the search instead of wrapping round to a small offset.
  for (const std::int64_t window : {std::numeric_limits<std::int64_t>::max(), std::int64_t{1} << 62}) {
    const auto r = rectificar(quorin_model::sample_chart(), kFar, window, "Naibod");
    EXPECT_FALSE(r.has_value()) << window;
  }
}

TEST(Rectification, TopocentricDirectionsAsText) {
  const auto list = direcciones_topocentricas(quorin_model::sample_chart(), 100.0);
  ASSERT_TRUE(list.has_value());
  ASSERT_FALSE(list->empty());
  const std::set<std::string> angles{"asc", "mc", "desc", "ic"};
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& d = (*list)[i];
    EXPECT_EQ(d.aspecto, "conjunction");
    EXPECT_NEAR(d.edad, d.arco / 0.9856473, 1e-9);
    EXPECT_GE(d.edad, 0.0);
    EXPECT_LE(d.edad, 100.0);
    EXPECT_NE(d.promisor, d.significador);
    EXPECT_FALSE(angles.contains(d.promisor));
    if (i > 0) {
      EXPECT_LE((*list)[i - 1].edad, d.edad);
    }
  }
  // The mirrored south node is directed under the node's key.
  bool node = false;
  for (const auto& d : *list) node = node || d.promisor == "north_node";
  EXPECT_TRUE(node);
}

TEST(Rectification, OnlyExactlyPtolemySelectsThePtolemyKey) {
  const auto chart = quorin_model::sample_chart();
  const auto natal = bridge::compute::compute_natal_chart(chart, 0);
  ASSERT_TRUE(natal.has_value());
  const auto dirs =
      pd::all_directions(*natal->second, pd::DirectionMethod::Topocentric, pd::DirectionKey::Ptolemy, 100);
  ASSERT_FALSE(dirs.empty());
  // An event at the age of a Ptolemy direction of the stored time: that time wins with score 0.
  const std::vector<double> events{dirs.back().age};
  const auto ptolemy = rectificar(chart, events, 0, "ptolemy");
  ASSERT_TRUE(ptolemy.has_value());
  EXPECT_EQ(ptolemy->mejor_offset_s, 0);
  EXPECT_EQ(ptolemy->mejor_puntaje, 0.0f);
  for (const char* key : {"Ptolemy", "", "Naibod"}) {
    const auto naibod = rectificar(chart, events, 0, key);
    ASSERT_TRUE(naibod.has_value());
    const auto sweep = rectify::barrer(chart, events, true, -60, 60, 60);
    ASSERT_TRUE(sweep.has_value());
    EXPECT_EQ(naibod->perfil, *sweep) << key;
  }
}

}  // namespace quorin_engine
