#pragma once
// The pipeline from a stored chart to a render model: the natal chart (from the natal cache), its
// aspects under a scaled orb table, the natal layers, the dignity markers, the sorted aspect
// summary and the harmonic; then one overlay builder per request, in request order.
#include <cstdint>
#include <expected>
#include <vector>

#include "quorin_engine/error.hpp"
#include "quorin_engine/options.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine::bridge::compute {

// The whole pipeline; the first failure ends it and no partly built model escapes.
std::expected<quorin_render::RenderModel, EngineError> compose(const quorin_model::Chart& chart,
                                                               std::int64_t offset_minutes,
                                                               const std::vector<PipelineRequest>& requests,
                                                               const ComposeOptions& options);

}  // namespace quorin_engine::bridge::compute
