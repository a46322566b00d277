#pragma once
// The birth-time rectification panel: the time nudge, the arc key, the known events, the sweep's
// best result with its error profile, the RQ triggers and the topocentric directions. It only shows
// the model and attaches messages; the update does the work.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/msg.hpp"

namespace quorin_app_glimra::chrome::rectificar {

using AppView = glimra_compositor::View<model::Msg>;

// "Jog de hora — offset -70 min".
std::string nudge_label(std::int64_t minutes);
// "mejor: -95 s  (-1 min 35 s)  ·  error 0.500".
std::string best_line(std::int64_t best_offset_s, float error);

// What the profile painter strokes in a box: the best offset's marker from top to bottom and the
// curve through the points, larger errors lower. None with fewer than two usable points (a point
// with a value that is not a number is left out).
struct ProfileStrokes {
  std::pair<float, float> marker_top, marker_bottom;
  std::vector<std::pair<float, float>> curve;
};
std::optional<ProfileStrokes> profile_strokes(const std::vector<std::pair<float, float>>& points, float best_offset,
                                              float x, float y, float w, float h);

// A small button; a disabled one shows its label muted and sends nothing.
AppView mini_btn(std::string label, model::Msg message, bool enabled, const glimra_theme::Theme& theme);
AppView rectify_view(const model::Model& m, const glimra_theme::Theme& theme);

}  // namespace quorin_app_glimra::chrome::rectificar
