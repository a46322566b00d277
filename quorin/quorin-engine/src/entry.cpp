/*
 * Public entry points of the engine. Each compute and compose variant ends in
 * `compose_with_options`, which forwards to the pipeline's compose, and differs only in offset,
 * requests and options. `compute_mock` builds a model with no ephemeris work. `corpus_inputs`
 * reads the placements and aspects back out of a finished model's natal layers.
 */
#include "quorin_engine/entry.hpp"

#include <chrono>
#include <cmath>

#include "base/numeric.hpp"
#include "bridge.hpp"
#include "pipeline.hpp"

namespace quorin_engine {

std::expected<quorin_render::RenderModel, EngineError> compose_with_options(
    const quorin_model::Chart& chart, std::int64_t offset_minutes, const std::vector<PipelineRequest>& requests,
    const ComposeOptions& options) {
  return bridge::compute::compose(chart, offset_minutes, requests, options);
}

std::expected<quorin_render::RenderModel, EngineError> compose(const quorin_model::Chart& chart,
                                                               std::int64_t offset_minutes,
                                                               const std::vector<PipelineRequest>& requests) {
  return compose_with_options(chart, offset_minutes, requests, ComposeOptions::defaults());
}

// Natal chart only: offset 0, no overlay requests, default options.
std::expected<quorin_render::RenderModel, EngineError> compute(const quorin_model::Chart& chart) {
  return compose_with_options(chart, 0, {}, ComposeOptions::defaults());
}

std::expected<quorin_render::RenderModel, EngineError> compute_at_offset(const quorin_model::Chart& chart,
                                                                         std::int64_t offset_minutes) {
  return compose_with_options(chart, offset_minutes, {}, ComposeOptions::defaults());
}

std::expected<quorin_render::RenderModel, EngineError> compute_with_transits_at_now(const quorin_model::Chart& chart,
                                                                                    std::int64_t offset_minutes) {
  // A single Transit request with default options; the transit moment is taken inside the
  // pipeline.
  return compose_with_options(chart, offset_minutes, {PipelineRequest::Transit{}}, ComposeOptions::defaults());
}

// Placeholder model with only the sign ring and fixed angles (Asc 0, IC 90, Dsc 180, MC 270). Its
// compute time covers just building that ring.
quorin_render::RenderModel compute_mock(const quorin_model::Chart& chart) {
  const auto start = std::chrono::steady_clock::now();
  quorin_render::RenderModel m;
  m.layers.push_back(bridge::overlays::sign_ring_layer("natal"));
  m.chart_id = chart.id;
  m.label = chart.label;
  m.chart_kind = chart.kind;
  m.title = chart.birth_data.birthplace_label;
  m.compute_ms = bridge::overlays::elapsed_ms(start);
  m.asc = 0.0f;
  m.mc = 270.0f;
  m.dsc = 180.0f;
  m.ic = 90.0f;
  m.latitude = static_cast<float>(chart.birth_data.latitude_deg);
  m.longitude = static_cast<float>(chart.birth_data.longitude_deg);
  m.harmonic = 1;
  return m;
}

// Only layers named "natal" are read. Body glyphs give a key, sign and house, with 0 when the
// house is absent. Aspect lines count only when both ends are named.
CorpusInputs corpus_inputs(const quorin_render::RenderModel& model) {
  CorpusInputs out;
  for (const quorin_render::Layer& layer : model.layers) {
    if (layer.name != "natal") continue;
    if (layer.kind == quorin_render::LayerKind::Bodies) {
      for (const quorin_render::Glyph& g : layer.glyphs) {
        // Reduces the longitude into [0, 360) before taking the sign. For example, −15 becomes
        // 345, floor(345 / 30) = 11, and the sign is "pisces".
        double x = std::fmod(static_cast<double>(g.lon), 360.0);
        if (x < 0.0) x += 360.0;
        const auto sign = base::saturating_cast<std::int64_t>(std::floor(x / 30.0));
        out.colocaciones.push_back({g.key,
                                    std::string(bridge::sign_key(static_cast<std::uint32_t>(((sign % 12) + 12) % 12))),
                                    g.house.value_or(0)});
      }
    } else if (layer.kind == quorin_render::LayerKind::AspectLines) {
      if (const auto* lines = layer.geometry.get_if<quorin_render::Geometry::Lines>()) {
        for (const quorin_render::LineSeg& l : lines->lines)
          if (!l.body_a.empty() && !l.body_b.empty()) out.aspectos.push_back({l.body_a, l.aspect, l.body_b});
      }
    }
  }
  return out;
}

}  // namespace quorin_engine
