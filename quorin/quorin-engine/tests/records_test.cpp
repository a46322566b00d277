/*
 * Tests the engine's small value types. It checks that the default compose options equal a
 * value-initialised ComposeOptions, and that each pipeline request reports its place in the list
 * as its tag and keeps its own copy of a second chart. It checks that only the exact text
 * "ptolemy" selects the Ptolemy key, and that engine errors render the expected texts and compare
 * by content.
 */
#include <gtest/gtest.h>

#include "quorin_engine/error.hpp"
#include "quorin_engine/options.hpp"

namespace quorin_engine {

using quorin_model::ChartKind;
using quorin_model::ModelError;

TEST(ComposeOptions, Defaults) {
  const ComposeOptions o = ComposeOptions::defaults();
  EXPECT_EQ(o.orb_scale, 1.0);
  EXPECT_EQ(o.harmonic, 1u);
  EXPECT_TRUE(o.major);
  EXPECT_FALSE(o.minor);
  EXPECT_FALSE(o.dignities);
  EXPECT_EQ(o, ComposeOptions{});
}

TEST(PipelineRequest, TagsAndDirectionKey) {
  const std::vector<PipelineRequest> requests{
      PipelineRequest::Transit{},
      PipelineRequest::Progression{35.0},
      PipelineRequest::SolarArc{35.0},
      PipelineRequest::Synastry{},
      PipelineRequest::PlanetaryReturn{"sun", 30.0, -2},
      PipelineRequest::Midpoints{},
      PipelineRequest::Composite{},
      PipelineRequest::Uranian{},
      PipelineRequest::Lots{},
      PipelineRequest::FixedStars{},
      PipelineRequest::Topocentric{},
      PipelineRequest::PrimaryDirections{"ptolemy", 40.0},
  };
  // Each tag is checked against its index, so this list must follow the variant order of
  // PipelineRequest.
  for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i].tag(), i);

  EXPECT_TRUE(requests[11].get_if<PipelineRequest::PrimaryDirections>()->uses_ptolemy_key());
  // Other cases, a trailing space, another key name and empty text are all rejected, so the match
  // is exact.
  for (const char* key : {"Ptolemy", "PTOLEMY", "ptolemy ", "naibod", ""})
    EXPECT_FALSE((PipelineRequest::PrimaryDirections{key, 1.0}.uses_ptolemy_key())) << key;

  // The two-chart requests own their copy of the other chart.
  quorin_model::Chart other;
  other.label = "B";
  PipelineRequest r = PipelineRequest::Synastry{other};
  // Changing the local chart after the request is built must not reach the request's stored copy.
  other.label = "changed";
  EXPECT_EQ(r.get_if<PipelineRequest::Synastry>()->other.label, "B");
}

TEST(EngineError, DisplayTexts) {
  EXPECT_EQ(EngineError::backend("NatalChart::compute: BodyUnavailable(\"x\")").display(),
            "quorin-engine: NatalChart::compute: BodyUnavailable(\"x\")");
  const ModelError bad = ModelError::related_chart_missing(ChartKind::Synastry);
  // A wrapped model error displays as "model: " followed by the model error's own text.
  EXPECT_EQ(EngineError(bad).display(), "model: " + bad.display());
  EXPECT_EQ(EngineError::model(bad), EngineError(bad));
  EXPECT_EQ(EngineError::unsupported_kind(ChartKind::SecondaryProgression).display(),
            "kind SecondaryProgression todavía no implementado");
  EXPECT_FALSE(EngineError::bridge_unavailable().display().empty());
  EXPECT_NE(EngineError::backend("a"), EngineError::backend("b"));
}

}  // namespace quorin_engine
