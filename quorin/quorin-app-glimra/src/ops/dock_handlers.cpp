/*
 * Handles dock and sidebar messages: window size, tool list scrolling, dock widths, panel toggles,
 * rail clicks, moving items between the docks, and tool activation. The model keeps an active item
 * for each side and a dock_focus of 0 for the left, 1 for the right, or 2 after a repeat click
 * releases focus. rail_click keeps these in step for both rail clicks and tool activation.
 * Handlers that change the layout save the UI state afterwards.
 */
#include "quorin_app_glimra/ops/dock_handlers.hpp"

#include <algorithm>
#include <vector>

#include "glimra_widget_scroll/scroll.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/panels/tool_dock.hpp"

namespace quorin_app_glimra::handlers {

namespace {

// Side 0 left, else right: the shown item's side logic shared by rail clicks and tool activation.
void rail_click(Model& m, std::uint8_t side, model::DockItem item) {
  // Clicking the item already shown moves focus to 2 when this side has focus, or to this side
  // when the other side has it. Any other click focuses this side.
  const std::uint8_t me = side == 0 ? 0 : 1;
  const auto shown = m.dock_active(me);
  auto& active = me == 0 ? m.dock_left_active : m.dock_right_active;
  active = item;
  if (shown && *shown == item && m.dock_focus != 2)
    m.dock_focus = m.dock_focus == me ? 2 : me;
  else
    m.dock_focus = me;
}

bool lists(const std::vector<model::DockItem>& dock, model::DockItem item) {
  return std::find(dock.begin(), dock.end(), item) != dock.end();
}

}  // namespace

void Docks::operator()(msg::WindowResized& w) { m.window = {w.width, w.height}; }

void Docks::operator()(msg::ToolsScroll& s) {
  const auto cat = tools::shown_tool_cat(m);
  const tools::ToolsExtent e =
      cat ? tools::tools_extent(*cat, m) : tools::ToolsExtent{0.0f, tools::tools_viewport_h(m)};
  m.tools_scroll = glimra_widget_scroll::clamp_offset(m.tools_scroll + s.dy, e.content, e.viewport);
}

void Docks::operator()(msg::ResizeLeftDock& r) { m.nav_w = std::clamp(m.nav_w + r.dx, 160.0f, 460.0f); }

// Dragging right (positive dx) narrows the right dock; widths stay within 240 to 620.
void Docks::operator()(msg::ResizeRightDock& r) { m.tools_w = std::clamp(m.tools_w - r.dx, 240.0f, 620.0f); }

void Docks::operator()(msg::SaveUi&) { chart_ops::save_ui(m); }

void Docks::operator()(msg::TogglePanel& p) {
  m.toggle_panel(p.panel);
  chart_ops::save_ui(m);
}

void Docks::operator()(msg::DockRailClick& d) {
  rail_click(m, d.side, d.item);
  chart_ops::save_ui(m);
}

void Docks::operator()(msg::DockMove& d) {
  // Only item values 0 to 4 map to a DockItem. A move to the side that already lists the item is
  // ignored.
  if (d.item >= 5) return;
  const auto item = static_cast<model::DockItem>(d.item);
  const bool to_right = d.side != 0;
  if (lists(to_right ? m.dock_right : m.dock_left, item)) return;
  m.dock_move(item, to_right);
  chart_ops::save_ui(m);
}

void Docks::operator()(msg::Sidebar& s) {
  // The kind is read before msg is moved into the sidebar. Only a resize copies both widths back
  // into nav_w and tools_w and saves.
  const bool resize = s.msg.kind == glimra_widget_rag_sidebar::RagSidebarMsg::Kind::Resize;
  (s.side == 0 ? m.sidebar_left : m.sidebar_right).update(std::move(s.msg));
  if (!resize) return;
  m.nav_w = m.sidebar_left.width;
  m.tools_w = m.sidebar_right.width;
  chart_ops::save_ui(m);
}

void Docks::operator()(msg::ActivateTool& a) {
  if (a.item < 0 || a.item >= 5) return;
  const auto item = static_cast<model::DockItem>(a.item);
  // The tool opens on the left when the left dock lists it, and on the right otherwise.
  rail_click(m, lists(m.dock_left, item) ? 0 : 1, item);
  chart_ops::save_ui(m);
}

}  // namespace quorin_app_glimra::handlers
