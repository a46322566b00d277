#pragma once
// Pure geometry of the celestial sphere views that the chart area already needs.
#include "quorin_app_glimra/model/orient.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::sphere_gpu {

// The orientation that turns the observer's zenith towards the viewer with the north ecliptic pole
// up on the screen (the sphere controls' "N").
model::Quat north_orient(const quorin_render::RenderModel& render);

}  // namespace quorin_app_glimra::sphere_gpu
