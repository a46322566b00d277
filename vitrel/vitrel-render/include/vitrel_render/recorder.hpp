/*
 * PlanRecorder turns every Canvas call, text and clips included, into the matching plan command.
 * plan() reads the list during recording. take() can only be called on an rvalue and moves the
 * list out.
 */
#pragma once
// A canvas that only records: every call becomes one command of its plan, values unchanged.
#include "vitrel_render/canvas.hpp"
#include "vitrel_render/plan.hpp"

namespace vitrel_render {

class PlanRecorder final : public Canvas {
 public:
  void stroke_line(float x0, float y0, float x1, float y1, const StrokeStyle& style) override;
  void stroke_rect(const Rect& rect, const StrokeStyle& style) override;
  void stroke_polyline(std::span<const float> points, const StrokeStyle& style) override;
  void fill_triangle_strip(std::span<const float> points, std::span<const Color> colors) override;
  void fill_rect(const Rect& rect, const Color& color) override;
  void draw_text(float x, float y, std::string_view text, const Color& color, float size) override;
  void push_clip(const Rect& rect) override;
  void pop_clip() override;

  const RenderPlan& plan() const { return plan_; }
  // Leaves this recorder's plan moved-from, so it is meant to be the recorder's last use.
  RenderPlan take() && { return std::move(plan_); }

 private:
  RenderPlan plan_;
};

}  // namespace vitrel_render
