#pragma once
// The message handlers' common ground. Each domain (library, dialog, chart view, settings, docks,
// rectification, astronomy, timers) has one handler set beside its operations, a struct with one
// `operator()` per message it owns; `update` derives one dispatcher from all of them, so a message
// that no set handles, or that two sets handle, does not compile.
#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/msg.hpp"

namespace quorin_app_glimra::handlers {

using model::Model;
using model::Msg;
namespace msg = model::msg;

// What a handler works on: the model it changes and the handle that starts background work.
struct Base {
  Model& m;
  glimra_ui::Handle<Msg>& handle;
};

}  // namespace quorin_app_glimra::handlers
