#pragma once
// A placeholder that fills its positioned parent with `base` and a `highlight` band sweeping
// from left to right once every 1.4 s, measured from the moment the view was built.
#include <chrono>
#include <utility>

#include "glimra_compositor/view.hpp"
#include "scene2d/scene.hpp"

namespace glimra_widget_skeleton {

using glimra_compositor::Color;

struct SkeletonPalette {
  Color base;
  Color highlight;
};

// The sweep's phase in 0..1 after `elapsed` seconds; 0 for 0, negative, infinite or NaN.
double progreso_shimmer(float elapsed);
// The band's start and end offsets for a node `width` wide at `phase`.
std::pair<double, double> banda_shimmer(double width, double phase);
// Paints the placeholder into `r` as it looks `elapsed` seconds after the start.
void paint_skeleton(scene2d::Scene& scene, glimra_layout::LayoutRect r, const SkeletonPalette& palette, float elapsed);

template <class Msg>
glimra_compositor::View<Msg> skeleton_view(SkeletonPalette palette) {
  using glimra_layout::Dimension;
  const auto start = std::chrono::steady_clock::now();
  glimra_compositor::View<Msg> v;
  auto& s = v.style();
  s.position = glimra_layout::Position::Absolute;
  s.inset = {Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};
  s.size = {Dimension::percent(100), Dimension::percent(100)};
  s.flex_shrink = 1;
  v.paint_with([palette, start](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
    const float t = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    paint_skeleton(scene, r, palette, t);
  });
  return v;
}

}  // namespace glimra_widget_skeleton
