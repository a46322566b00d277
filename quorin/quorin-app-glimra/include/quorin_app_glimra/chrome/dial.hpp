#pragma once
// The Uranian 90° dial: the zodiac folded modulo 90°, a fixed pointer at the top and the scale,
// modality sectors and bodies turned under it by the model's dial rotation (dragged horizontally).
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::chrome::graficas::dial {

// Point at dial value v (dial degrees, 0 at the top, clockwise) and radius rho around (c, c).
std::pair<float, float> dial_point(float c, float v, float rho);
// Distance of a longitude from the pointer in dial degrees (0 … 45) at the given rotation.
float pointer_distance(float lon, float rotation);
// The dial's drawing commands on a canvas of size s.
std::vector<quorin_render::draw::DrawCommand> dial_commands(const model::Model& m,
                                                            const quorin_render::RenderModel& render, float s,
                                                            const glimra_theme::Theme& theme);
// The dial canvas under its zoom controls; a horizontal drag turns the dial.
glimra_compositor::View<model::Msg> uranian_dial_canvas(const model::Model& m, const quorin_render::RenderModel& render,
                                                        float s, const glimra_theme::Theme& theme, bool fill);

}  // namespace quorin_app_glimra::chrome::graficas::dial
