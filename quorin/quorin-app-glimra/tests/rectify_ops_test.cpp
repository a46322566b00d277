// The rectification operations: the sweep's report, applying its best offset across midnight, and
// the trigger and direction lists, each leaving the model alone when it cannot run.
#include "quorin_app_glimra/ops/rectify_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "support.hpp"

namespace rectify_ops_test {

using namespace quorin_app_glimra;
using model::Model;
using quorin_model::TimeCertainty;
namespace ro = rectify_ops;

// The sample chart with its render, and one tab holding a copy of both.
Model sample() {
  Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  m.tabs.push_back({m.chart, m.render, std::nullopt});
  return m;
}

TEST(RectifyOps, ShiftCarriesTheDateAndCutsTheSecond) {
  struct Case {
    int y;
    unsigned mo, d, h, mi;
    double s;
    std::int64_t offset;
    int ey;
    unsigned emo, ed, eh, emi;
    double es;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1990, 6, 21, 1, 0, 0, -7260, 1990, 6, 20, 22, 59, 0},      // back over midnight: the day before
      {1990, 6, 21, 6, 0, 30.7, 420, 1990, 6, 21, 6, 7, 30},       // the second is cut before adding
      {2000, 1, 1, 0, 30, 0, -3600, 1999, 12, 31, 23, 30, 0},      // month and year roll back
      {1999, 12, 31, 23, 0, 0, 7200, 2000, 1, 1, 1, 0, 0},         // and forward
      {2000, 2, 28, 23, 59, 59, 1, 2000, 2, 29, 0, 0, 0},          // a leap day
      {1990, 6, 21, 12, 0, nan, -59, 1990, 6, 21, 11, 59, 1},      // NaN second counts as 0
      {1990, 6, 21, 12, 0, 0, 0, 1990, 6, 21, 12, 0, 0},
  };
  for (const Case& c : cases) {
    quorin_model::StoredBirthData b;
    b.year = c.y;
    b.month = c.mo;
    b.day = c.d;
    b.hour = c.h;
    b.minute = c.mi;
    b.second = c.s;
    b.time_certainty = TimeCertainty::RoundedHour;
    const auto r = ro::shifted_birth(b, c.offset);
    EXPECT_EQ(std::tuple(r.year, r.month, r.day, r.hour, r.minute, r.second),
              std::tuple(c.ey, c.emo, c.ed, c.eh, c.emi, c.es))
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << " " << c.offset;
    // Any shift marks the time as Exact, whatever the certainty was before.
    EXPECT_EQ(r.time_certainty, TimeCertainty::Exact);
  }
}

TEST(RectifyOps, SweepStatusText) {
  // Minutes are cut toward zero: 450 / 60 = 7.5 gives 7, and -59 gives 0, written "+0".
  EXPECT_EQ(ro::sweep_status(450, 3.25f), "Rectificación: +450 s (+7 min) · error 3.25");
  EXPECT_EQ(ro::sweep_status(-59, 1.0f), "Rectificación: -59 s (+0 min) · error 1.00");
  // The error has two decimals, and 0.125 is printed as 0.12.
  EXPECT_EQ(ro::sweep_status(-7200, 0.125f), "Rectificación: -7200 s (-120 min) · error 0.12");
}

class RectifyOpsModel : public app_test::ConfigFolderTest {};

// Each operation that cannot run sets only the error; the status, result, birth, offset and saved
// file stay as they were.
TEST_F(RectifyOpsModel, NothingToWorkOnOnlySetsTheError) {
  Model m = sample();
  m.status = "antes";
  ro::run_rectify(m);
  EXPECT_EQ(m.error, "Rectificador: carga al menos un evento (edad)");
  EXPECT_EQ(m.status, "antes");
  EXPECT_FALSE(m.rect_result);

  m.error.reset();
  m.time_offset = 5;
  ro::apply_rectify(m);
  EXPECT_EQ(m.error, "Rectificador: corre primero el barrido");
  EXPECT_EQ(m.chart.birth_data, engine::sample_chart().birth_data);
  EXPECT_EQ(m.time_offset, 5);
  EXPECT_EQ(m.status, "antes");
  EXPECT_FALSE(persist::load_chart_file());
}

TEST_F(RectifyOpsModel, SweepStoresItsResultAndEngineErrorsKeepTheOldOne) {
  Model m = sample();
  m.rect_events = {30.0, 41.5};
  m.error = "un error anterior";
  ro::run_rectify(m);
  ASSERT_TRUE(m.rect_result);
  EXPECT_EQ(m.error, "un error anterior");  // a success never clears it
  // The sweep runs from -7200 to +7200 s in 60 s steps: 14400 / 60 + 1 = 241 points.
  EXPECT_EQ(m.rect_result->perfil.size(), 241u);
  EXPECT_EQ(m.rect_result->perfil.front().first, -7200);
  EXPECT_EQ(m.status, ro::sweep_status(m.rect_result->mejor_offset_s, m.rect_result->mejor_puntaje));

  const auto kept = *m.rect_result;
  // Month 13 makes every candidate chart fail, so the engine reports an error.
  m.chart.birth_data.month = 13;  // no candidate chart can be placed
  ro::run_rectify(m);
  ASSERT_TRUE(m.error);
  EXPECT_TRUE(m.error->starts_with("rectificar: ")) << *m.error;
  // The earlier result and its status text survive the failed sweep.
  EXPECT_EQ(m.rect_result, kept);
  EXPECT_EQ(m.status, ro::sweep_status(kept.mejor_offset_s, kept.mejor_puntaje));
}

TEST_F(RectifyOpsModel, ApplyMovesTheBirthConsumesTheResultAndSaves) {
  Model m = sample();
  m.chart.birth_data.hour = 6;
  m.chart.birth_data.second = 30.7;
  m.chart.birth_data.time_certainty = TimeCertainty::Estimated;
  m.tabs[0].chart = m.chart;
  m.time_offset = 25;
  m.astro_dirty = m.stars_dirty = false;
  m.rect_result = quorin_engine::rectify::Rectificacion{{{0, 1.0f}}, 420, 1.0f};
  // 06:00:30.7 is cut to 06:00:30, and adding 420 s gives 06:07:30.
  ro::apply_rectify(m);
  EXPECT_EQ(m.status, "Hora rectificada: 06:07:30 UTC-5");  // the sample chart's zone
  const auto& b = m.chart.birth_data;
  EXPECT_EQ(std::tuple(b.hour, b.minute, b.second, b.time_certainty), std::tuple(6u, 7u, 30.0, TimeCertainty::Exact));
  EXPECT_EQ(m.tabs[0].chart, m.chart);
  // Applying also clears the hour jog and consumes the result, so the sweep must be run again.
  EXPECT_EQ(m.time_offset, 0);
  EXPECT_FALSE(m.rect_result);
  // Both flags go back to dirty so that the derived views are computed again for the new time.
  EXPECT_TRUE(m.astro_dirty && m.stars_dirty);
  const auto saved = persist::load_chart_file();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->birth_data, b);
  // The same chart computed afresh; only the time it took may differ.
  auto fresh = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  // compute_ms is copied across so that the equality ignores only timing.
  fresh.compute_ms = m.render.compute_ms;
  EXPECT_EQ(m.render, fresh);

  // Applying again needs a new sweep.
  m.error.reset();
  ro::apply_rectify(m);
  EXPECT_EQ(m.error, "Rectificador: corre primero el barrido");
}

TEST_F(RectifyOpsModel, TriggersAndDirections) {
  Model m = sample();
  ro::compute_triggers(m);
  EXPECT_FALSE(m.error) << *m.error;
  EXPECT_FALSE(m.directions.empty());
  // The sample chart may have no triggers at age 30; that case gets its own status, and otherwise
  // the status stays empty.
  if (m.triggers.empty())
    EXPECT_EQ(m.status, "Sin triggers RQ a los 30.0 años");
  else
    EXPECT_FALSE(m.status);

  // A failing chart keeps both lists and names the failing step.
  const auto triggers = m.triggers;
  const auto directions = m.directions;
  // Month 13 makes the first step, the topocentric directions, fail; the error names that step.
  m.chart.birth_data.month = 13;
  ro::compute_triggers(m);
  ASSERT_TRUE(m.error);
  EXPECT_TRUE(m.error->starts_with("direcciones topocéntricas: ")) << *m.error;
  EXPECT_EQ(m.triggers, triggers);
  EXPECT_EQ(m.directions, directions);
}

}  // namespace rectify_ops_test
