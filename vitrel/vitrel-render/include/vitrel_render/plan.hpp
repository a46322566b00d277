/*
 * Each canvas call is recorded as one alternative of the RenderCmd variant, and RenderPlan keeps
 * the commands in call order in a single vector. The defaulted equality on every struct compares
 * whole commands member by member, so a recorded command can be checked against an expected one in
 * one expression. Clip pushes and pops are separate commands, so a reader of the plan must pair
 * them itself. Nothing in this header checks that pairing.
 */
#pragma once
// A recorded list of canvas calls; every command owns copies of its points, colours and text.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "vitrel_render/canvas.hpp"

namespace vitrel_render {

struct PushClip {
  Rect rect;
  friend bool operator==(const PushClip&, const PushClip&) = default;
};
struct PopClip {
  friend bool operator==(const PopClip&, const PopClip&) = default;
};
struct FillRect {
  Rect rect;
  Color color;
  friend bool operator==(const FillRect&, const FillRect&) = default;
};
struct StrokeRect {
  Rect rect;
  StrokeStyle style;
  friend bool operator==(const StrokeRect&, const StrokeRect&) = default;
};
struct StrokeLine {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  StrokeStyle style;
  friend bool operator==(const StrokeLine&, const StrokeLine&) = default;
};
struct StrokePolyline {
  // Flattened x,y pairs, stored exactly as given, including an odd trailing value.
  std::vector<float> points;
  StrokeStyle style;
  friend bool operator==(const StrokePolyline&, const StrokePolyline&) = default;
};
struct FillTriangleStrip {
  std::vector<float> points;
  // May hold fewer colours than there are points; each back end decides what the missing vertices
  // get.
  std::vector<Color> colors;
  friend bool operator==(const FillTriangleStrip&, const FillTriangleStrip&) = default;
};
struct DrawText {
  float x = 0, y = 0;
  std::string text;
  Color color;
  float size = 0;
  friend bool operator==(const DrawText&, const DrawText&) = default;
};

using RenderCmd =
    std::variant<PushClip, PopClip, FillRect, StrokeRect, StrokeLine, StrokePolyline, FillTriangleStrip, DrawText>;

class RenderPlan {
 public:
  // Appends one command; an alternative is built in place inside the list.
  template <class Cmd>
    requires std::is_constructible_v<RenderCmd, Cmd&&>
  void push(Cmd&& cmd) {
    cmds_.emplace_back(std::forward<Cmd>(cmd));
  }
  const std::vector<RenderCmd>& cmds() const { return cmds_; }

 private:
  std::vector<RenderCmd> cmds_;
};

}  // namespace vitrel_render
