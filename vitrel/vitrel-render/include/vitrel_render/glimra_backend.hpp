#pragma once
// A canvas over the toolkit's vector scene: strokes with round joins and caps, non-zero fills,
// text set with the typesetter. Clips are ignored.
#include "glimra_text/typesetter.hpp"
#include "scene2d/scene.hpp"
#include "vitrel_render/canvas.hpp"

namespace vitrel_render {

class SceneCanvas final : public Canvas {
 public:
  SceneCanvas(scene2d::Scene& scene, glimra_text::Typesetter& typesetter) : scene_(scene), ts_(typesetter) {}
  void stroke_line(float x0, float y0, float x1, float y1, const StrokeStyle& style) override;
  void stroke_rect(const Rect& rect, const StrokeStyle& style) override;
  void stroke_polyline(std::span<const float> points, const StrokeStyle& style) override;
  // Each triangle in one colour: the mean of its vertices' colours that exist (transparent
  // black when none does).
  void fill_triangle_strip(std::span<const float> points, std::span<const Color> colors) override;
  void fill_rect(const Rect& rect, const Color& color) override;
  void draw_text(float x, float y, std::string_view text, const Color& color, float size) override;

 private:
  scene2d::Scene& scene_;
  glimra_text::Typesetter& ts_;
};

}  // namespace vitrel_render
