#pragma once
// What the messages of the menus, the chart's context menu and the settings panel do to the model; `update` composes this set with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct Settings : Base {
  void operator()(msg::ConfigChanged&);
  void operator()(msg::ToggleOverlay&);
  void operator()(msg::SetHarmonic&);
  void operator()(msg::SetHouseSystem&);
  void operator()(msg::SetTheme&);
  void operator()(msg::ToggleWheel&);
  void operator()(msg::Rotate&);
  void operator()(msg::SetUseNow&);
  void operator()(msg::ToggleMenu&);
  void operator()(msg::MenuPick&);
  void operator()(msg::MenuStep&);
  void operator()(msg::MenuActivate&);
  void operator()(msg::CloseMenu&);
  void operator()(msg::OpenContextMenu&);
  void operator()(msg::ContextPick&);
  void operator()(msg::CloseContextMenu&);
};

}  // namespace quorin_app_glimra::handlers
