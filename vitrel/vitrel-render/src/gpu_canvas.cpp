/*
 * GpuSceneCanvas appends to a borrowed GpuBatch. Rectangles become rect instances, every line
 * segment becomes a line instance, and each strip triangle becomes three triangle vertices.
 * Colours are quantized to 8-bit steps and scaled back to floats, so 0.5 becomes 128/255, the same
 * step the scene back end uses. line_width is a batch field assigned before each stroke; each line
 * instance stores the width that is current when it is added, so later strokes don't change
 * earlier lines.
 */
#include "vitrel_render/gpu_canvas.hpp"

namespace vitrel_render {

namespace {

float quantized_unit(float c) { return static_cast<float>(quantize_channel(c)) / 255.0f; }
glimra_raster::gpu::Rgba quantized_rgba(const Color& c) {
  return {quantized_unit(c.r), quantized_unit(c.g), quantized_unit(c.b), quantized_unit(c.a)};
}

}  // namespace

void GpuSceneCanvas::stroke_line(float x0, float y0, float x1, float y1, const StrokeStyle& style) {
  batch_.line_width = style.width;
  batch_.add_line(x0, y0, x1, y1, quantized_rgba(style.color));
}

void GpuSceneCanvas::stroke_rect(const Rect& r, const StrokeStyle& style) {
  batch_.line_width = style.width;
  const auto c = quantized_rgba(style.color);
  // The edges go clockwise from the top-left corner. For {1,2,10,20} they are
  // (1,2)→(11,2)→(11,22)→(1,22)→(1,2).
  const float x1 = r.x + r.width, y1 = r.y + r.height;
  batch_.add_line(r.x, r.y, x1, r.y, c);
  batch_.add_line(x1, r.y, x1, y1, c);
  batch_.add_line(x1, y1, r.x, y1, c);
  batch_.add_line(r.x, y1, r.x, r.y, c);
}

void GpuSceneCanvas::stroke_polyline(std::span<const float> points, const StrokeStyle& style) {
  const std::size_t n = point_count(points);
  if (n < 2) return;
  batch_.line_width = style.width;
  const auto c = quantized_rgba(style.color);
  // Segment i joins point i−1 to point i, so n points give n−1 separate quads that share no joins.
  for (std::size_t i = 1; i < n; ++i)
    batch_.add_line(points[2 * i - 2], points[2 * i - 1], points[2 * i], points[2 * i + 1], c);
}

void GpuSceneCanvas::fill_triangle_strip(std::span<const float> points, std::span<const Color> colors) {
  const std::size_t n = point_count(points);
  if (n < 3) return;
  // Colours are per vertex here, not averaged, and vertices beyond the colour list are transparent
  // black.
  const auto color = [&](std::size_t i) {
    return i < colors.size() ? quantized_rgba(colors[i]) : glimra_raster::gpu::Rgba{0, 0, 0, 0};
  };
  for (std::size_t i = 0; i + 2 < n; ++i)
    batch_.add_tri(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3], points[2 * i + 4],
                   points[2 * i + 5], color(i), color(i + 1), color(i + 2));
}

void GpuSceneCanvas::fill_rect(const Rect& r, const Color& color) {
  batch_.add_rect(r.x, r.y, r.width, r.height, quantized_rgba(color));
}

}  // namespace vitrel_render
