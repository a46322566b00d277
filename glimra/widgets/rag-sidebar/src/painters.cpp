/*
 * Scene painters for the sidebar. Each painter takes a layout rectangle, returns without drawing
 * unless the rectangle has positive width and height, and fills with the non-zero rule and the
 * identity transform. Alpha bytes are scaled to 0..1 through kByte.
 */
#include "glimra_widget_rag_sidebar/painters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimra_widget_rag_sidebar {

namespace {
// Also true for NaN sizes, because every comparison with NaN is false.
bool empty(glimra_layout::LayoutRect r) { return !(r.width > 0 && r.height > 0); }
constexpr float kByte = 1.0f / 255.0f;
}  // namespace

void paint_sheen(scene2d::Scene& scene, glimra_layout::LayoutRect r, double radius, std::uint8_t top_alpha,
                 std::uint8_t bottom_alpha) {
  if (empty(r)) return;
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  // The radius loses its sign and is capped at half the shorter side: −100 on a 50 × 20 rectangle
  // gives 10.
  const double rr = std::min(std::abs(radius), std::min(w, h) / 2);
  const scene2d::Gradient g = scene2d::Gradient::linear({x, y}, {x, y + h},
                                                        {{0.0f, scene2d::Color{1, 1, 1, top_alpha * kByte}},
                                                         {0.5f, scene2d::Color{1, 1, 1, 0}},
                                                         {1.0f, scene2d::Color{0, 0, 0, bottom_alpha * kByte}}});
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, g, std::nullopt,
             scene2d::RoundedRect(scene2d::Rect{x, y, x + w, y + h}, rr));
}

void paint_pulse_halo(scene2d::Scene& scene, glimra_layout::LayoutRect r, double t, float red, float green,
                      float blue) {
  if (empty(r)) return;
  // k swings between 0.35 and 0.75 with period 2. For example, t = 0.5 gives k = 0.75, an alpha
  // byte of int(67.5) = 67 and a radius of 0.75 × half the shorter side.
  const double k = 0.55 + 0.2 * std::sin(std::numbers::pi * t);
  if (!std::isfinite(k)) return;  // a NaN or infinite phase has no halo to draw
  const int byte = std::clamp(static_cast<int>(90.0 * k), 0, 255);
  const double radius = std::abs(std::min<double>(r.width, r.height) * 0.5 * k);
  const scene2d::Point c{r.x + r.width / 2.0, r.y + r.height / 2.0};
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, scene2d::Color{red, green, blue, byte * kByte}, std::nullopt,
             scene2d::Circle{c, radius});
}

namespace unified {

void paint_dotted_line(scene2d::Scene& scene, glimra_layout::LayoutRect r, scene2d::Color color) {
  if (empty(r) || !std::isfinite(r.x) || !std::isfinite(r.width)) return;
  const double x = r.x, w = r.width;
  const double cy = r.y + r.height / 2.0;
  // Dots are counted rather than stepped, so a huge width cannot stall the loop on a step that
  // no longer changes the position; no screen is wider than the cap.
  const double fit = std::floor((w - 14.0) / 5.0) + 1;
  // Traced: a width of 40 gives floor(5.2) + 1 = 6 dots, 6, 11 … 31 px in from x. A width of 13.5
  // gives floor(−0.1) + 1 = 0, so nothing is drawn.
  if (!(fit >= 1)) return;
  const int count = static_cast<int>(std::min(fit, 100000.0));
  for (int k = 0; k < count; ++k) {
    // Each dot is a 2 × 2 rounded square centred vertically on cy.
    const double left = x + 6 + 5.0 * k;
    scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, color, std::nullopt,
               scene2d::RoundedRect(scene2d::Rect{left, cy - 1, left + 2, cy + 1}, 1));
  }
}

}  // namespace unified

}  // namespace glimra_widget_rag_sidebar
