#include "glimra_widget_rag_sidebar/state.hpp"

#include <cmath>

namespace glimra_widget_rag_sidebar {

void RagSidebarState::update(RagSidebarMsg msg) {
  using K = RagSidebarMsg::Kind;
  // Hiding closes the drawer unless it is pinned open (fixed, no auto-hide) or the user is typing.
  const auto may_close = [this] { return (!fixed || auto_hide) && !search_focused; };
  switch (msg.kind) {
    case K::Tooth: {
      const std::size_t id = msg.id;
      revealed = true;
      const bool same = active == id;
      if (!two_step) {
        if (same) {
          active.reset();
          last.reset();
        } else {
          active = last = id;
        }
      } else if (same) {
        last = id;
        active.reset();
      } else if (active || last == id) {
        // Switching between open panels, or the second click on a selected tooth, opens it.
        active = last = id;
      } else {
        last = id;
      }
      break;
    }
    case K::SetRailOutside: rail_outside = msg.value; break;
    case K::SetFixed: fixed = msg.value; break;
    case K::ToggleFixed: fixed = !fixed; break;
    case K::SetAutoHide:
      auto_hide = msg.value;
      if (msg.value) active.reset();
      revealed = !msg.value;
      break;
    case K::SetTwoStep: two_step = msg.value; break;
    case K::SetGlass: glass = msg.value; break;
    case K::Resize:
      // fmax/fmin ignore a NaN operand, so a NaN width or delta lands on the lower bound.
      width = std::fmin(kMaxWidth, std::fmax(kMinWidth, width + msg.delta));
      break;
    case K::ToggleLayout: layout_open = !layout_open; break;
    case K::SetSearchFocus: search_focused = msg.value; break;
    case K::SetSearch: search = std::move(msg.text); break;
    case K::Reveal:
      revealed = msg.value;
      if (msg.value) {
        // The panel that was open before the sidebar hid comes back.
        if (fixed && auto_hide && !active) active = last;
      } else if (may_close()) {
        active.reset();
      }
      break;
    case K::Dismiss:
      revealed = false;
      layout_open = false;
      if (may_close()) active.reset();
      break;
  }
}

}  // namespace glimra_widget_rag_sidebar
