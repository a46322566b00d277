#pragma once
// What a dock shows when its rail item is a tool category: the category's panels one below the
// other, each folding under its header, in a vertical scroll; the height model that scroll and
// `update` share; and the tooth each dock item offers to the shell host.
#include <cstddef>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "sholt_host/sholt_host.hpp"

namespace quorin_app_glimra::tools {

// Content height of a category's panel stack: 32, plus 34 per header, plus rows × 20 + 22 for
// every unfolded panel.
float tools_content_h(model::ToolCat category, const model::Model& m);
// The tool scroll's viewport: the window height less the bars, at least 60.
float tools_viewport_h(const model::Model& m);
// What the scroll and the update use: the height model raised to the stack's height as last
// painted, and the viewport the dock gave the scroll on the last paint (the estimate before).
struct ToolsExtent {
  float content = 0.0f;
  float viewport = 0.0f;
};
ToolsExtent tools_extent(model::ToolCat category, const model::Model& m);
// The category the docks show (right dock first), none when both show the tree or nothing.
std::optional<model::ToolCat> shown_tool_cat(const model::Model& m);

glimra_compositor::View<model::Msg> dock_tool_content(model::ToolCat category, const model::Model& m,
                                                      const glimra_theme::Theme& theme);

sholt_host::HostedTooth dock_item_tooth(model::DockItem item);

}  // namespace quorin_app_glimra::tools
