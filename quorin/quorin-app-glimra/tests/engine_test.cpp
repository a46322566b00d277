/*
 * Tests the chart-computing service: how overlay kinds become pipeline requests, how compute_with
 * falls back from one engine operation to the next, and which charts and moments it builds from
 * fixed data or the clock. compute_with takes an EngineOps of callables, so FakeEngine fills it
 * with callables that log each call and fail on demand; the tests then read back the fallback
 * order and the error that was kept. compute runs the real engine.
 */
#include "quorin_app_glimra/services/engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace engine_test {

using namespace quorin_app_glimra::engine;
using quorin_app_glimra::model::OverlayKind;
using quorin_engine::EngineError;
using quorin_engine::PipelineRequest;

// Only the label is set, so a test can tell which operation produced the result.
quorin_render::RenderModel labelled(std::string label) {
  quorin_render::RenderModel m;
  m.label = std::move(label);
  return m;
}

// Stand-ins that record their calls and fail as told.
struct FakeEngine {
  // Each flag makes the matching operation return a backend error.
  bool asc_fails = false, options_fail = false, plain_fails = false;
  std::vector<std::string> calls;
  std::vector<PipelineRequest> requests;
  quorin_engine::ComposeOptions options;

  // The callables capture this, so the FakeEngine must outlive the returned EngineOps. Each
  // callable appends its name, plus the offset where it takes one, to calls.
  EngineOps ops() {
    EngineOps o;
    o.render_ascensional = [this](const quorin_model::Chart&) -> EngineOps::Result {
      calls.push_back("asc");
      if (asc_fails) return std::unexpected(EngineError::backend("asc rejected"));
      return labelled("asc");
    };
    o.compose_with_options = [this](const quorin_model::Chart&, std::int64_t off, const std::vector<PipelineRequest>& r,
                                    const quorin_engine::ComposeOptions& op) -> EngineOps::Result {
      calls.push_back("options " + std::to_string(off));
      requests = r;
      options = op;
      if (options_fail) return std::unexpected(EngineError::backend("overlay failed"));
      return labelled("full");
    };
    o.compose = [this](const quorin_model::Chart&, std::int64_t off) -> EngineOps::Result {
      calls.push_back("plain " + std::to_string(off));
      if (plain_fails) return std::unexpected(EngineError::backend("plain failed"));
      return labelled("plain");
    };
    // compute_mock has no failure flag; it is the last step of every chain here.
    o.compute_mock = [this](const quorin_model::Chart&) {
      calls.push_back("mock");
      return labelled("mock");
    };
    return o;
  }
};

TEST(EngineCompute, OverlaysBecomeRequestsInListOrder) {
  const auto reqs = overlay_requests({OverlayKind::Midpoints, OverlayKind::Transit, OverlayKind::Progression,
                                      OverlayKind::SolarArc, OverlayKind::Topocentric});
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_TRUE(reqs[0].get_if<PipelineRequest::Midpoints>());
  EXPECT_TRUE(reqs[1].get_if<PipelineRequest::Transit>());
  // Progression and SolarArc both carry a fixed 35.0 years.
  EXPECT_EQ(reqs[2].get_if<PipelineRequest::Progression>()->years, 35.0);
  EXPECT_EQ(reqs[3].get_if<PipelineRequest::SolarArc>()->years, 35.0);
  EXPECT_TRUE(reqs[4].get_if<PipelineRequest::Topocentric>());
  EXPECT_TRUE(overlay_requests({}).empty());
}

TEST(EngineCompute, FallbacksKeepTheFirstError) {
  struct Case {
    bool asc, asc_fails, options_fail, plain_fails;
    std::string label;
    std::optional<std::string> error;
    std::vector<std::string> calls;
  };
  const std::string overlay_err = EngineError::backend("overlay failed").display();
  const std::string asc_err = EngineError::backend("asc rejected").display();
  // Each row gives the ascensional choice, the three failure flags, then the expected label, kept
  // error and call log. Without the ascensional path the chain is options, plain, mock, and when
  // both compose calls fail the overlay error is kept rather than the plain one. With it the chain
  // is asc then mock, and no overlays are sent.
  const Case cases[] = {
      {false, false, false, false, "full", std::nullopt, {"options -7"}},
      {false, false, true, false, "plain", overlay_err, {"options -7", "plain -7"}},
      {false, false, true, true, "mock", overlay_err, {"options -7", "plain -7", "mock"}},
      {true, false, false, false, "asc", std::nullopt, {"asc"}},
      {true, true, false, false, "mock", asc_err, {"asc", "mock"}},  // overlays are not used
  };
  for (const Case& c : cases) {
    FakeEngine f;
    f.asc_fails = c.asc_fails;
    f.options_fail = c.options_fail;
    f.plain_fails = c.plain_fails;
    // The −7 offset reaches both compose operations unchanged, as the call logs show.
    const Computed r =
        compute_with(f.ops(), sample_chart(), {OverlayKind::Midpoints, OverlayKind::Transit}, 3, true, -7, c.asc);
    EXPECT_EQ(r.model.label, c.label);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(f.calls, c.calls);
  }
}

TEST(EngineCompute, ComposeOptionsFollowTheInputs) {
  FakeEngine f;
  // Harmonic 5 and the true flag pass into ComposeOptions. orb_scale stays at 1.0, and major,
  // minor and dignities are all set.
  compute_with(f.ops(), sample_chart(), {OverlayKind::Midpoints, OverlayKind::Transit}, 5, true, 0, false);
  EXPECT_EQ(f.options.orb_scale, 1.0);
  EXPECT_EQ(f.options.harmonic, 5u);
  EXPECT_TRUE(f.options.major);
  EXPECT_TRUE(f.options.minor);
  EXPECT_TRUE(f.options.dignities);
  ASSERT_EQ(f.requests.size(), 2u);
  EXPECT_TRUE(f.requests[0].get_if<PipelineRequest::Midpoints>());
  EXPECT_TRUE(f.requests[1].get_if<PipelineRequest::Transit>());
}

TEST(EngineCompute, TheRealEngineDrawsTheSampleChart) {
  const Computed r = compute(sample_chart(), {}, 1, false, 0, false);
  EXPECT_FALSE(r.error);
  EXPECT_FALSE(r.model.layers.empty());
}

TEST(EngineCharts, SampleChartsDifferOnlyInTheirIds) {
  auto a = sample_chart(), b = sample_chart();
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a.contact_id, b.contact_id);
  EXPECT_NE(a.id.display(), a.contact_id.display());
  // Copying the ids across must make the two charts equal, so the ids are the only part that
  // changes between calls.
  b.id = a.id;
  b.contact_id = a.contact_id;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.label, "Carta de muestra (Lima)");
  EXPECT_EQ(a.birth_data.hour, 12u);
  EXPECT_EQ(a.birth_data.tz_offset_minutes, -300);
  EXPECT_EQ(a.birth_data.altitude_m, 154.0);
  EXPECT_EQ(a.birth_data.time_certainty, quorin_model::TimeCertainty::Estimated);
  EXPECT_EQ(a.birth_data.birthplace_label, "Lima");
}

TEST(EngineCharts, IsoMomentsAndTheirFallback) {
  // Only the full YYYY-MM-DDTHH:MM:SS.fff form parses, and the year may be signed. The JD form,
  // missing seconds, a missing day or a non-digit each give the default Moment.
  const std::pair<std::string_view, Moment> cases[] = {
      {"2024-03-20T03:06:00.125", {2024, 3, 20, 3, 6, 0.125}},
      {"-0044-03-15T12:00:00.000", {-44, 3, 15, 12, 0, 0.0}},
      {"JD2451545.000000", {}},
      {"2024-03-20T03:06", {}},
      {"2024-03T03:06:00.000", {}},
      {"2024-0x-20T03:06:00.000", {}},
  };
  for (const auto& [iso, m] : cases) EXPECT_EQ(moment_of_iso(iso), m) << iso;
}

TEST(EngineCharts, NowChartIsMundaneUtcToTheMillisecond) {
  const auto c = now_chart("Cusco", -13.5, -71.97);
  EXPECT_EQ(c.kind, quorin_model::ChartKind::Mundane);
  EXPECT_EQ(c.label, "Cusco");
  EXPECT_EQ(c.birth_data.birthplace_label, "Cusco");
  EXPECT_EQ(c.birth_data.tz_offset_minutes, 0);
  EXPECT_EQ(c.birth_data.time_certainty, quorin_model::TimeCertainty::Exact);
  EXPECT_GE(c.birth_data.year, 2024);
  // Seconds must be whole milliseconds: second × 1000 must lie within 1e-6 of an integer.
  const double ms = c.birth_data.second * 1000.0;
  EXPECT_NEAR(ms, std::round(ms), 1e-6);
}

TEST(EngineCharts, NowChartIsUniversalTimeWhateverTheMachinesZone) {
  // The chart says "UTC+0" beside its time: that time must then be universal time, not the
  // clock of the machine it runs on.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // A zone that is offset from UTC all year exposes local-time use on any date.
  setenv("TZ", "Asia/Kolkata", 1);  // UTC+5:30 all year
  tzset();
  const auto c = now_chart("Madrid", 40.42, -3.70);
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  // TZ is restored before the checks run, and a variable that was absent is removed again.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(c.birth_data.tz_offset_minutes, 0);
  const int chart_min = static_cast<int>(c.birth_data.hour * 60 + c.birth_data.minute);
  const int utc_min = utc.tm_hour * 60 + utc.tm_min;
  // The modulo handles midnight: a chart at 23:59 with UTC at 00:00 gives (0 − 1439 + 1440) % 1440
  // = 1, which still passes.
  EXPECT_LE((utc_min - chart_min + 1440) % 1440, 1);  // the clock may pass a minute between the two
}

}  // namespace engine_test
