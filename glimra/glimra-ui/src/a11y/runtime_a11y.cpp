// The runtime's side of accessibility: publishing the main view's tree after each frame and
// answering the adapter's requests on the UI thread.
#include "glimra_ui/runtime.hpp"

namespace glimra_ui {

namespace eventloop {

void push_a11y_tree(RuntimeState& s) {
  if (!s.a11y || !s.render_cache) return;
  // Only the main view: the overlay (dialogs, menus) is not published.
  s.a11y->update_if_active([&] {
    return a11y::build_tree_update(s.render_cache->mounted, s.render_cache->layout, s.input.focus, s.window->id());
  });
}

}  // namespace eventloop

void Runtime::handle_a11y_event(winlayer::EventLoop& loop, const user_event::Accessibility& e) {
  if (!state_) return;
  RuntimeState& s = *state_;
  using Kind = user_event::Accessibility::Kind;
  switch (e.kind) {
    case Kind::InitialTree:
      if (s.render_cache) {
        eventloop::push_a11y_tree(s);
      } else {
        s.window->request_redraw();  // the frame pushes it
      }
      return;
    case Kind::Deactivated: return;
    case Kind::Action: break;
  }
  // Ids name positions in the current main tree; anything else is ignored.
  if (e.target < a11y::kFirstNodeId) return;
  // A message applied since the last frame dropped its tree: as for a pointer press, the tree of
  // the current model is built, so that the request is not lost (the bus has already said yes).
  if (!s.render_cache) eventloop::build_hit_cache(s, app_, loop);
  const auto& nodes = s.render_cache->mounted.nodes;
  const std::uint64_t index = e.target - a11y::kFirstNodeId;
  if (index >= nodes.size()) return;
  const auto i = static_cast<std::size_t>(index);
  switch (static_cast<a11y::Action>(e.action)) {
    case a11y::Action::Click: {
      const auto t = a11y::click_target(nodes, i);
      if (!t) return;
      const auto& n = nodes[*t];
      MsgBox m;
      if (const auto& at = n.r().on_click_at) {
        if (auto r = s.render_cache->layout.get(n.layout_node)) m = (*at)(r->width / 2, r->height / 2);
      } else {
        m = n.on_click;
      }
      if (m) apply(loop, std::move(m));
      return;
    }
    case a11y::Action::Focus:
      s.input.focus = nodes[i].r().focus_id;
      s.invalidar_render();
      s.window->request_redraw();
      return;
    default: return;
  }
}

}  // namespace glimra_ui
