#pragma once
// What the messages of the timers: the hourly today refresh, the empty-state animation and the menu tween do to the
// model; `update` composes this set with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct Timers : Base {
  void operator()(msg::HourTick&);
  void operator()(msg::AnimTick&);
  void operator()(msg::MotionTick&);
};

}  // namespace quorin_app_glimra::handlers
