#pragma once
// The "Cielo" chart view: the observer's sky of the chart's place and moment, once its astronomy
// state has arrived, with the zenith/nadir switch above it.
#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::view {

// The computing line while the model has no astronomy state; otherwise the switch and the sky
// canvas in a column (filling the body, or a fixed square of `size` in a mosaic cell).
glimra_compositor::View<model::Msg> sky_view(const model::Model& m, const glimra_theme::Theme& theme, float size,
                                             bool fill);

}  // namespace quorin_app_glimra::view
