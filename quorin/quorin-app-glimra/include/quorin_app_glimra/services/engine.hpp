#pragma once
// The application's only door to the astrology engine: the active chart and the user's display
// choices become the render model every chart view draws. It never fails: an engine error gives a
// simpler model (or the placeholder) together with the error's text, which the caller shows.
// Also the two charts the application makes by itself: the sample chart and the chart of now.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quorin_app_glimra/model/enums.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_engine/options.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::engine {

struct Computed {
  quorin_render::RenderModel model;
  std::optional<std::string> error;
};

// The engine operations `compute` uses; `real()` holds the engine's own. Tests pass stand-ins.
struct EngineOps {
  using Result = std::expected<quorin_render::RenderModel, quorin_engine::EngineError>;
  std::function<Result(const quorin_model::Chart&)> render_ascensional;
  std::function<Result(const quorin_model::Chart&, std::int64_t, const std::vector<quorin_engine::PipelineRequest>&,
                       const quorin_engine::ComposeOptions&)>
      compose_with_options;
  std::function<Result(const quorin_model::Chart&, std::int64_t)> compose;  // no requests, default options
  std::function<quorin_render::RenderModel(const quorin_model::Chart&)> compute_mock;

  static const EngineOps& real();
};

// One engine request per enabled overlay, in the list's order.
std::vector<quorin_engine::PipelineRequest> overlay_requests(const std::vector<model::OverlayKind>& overlays);

Computed compute(const quorin_model::Chart& chart, const std::vector<model::OverlayKind>& overlays,
                 std::uint32_t harmonic, bool minor_aspects, std::int64_t time_offset, bool ascensional);
Computed compute_with(const EngineOps& ops, const quorin_model::Chart& chart,
                      const std::vector<model::OverlayKind>& overlays, std::uint32_t harmonic, bool minor_aspects,
                      std::int64_t time_offset, bool ascensional);

// The built-in sample chart (Lima, 1990-06-21 12:00 at UTC−5) with fresh ids and the label in the
// current locale.
quorin_model::Chart sample_chart();
// A mundane chart of the present moment (UTC, to the millisecond) at a place.
quorin_model::Chart now_chart(const std::string& label, double latitude, double longitude);
// The moment of an ISO text "YYYY-MM-DDTHH:MM:SS.sss" as (year, month, day, hour, minute,
// second); 2000-01-01 00:00:00 when any piece is missing or does not parse.
struct Moment {
  std::int32_t year = 2000;
  std::uint32_t month = 1, day = 1, hour = 0, minute = 0;
  double second = 0.0;
  friend bool operator==(const Moment&, const Moment&) = default;
};
Moment moment_of_iso(std::string_view iso);

}  // namespace quorin_app_glimra::engine
