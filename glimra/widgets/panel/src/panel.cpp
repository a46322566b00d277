#include "glimra_widget_panel/panel.hpp"

#include <algorithm>
#include <cmath>

namespace glimra_widget_panel {

namespace {
float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
Color shaded(Color c, float d) { return {unit(c.r + d), unit(c.g + d), unit(c.b + d), c.a}; }
}  // namespace

Color PanelStyle::bg_top() const { return shaded(bg, shade); }
Color PanelStyle::bg_bot() const { return shaded(bg, -shade); }

void PanelSignaturePainter::operator()(scene2d::Scene& scene, glimra_text::Typesetter&,
                                       glimra_layout::LayoutRect r) const {
  if (!(r.width > 0 && r.height > 0)) return;
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  // A negative radius is read by its size everywhere, the accent line included, so the line
  // never reaches past the rounded corners or outside the node.
  const double radius = std::abs(style.radius);
  const double rr = std::min(radius, std::min(w, h) / 2);
  const scene2d::Gradient g =
      scene2d::Gradient::linear({x, y}, {x, y + h}, {{0.0f, style.bg_top()}, {1.0f, style.bg_bot()}});
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, g, std::nullopt,
             scene2d::RoundedRect(scene2d::Rect{x, y, x + w, y + h}, rr));
  if (style.signature_alpha > 0 && w > 2 * radius + 4) {
    Color c = style.signature;
    c.a *= style.signature_alpha;
    scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, c, std::nullopt,
               scene2d::Rect{x + radius, y, x + w - radius, y + 1});
  }
}

}  // namespace glimra_widget_panel
