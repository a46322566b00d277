#pragma once
// The ascensional radix of a stored chart as a render model (the application's ascensional
// wheel) and as chart-combination keys for the interpretation corpus.
#include <expected>
#include <vector>

#include "quorin_corpus/combinacion.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine {

// Three layers named "ascensional" (sign ring, the equal cusps from RAMC + 90°, the bodies at
// their ascensional longitudes); no aspects. The label gets " · rádix ascensional".
std::expected<quorin_render::RenderModel, EngineError> render_ascensional(const quorin_model::Chart& chart);

// Two keys per ascensional position, planet-in-sign first, then planet-in-house.
std::expected<std::vector<quorin_corpus::CombinacionId>, EngineError> combinaciones_ascensionales(
    const quorin_model::Chart& chart);

}  // namespace quorin_engine
