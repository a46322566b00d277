/*
 * Builds a render model from a stored chart in a fixed order. It computes the natal chart at the
 * given offset and finds its aspects under an orb table scaled by the options. It then keeps
 * majors or minors as the flags say and builds the natal layers, the optional dignity markers, the
 * aspect summary and the harmonic. After that it runs each requested overlay in turn and records
 * its meta. BASE_TRY returns the first error, so a half-built model is dropped, and compute_ms
 * counts from before the natal computation.
 */
#include "pipeline.hpp"

#include <chrono>
#include <limits>
#include <optional>

#include "base/result.hpp"
#include "bridge.hpp"
#include "natal_inputs.hpp"
#include "overlay_dispatch.hpp"
#include "quorin_astrology/aspect.hpp"
#include "quorin_render/harmonic.hpp"

namespace quorin_engine::bridge::compute {
namespace {

// Minutes to seconds, saturating instead of overflowing for absurd offsets.
std::int64_t offset_seconds(std::int64_t minutes) {
  // For example, 90 minutes gives 5400 seconds; on overflow the result takes the extreme that
  // matches the sign of `minutes`.
  std::int64_t s = 0;
  if (__builtin_mul_overflow(minutes, std::int64_t{60}, &s))
    return minutes < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return s;
}

}  // namespace

std::expected<quorin_render::RenderModel, EngineError> compose(const quorin_model::Chart& chart,
                                                               std::int64_t offset_minutes,
                                                               const std::vector<PipelineRequest>& requests,
                                                               const ComposeOptions& options) {
  // Taken before the natal computation and also handed to build_render_model, so the timing covers
  // the whole call.
  const auto start = std::chrono::steady_clock::now();
  auto natal = BASE_TRY(compute_natal_chart(chart, offset_seconds(offset_minutes)));
  // `shared` is dereferenced below and is what the aspects, layers and overlays read; `inputs`
  // goes only to the overlays.
  const auto& [inputs, shared] = natal;

  // The default scale's table is the same every time, so it is built once.
  static const quorin_astrology::aspect::OrbTable unit_scale = overlays::build_orb_table(1.0);
  // Holds a table only when the scale is not 1.0; `table` may refer to it, so it must live in this
  // scope as long as `table` is used.
  std::optional<quorin_astrology::aspect::OrbTable> scaled;
  const auto& table =
      options.orb_scale == 1.0 ? unit_scale : scaled.emplace(overlays::build_orb_table(options.orb_scale));
  auto aspects = quorin_astrology::aspect::find_aspects(*shared, table);
  // A major aspect survives only when `options.major` is set and any other only when
  // `options.minor` is set; with both off no aspect is kept.
  std::erase_if(aspects, [&](const quorin_astrology::aspect::Aspect& a) {
    return quorin_astrology::aspect::is_major(a.kind) ? !options.major : !options.minor;
  });

  auto model = overlays::build_render_model(chart, *shared, aspects, start);
  if (options.dignities) overlays::annotate_dignities(*shared, model);
  overlays::populate_natal_aspect_summary(*shared, aspects, model);
  // Runs before any overlay layer is appended below.
  quorin_render::harmonic::apply_harmonic(model, options.harmonic);

  for (const PipelineRequest& request : requests) {
    // An overlay error ends compose here, and its meta is pushed only after it has succeeded.
    auto meta = BASE_TRY(overlays::run_overlay(request, chart, inputs, *shared, options, model));
    overlays::push_overlay_meta(model, std::move(meta.key), std::move(meta.title));
  }
  model.compute_ms = overlays::elapsed_ms(start);
  return model;
}

}  // namespace quorin_engine::bridge::compute
