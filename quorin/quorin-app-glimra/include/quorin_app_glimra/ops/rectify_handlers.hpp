#pragma once
// What the messages of the rectification panel do to the model; `update` composes this set with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct Rectification : Base {
  void operator()(msg::NudgeTime&);
  void operator()(msg::ResetNudge&);
  void operator()(msg::AddRectEvent&);
  void operator()(msg::AdjustRectEvent&);
  void operator()(msg::RemoveRectEvent&);
  void operator()(msg::RunRectify&);
  void operator()(msg::ApplyRectify&);
  void operator()(msg::SetDirectionKey&);
  void operator()(msg::AdjustRectSpan&);
  void operator()(msg::ComputeTriggers&);
};

}  // namespace quorin_app_glimra::handlers
