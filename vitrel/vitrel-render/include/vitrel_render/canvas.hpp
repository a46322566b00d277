#pragma once
// The 2D drawing interface shared by drawing code: pixels with y down as f32, colours as straight
// RGBA f32 in 0..1. Point lists are flat (x0, y0, x1, y1, …); a trailing odd value is ignored.
#include <cstddef>
#include <span>
#include <string_view>

namespace vitrel_render {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // (x, y) is the top-left corner
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

struct StrokeStyle {
  Color color;
  float width = 1;
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

// Number of points in a flat point list.
inline std::size_t point_count(std::span<const float> points) { return points.size() / 2; }

// The 8-bit value of a channel: NaN → 0, below 0 → 0, above 1 → 255, otherwise rounded.
unsigned quantize_channel(float c);

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void stroke_line(float x0, float y0, float x1, float y1, const StrokeStyle& style) = 0;
  virtual void stroke_rect(const Rect& rect, const StrokeStyle& style) = 0;
  virtual void stroke_polyline(std::span<const float> points, const StrokeStyle& style) = 0;
  // One triangle per three consecutive points, each vertex with its own colour.
  virtual void fill_triangle_strip(std::span<const float> points, std::span<const Color> colors) = 0;
  virtual void fill_rect(const Rect& rect, const Color& color) = 0;
  // The shared defaults draw nothing: back ends without text or clipping ignore these calls.
  virtual void draw_text(float x, float y, std::string_view text, const Color& color, float size);
  virtual void push_clip(const Rect& rect);
  virtual void pop_clip();
};

}  // namespace vitrel_render
