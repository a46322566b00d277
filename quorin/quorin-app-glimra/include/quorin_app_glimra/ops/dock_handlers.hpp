#pragma once
// What the messages of the docks: rails, drawers, widths, panels and the tool scroll do to the model; `update` composes
// this set with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct Docks : Base {
  void operator()(msg::WindowResized&);
  void operator()(msg::ToolsScroll&);
  void operator()(msg::ResizeLeftDock&);
  void operator()(msg::ResizeRightDock&);
  void operator()(msg::SaveUi&);
  void operator()(msg::TogglePanel&);
  void operator()(msg::DockRailClick&);
  void operator()(msg::DockMove&);
  void operator()(msg::Sidebar&);
  void operator()(msg::ActivateTool&);
};

}  // namespace quorin_app_glimra::handlers
