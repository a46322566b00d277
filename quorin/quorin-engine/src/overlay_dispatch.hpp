#pragma once
// One requested overlay: its builder run on the model, and the key and title it is recorded with.
#include <expected>

#include "bridge.hpp"

namespace quorin_engine::bridge::overlays {

std::expected<quorin_render::OverlayMeta, EngineError> run_overlay(
    const PipelineRequest& request, const quorin_model::Chart& chart, const compute::NatalInputs& inputs,
    const NatalChart& natal, const ComposeOptions& options, quorin_render::RenderModel& model);

}  // namespace quorin_engine::bridge::overlays
