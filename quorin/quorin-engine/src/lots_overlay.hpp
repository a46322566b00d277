#pragma once
// The "lots" ring of the render model: the seven Hellenistic lots of the natal chart.
#include <cstddef>
#include <expected>

#include "quorin_astrology/chart.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine::bridge::overlays {

// Appends one ring layer with a glyph per lot ("lot:Fo", "lot:Sp", …; Necessity and Nemesis
// share "lot:Ne" and differ by label) and returns the number of lots. On failure ("all_lots: …")
// the model is left unchanged.
std::expected<std::size_t, EngineError> build_lots_overlay(const quorin_astrology::chart::NatalChart& natal,
                                                           quorin_render::RenderModel& model);

}  // namespace quorin_engine::bridge::overlays
