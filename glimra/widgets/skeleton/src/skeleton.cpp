#include "glimra_widget_skeleton/skeleton.hpp"

#include <algorithm>
#include <cmath>

namespace glimra_widget_skeleton {

double progreso_shimmer(float elapsed) {
  if (!std::isfinite(elapsed) || elapsed <= 0.0f) return 0.0;
  // In single precision, so that a whole number of sweeps (1.4 s) gives exactly 0.
  const float cycles = elapsed / 1.4f;
  return std::clamp(static_cast<double>(cycles - std::floor(cycles)), 0.0, 1.0);
}

std::pair<double, double> banda_shimmer(double width, double phase) {
  const double band = std::max(0.5 * width, 40.0);
  // NaN would pass std::clamp unchanged; it is read as the start of the sweep.
  const double p = std::isnan(phase) ? 0.0 : std::clamp(phase, 0.0, 1.0);
  const double start = (width + band) * p - band;
  return {start, start + band};
}

void paint_skeleton(scene2d::Scene& scene, glimra_layout::LayoutRect r, const SkeletonPalette& palette, float elapsed) {
  if (!(r.width > 0 && r.height > 0)) return;
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  const auto [start, end] = banda_shimmer(w, progreso_shimmer(elapsed));
  const scene2d::Gradient g =
      scene2d::Gradient::linear({x + start, y + h / 2}, {x + end, y + h / 2},
                                {{0.0f, palette.base}, {0.5f, palette.highlight}, {1.0f, palette.base}});
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, g, std::nullopt,
             scene2d::RoundedRect(scene2d::Rect{x, y, x + w, y + h}, std::min(std::min(w, h) / 2, 4.0)));
}

}  // namespace glimra_widget_skeleton
