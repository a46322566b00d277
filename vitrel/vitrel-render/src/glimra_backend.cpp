/*
 * SceneCanvas turns each canvas call into scene2d fill or stroke commands with an identity
 * transform and colours quantized to 8 bits. Every stroke gets round joins, round caps and a miter
 * limit of 4, so only the style's width and colour carry over. A triangle strip becomes one flat
 * filled triangle per consecutive triple of points, coloured with the mean of whichever vertex
 * colours exist. Text is laid out by glimra_text into the same scene through the typesetter held
 * in ts_.
 */
#include "vitrel_render/glimra_backend.hpp"

namespace vitrel_render {

namespace {

scene2d::Color quantized(const Color& c) {
  return scene2d::Color::rgba8(
      static_cast<std::uint8_t>(quantize_channel(c.r)), static_cast<std::uint8_t>(quantize_channel(c.g)),
      static_cast<std::uint8_t>(quantize_channel(c.b)), static_cast<std::uint8_t>(quantize_channel(c.a)));
}

scene2d::Stroke stroke_of(const StrokeStyle& s) {
  // Join and cap are fixed here regardless of the caller, unlike the GPU back end's square-ended,
  // unjoined segments.
  return scene2d::Stroke(s.width).with_join(scene2d::Join::Round).with_caps(scene2d::Cap::Round).with_miter_limit(4);
}

}  // namespace

void SceneCanvas::stroke_line(float x0, float y0, float x1, float y1, const StrokeStyle& style) {
  scene_.stroke(stroke_of(style), scene2d::Affine::identity(), quantized(style.color), std::nullopt,
                scene2d::Line{{x0, y0}, {x1, y1}});
}

void SceneCanvas::stroke_rect(const Rect& r, const StrokeStyle& style) {
  // The width and height are added in double, so the far corner is not rounded back to float.
  scene_.stroke(stroke_of(style), scene2d::Affine::identity(), quantized(style.color), std::nullopt,
                scene2d::Rect{r.x, r.y, static_cast<double>(r.x) + r.width, static_cast<double>(r.y) + r.height});
}

void SceneCanvas::stroke_polyline(std::span<const float> points, const StrokeStyle& style) {
  const std::size_t n = point_count(points);
  // Fewer than two whole points draws nothing; a three-float span (one point and a lone x) adds no
  // scene item.
  if (n < 2) return;
  scene2d::BezPath path;
  path.move_to({points[0], points[1]});
  for (std::size_t i = 1; i < n; ++i) path.line_to({points[2 * i], points[2 * i + 1]});
  scene_.stroke(stroke_of(style), scene2d::Affine::identity(), quantized(style.color), std::nullopt, path);
}

void SceneCanvas::fill_triangle_strip(std::span<const float> points, std::span<const Color> colors) {
  const std::size_t n = point_count(points);
  if (n < 3) return;
  // Triangle i uses points i, i+1 and i+2, so four points give two triangles: (0,1,2) and (1,2,3).
  for (std::size_t i = 0; i + 2 < n; ++i) {
    Color sum{0, 0, 0, 0};
    int count = 0;
    // Only the colours that exist are averaged. With red and blue for points 0 and 1, the first
    // triangle gets (0.5, 0, 0.5, 1), which quantizes to 128,0,128,255. The second triangle gets
    // blue alone.
    for (std::size_t k = i; k < i + 3 && k < colors.size(); ++k, ++count) {
      sum.r += colors[k].r;
      sum.g += colors[k].g;
      sum.b += colors[k].b;
      sum.a += colors[k].a;
    }
    // Avoids dividing by zero when the triangle has no colours at all; it is then transparent
    // black.
    const Color mean = count == 0 ? Color{0, 0, 0, 0}
                                  : Color{sum.r / static_cast<float>(count), sum.g / static_cast<float>(count),
                                          sum.b / static_cast<float>(count), sum.a / static_cast<float>(count)};
    scene2d::BezPath path;
    path.move_to({points[2 * i], points[2 * i + 1]});
    path.line_to({points[2 * i + 2], points[2 * i + 3]});
    path.line_to({points[2 * i + 4], points[2 * i + 5]});
    path.close_path();
    scene_.fill(scene2d::Fill::NonZero, scene2d::Affine::identity(), quantized(mean), std::nullopt, path);
  }
}

void SceneCanvas::fill_rect(const Rect& r, const Color& color) {
  scene_.fill(scene2d::Fill::NonZero, scene2d::Affine::identity(), quantized(color), std::nullopt,
              scene2d::Rect{r.x, r.y, static_cast<double>(r.x) + r.width, static_cast<double>(r.y) + r.height});
}

void SceneCanvas::draw_text(float x, float y, std::string_view text, const Color& color, float size) {
  // Empty text returns early and adds no glyph run to the scene.
  if (text.empty()) return;
  const auto q = quantized(color);
  glimra_text::TextBlock block;
  block.text = text;
  block.x = x;
  block.y = y;
  block.color = {q.r, q.g, q.b, q.a};
  block.size = size;
  block.wrap_width = std::nullopt;
  block.line_height = 1.0f;
  block.italic = false;
  block.alignment = 0;
  block.family = std::nullopt;
  glimra_text::draw_block(scene_, ts_, block);
}

}  // namespace vitrel_render
