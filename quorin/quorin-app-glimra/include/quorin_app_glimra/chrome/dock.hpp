#pragma once
// The two docks beside the chart area: the model's dock lists and flags turned into the dock
// sidebar's input (a rail of teeth and a drawer with the active item's content), the narrow-window
// drawer mode, and a dock's layout-options overlay.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "glimra_widget_rag_sidebar/palette.hpp"
#include "glimra_widget_rag_sidebar/state.hpp"
#include "glimra_widget_rag_sidebar/teeth.hpp"
#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::chrome::dock {

using AppView = glimra_compositor::View<model::Msg>;

// Below this window width (or when the shell host draws the rail) one drawer at most is open.
inline constexpr float kDrawerModeBelow = 920.0f;
inline constexpr float kRailWidth = 40.0f;
inline constexpr float kCardWidth = 238.0f;

// The stack of tool panels of one category, built by the application.
using ToolContentFn = std::function<AppView(model::ToolCat)>;

bool drawer_mode(const model::Model& m);
// The item whose drawer side `side` shows now, or none when its drawer is closed.
std::optional<model::DockItem> open_drawer(const model::Model& m, std::uint8_t side);
// The rail's label of an item ("Biblioteca", "Principal", …).
std::string tooth_label(model::DockItem item);
// One tooth per item of the side's list, in item order.
std::vector<glimra_widget_rag_sidebar::RagTooth<model::Msg>> teeth(const model::Model& m, std::uint8_t side);
// The widget state for this frame: the stored state with the open drawer's item as the active
// tooth and the effective active item as the last one.
glimra_widget_rag_sidebar::RagSidebarState sidebar_state(const model::Model& m, std::uint8_t side);
// A tooth selection becomes a rail click (ids of 5 or more stand for the library), any other
// widget message the side's sidebar message.
model::Msg map_sidebar_msg(std::uint8_t side, const glimra_widget_rag_sidebar::RagSidebarMsg& msg);

glimra_widget_rag_sidebar::RagPalette dock_palette(const glimra_theme::Theme& theme);

// The dock of side 0 (left) or 1 (right), or none when its list is empty or it is hidden.
std::optional<AppView> dock_sidebar(std::uint8_t side, const model::Model& m, const glimra_theme::Theme& theme,
                                    const ToolContentFn& tool_content);
// The layout-options card of the side whose overlay is open (the left first), over a backdrop
// that closes it; none when neither is open.
std::optional<AppView> dock_multiselect_overlay(const model::Model& m, const glimra_theme::Theme& theme);
// The card's left edge for the left dock.
float left_card_x(const model::Model& m);

}  // namespace quorin_app_glimra::chrome::dock
