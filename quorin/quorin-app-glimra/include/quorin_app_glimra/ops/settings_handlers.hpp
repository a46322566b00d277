#pragma once
// What the messages of the menus, the chart's context menu and the settings panel do to the model; `update` composes
// this set with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

// The theme a start with these settings shows: "Print" in print mode; otherwise "Dark" or
// "Light", replaced by the shared configuration's variant when it names a theme, with its accent.
// Switching themes gives the same palette, so a switch and a restart never disagree.
glimra_theme::Theme theme_for(const model::QuorinConfig& cfg, const vuxo_config::VuxoConfig& shared);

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
