#pragma once
// What the messages of the background astronomy and star results do to the model; `update` composes this set with the
// others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct Astronomy : Base {
  void operator()(msg::AstroReady&);
  void operator()(msg::StarsReady&);
};

}  // namespace quorin_app_glimra::handlers
