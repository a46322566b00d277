#pragma once
// The engine's door for the application: a stored chart in, a finished render model (or the
// engine's error) out; the placeholder model that stands in when everything fails; and the corpus
// inputs read back from a finished model. Stateless: the entry points share only the natal cache
// and the ephemeris session, and may be called from any thread.
#include <cstdint>
#include <expected>
#include <utility>
#include <vector>

#include "quorin_corpus/carta.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_engine/options.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine {

// Offsets are whole minutes by which the birth moment moves before anything is computed.
std::expected<quorin_render::RenderModel, EngineError> compose_with_options(
    const quorin_model::Chart& chart, std::int64_t offset_minutes, const std::vector<PipelineRequest>& requests,
    const ComposeOptions& options);
// With the default options.
std::expected<quorin_render::RenderModel, EngineError> compose(const quorin_model::Chart& chart,
                                                               std::int64_t offset_minutes,
                                                               const std::vector<PipelineRequest>& requests);
// Offset 0, no overlays, default options.
std::expected<quorin_render::RenderModel, EngineError> compute(const quorin_model::Chart& chart);
std::expected<quorin_render::RenderModel, EngineError> compute_at_offset(const quorin_model::Chart& chart,
                                                                         std::int64_t offset_minutes);
// The single request Transit.
std::expected<quorin_render::RenderModel, EngineError> compute_with_transits_at_now(const quorin_model::Chart& chart,
                                                                                    std::int64_t offset_minutes);

// The placeholder: the sign ring alone, the chart's identity, fixed angles. Never fails.
quorin_render::RenderModel compute_mock(const quorin_model::Chart& chart);

struct CorpusInputs {
  std::vector<quorin_corpus::Colocacion> colocaciones;
  std::vector<quorin_corpus::AspectoEnCarta> aspectos;
};
// From the layers named "natal": one placement per body glyph, one aspect per aspect line with
// two body keys.
CorpusInputs corpus_inputs(const quorin_render::RenderModel& model);

}  // namespace quorin_engine
