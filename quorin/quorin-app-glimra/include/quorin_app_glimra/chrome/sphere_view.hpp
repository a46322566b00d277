#pragma once
// The 3D view's canvas node: the GPU sphere painted into the node, its labels drawn over it.
#include <memory>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "quorin_app_glimra/chrome/sphere_gpu.hpp"
#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::chrome::graficas {

// The node (100 % × 100 %, canvas background) with the GPU painter and the label painter; the
// caller adds the drag handler and the controls.
glimra_compositor::View<model::Msg> gpu_sphere_canvas(const model::Model& m, const quorin_render::RenderModel& render);

// Every label that projects into the rectangle: signs and bodies as their glyphs, text centred.
void paint_sphere_labels(scene2d::Scene& scene, glimra_text::Typesetter& ts, const glimra_layout::LayoutRect& rect,
                         const std::vector<sphere_gpu::SphereLabel>& labels, model::Quat q, float distance);

}  // namespace quorin_app_glimra::chrome::graficas
