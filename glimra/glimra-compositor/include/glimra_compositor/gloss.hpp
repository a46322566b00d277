#pragma once
// Finishing touches of filled widget shapes.
//
// The gloss several widgets finish a filled shape with: white at `alpha` at the top fading to
// transparent white at the middle, over the rounded rectangle of the node.
#include <algorithm>

#include "glimra_layout/layout.hpp"
#include "scene2d/scene.hpp"

namespace glimra_compositor {

inline void paint_gloss(scene2d::Scene& scene, glimra_layout::LayoutRect r, double radius, float alpha) {
  if (!(r.width > 0 && r.height > 0)) return;
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  const double rr = std::min(radius, std::min(w, h) / 2);
  const scene2d::Gradient g = scene2d::Gradient::linear(
      {x, y}, {x, y + h / 2}, {{0.0f, scene2d::Color{1, 1, 1, alpha}}, {1.0f, scene2d::Color{1, 1, 1, 0}}});
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, g, std::nullopt,
             scene2d::RoundedRect(scene2d::Rect{x, y, x + w, y + h}, rr));
}

// A soft highlight on a round knob or dot: a white disc at `alpha`, centred horizontally and
// `cy` of the height down, radius 0.18 of the width (at least 1).
inline void paint_highlight(scene2d::Scene& scene, glimra_layout::LayoutRect r, double cy, float alpha) {
  if (!(r.width > 0 && r.height > 0)) return;
  const double w = r.width, h = r.height;
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, scene2d::Color{1, 1, 1, alpha}, std::nullopt,
             scene2d::Circle{{r.x + 0.5 * w, r.y + cy * h}, std::max(0.18 * w, 1.0)});
}

}  // namespace glimra_compositor
