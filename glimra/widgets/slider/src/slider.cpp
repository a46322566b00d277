/*
 * Provides the slider's value arithmetic, its value text and the painting of its filled part.
 * step_value, value_at_x and valor_de_gesto turn key steps and pointer positions into values kept
 * inside the range. drag_step adds up a drag's change in value units. format_value picks the
 * number of decimals from the size of the value. paint_fill lays a gradient and a gloss over the
 * fill rectangle.
 */
#include "glimra_widget_slider/slider.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/float_text.hpp"

namespace glimra_widget_slider {

namespace {
// Lower bound for divisors, so a zero width or an empty range never divides by zero.
constexpr float kEps = 1.1920929e-7f;

float clamp01(float t) { return std::fmin(std::fmax(t, 0.0f), 1.0f); }

// White linear gradient that runs from alpha/255 at the top edge to transparent at half the
// height.
scene2d::Gradient gloss(glimra_layout::LayoutRect r, std::uint8_t alpha) {
  const Color top{1, 1, 1, alpha * (1.0f / 255.0f)};
  return scene2d::Gradient::linear({r.x, r.y}, {r.x, r.y + r.height / 2.0}, {{0, top}, {1, Color{1, 1, 1, 0}}});
}
}  // namespace

SliderPalette SliderPalette::defaults() {
  SliderPalette p;
  p.track = Color::rgba8(0x24, 0x2A, 0x38);
  p.fill = Color::rgba8(0x6E, 0x8C, 0xDC);
  p.track_hover = Color::rgba8(0x36, 0x40, 0x56);
  p.label = Color::rgba8(0x8C, 0x98, 0xAA);
  p.value = Color::rgba8(0xD6, 0xDE, 0xE8);
  return p;
}

// The bounds may come in either order, and a NaN bound returns value unchanged; e.g. 5 with bounds
// 10 and 0, step 2, three steps gives 11, which is clamped to 10.
float step_value(float value, float a, float b, float step, std::int32_t steps) {
  if (std::isnan(a) || std::isnan(b)) return value;
  const float lo = std::min(a, b), hi = std::max(a, b);
  const float v = value + step * static_cast<float>(steps);
  return std::min(std::max(v, lo), hi);
}

float value_at_x(float x, float width, float min, float max) {
  return min + clamp01(x / std::fmax(width, kEps)) * (max - min);
}

float valor_de_gesto(float start_x, float dx, float width, float min, float max) {
  return value_at_x(start_x + dx, width, min, max);
}

// The decimals are chosen from the unrounded magnitude, so 9.999 stays in the two-decimal band and
// prints "+10.00"; -0 gets no plus because signbit is set.
std::string format_value(float v) {
  const float m = std::fabs(v);
  if (m >= 1000) return base::fixed_f64(v, 0);
  if (m >= 10) return base::fixed_f64(v, 1);
  std::string s = base::fixed_f64(v, 2);
  if (!std::isnan(v) && !std::signbit(v)) s.insert(0, 1, '+');
  return s;
}

namespace detail {

// Clamped share of the range; 90 in 0..360 gives 0.25, and max <= min falls back to the kEps
// divisor.
float filled_fraction(float value, float min, float max) { return clamp01((value - min) / std::fmax(max - min, kEps)); }

void paint_fill(scene2d::Scene& scene, glimra_layout::LayoutRect r, double radius, float t,
                const std::optional<std::array<Color, 4>>& gradient) {
  // The negated comparisons also reject NaN sizes.
  if (!(r.width > 0) || !(r.height > 0)) return;
  // The radius loses its sign and is capped at half the shorter side.
  const double rad = std::min(std::fabs(radius), std::min<double>(r.width, r.height) / 2);
  const scene2d::RoundedRect shape({r.x, r.y, r.x + r.width, r.y + r.height}, rad);
  const auto fill = [&](scene2d::Brush b) {
    scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, b, std::nullopt, shape);
  };
  if (gradient) {
    const auto& c = *gradient;
    // The gradient spans the whole track; the filled part shows its first t of it.
    fill(scene2d::Gradient::linear({r.x, r.y}, {r.x + r.width / std::fmax(t, 0.001f), r.y + r.height},
                                   {{0, c[0]}, {1.0f / 3, c[1]}, {2.0f / 3, c[2]}, {1, c[3]}}));
    // A gloss at alpha 34 goes over the gradient; without a gradient, only the gloss at alpha 40
    // is drawn here.
    fill(gloss(r, 34));
  } else {
    fill(gloss(r, 40));
  }
}

// Finishing resets the sum to 0 and reports no change; otherwise pixels scale by range over track
// width, with the width floored at 1 px. For example, 10 px on 120 px over 0..360 adds 30.
DragStep drag_step(float accumulated, bool finished, float dx, float min, float max, float track_width) {
  if (finished) return {0, false};
  return {accumulated + dx * (max - min) / std::fmax(track_width, 1.0f), true};
}

}  // namespace detail
}  // namespace glimra_widget_slider
