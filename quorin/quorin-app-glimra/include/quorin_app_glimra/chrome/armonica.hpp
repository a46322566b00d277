#pragma once
// The harmonic wheel: the chart in the model's harmonic, aspects drawn as petals from the centre
// toward both bodies, 0° Aries at the top and longitudes clockwise. The render model already holds
// the natal harmonic; only the topocentric bodies are multiplied here.
#include <string>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::chrome::graficas::armonico {

// Path data of the petal of strength s toward longitude lon, petal length rp, centre (c, c).
std::string petal_path(float c, float rp, float lon, float s);
// A line's petal strength from its orb: 1 at orb 0 down to 0.15 at 6.8° and beyond.
float orb_strength(float orb);
// The wheel's drawing commands on a canvas of size s.
std::vector<quorin_render::draw::DrawCommand> harmonic_commands(const model::Model& m,
                                                                const quorin_render::RenderModel& render, float s,
                                                                const glimra_theme::Theme& theme);
// The wheel in the chart area's standard canvas frame (drag pans, zoom controls).
glimra_compositor::View<model::Msg> harmonic_wheel_canvas(const model::Model& m,
                                                          const quorin_render::RenderModel& render, float s,
                                                          const glimra_theme::Theme& theme, bool fill);

}  // namespace quorin_app_glimra::chrome::graficas::armonico
