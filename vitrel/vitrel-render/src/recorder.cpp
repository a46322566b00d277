/*
 * Each override wraps its arguments in the matching plan command and pushes it. Spans and the
 * string_view are copied into owned vectors and a string, so the caller's buffers may go away
 * after the call returns. Nothing is validated or dropped: empty text, odd-length point lists and
 * out-of-range colours are stored as given.
 */
#include "vitrel_render/recorder.hpp"

namespace vitrel_render {

void PlanRecorder::stroke_line(float x0, float y0, float x1, float y1, const StrokeStyle& style) {
  plan_.push(StrokeLine{x0, y0, x1, y1, style});
}
void PlanRecorder::stroke_rect(const Rect& rect, const StrokeStyle& style) { plan_.push(StrokeRect{rect, style}); }
void PlanRecorder::stroke_polyline(std::span<const float> points, const StrokeStyle& style) {
  plan_.push(StrokePolyline{{points.begin(), points.end()}, style});
}
void PlanRecorder::fill_triangle_strip(std::span<const float> points, std::span<const Color> colors) {
  plan_.push(FillTriangleStrip{{points.begin(), points.end()}, {colors.begin(), colors.end()}});
}
void PlanRecorder::fill_rect(const Rect& rect, const Color& color) { plan_.push(FillRect{rect, color}); }
void PlanRecorder::draw_text(float x, float y, std::string_view text, const Color& color, float size) {
  plan_.push(DrawText{x, y, std::string(text), color, size});
}
void PlanRecorder::push_clip(const Rect& rect) { plan_.push(PushClip{rect}); }
void PlanRecorder::pop_clip() { plan_.push(PopClip{}); }

}  // namespace vitrel_render
