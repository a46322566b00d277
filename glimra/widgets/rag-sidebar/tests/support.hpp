#pragma once
// Shared pieces of the dock sidebar tests: a host message type, a palette with distinct colours
// and small readers of built views.
#include <string>
#include <variant>

#include "glimra_compositor/paint_probe.hpp"
#include "glimra_widget_rag_sidebar/view.hpp"

namespace rag_test {

using namespace glimra_widget_rag_sidebar;
using glimra_compositor::ViewNode;
using M = RagSidebarMsg;
using Msg = std::variant<RagSidebarMsg, std::string>;

inline MapFn<Msg> identity_map() {
  return map_fn<Msg>([](RagSidebarMsg m) { return Msg(std::move(m)); });
}

inline Color grey(int k) { return Color::rgba8(k, k, k); }

inline RagPalette palette() {
  RagPalette p;
  p.rail_panel = grey(10);
  p.highlight_background = grey(20);
  p.tooth_hover = grey(30);
  p.highlight_glyph = Color{1, 0.5f, 0, 0.8f};
  p.idle_glyph = Color{0, 0.5f, 1, 0.6f};
  p.panel_background = grey(40);
  p.rail_background = grey(50);
  p.search_field = grey(60);
  p.search_field_focused = grey(70);
  p.control = grey(80);
  p.control_hover = grey(90);
  p.control_pressed = grey(100);
  p.text = grey(110);
  p.muted_text = grey(120);
  p.edge = grey(130);
  p.accent = Color::rgba8(0, 200, 120);
  p.segmented = {grey(140), grey(150), grey(160), grey(170), grey(180)};
  return p;
}

// The message a box holds, as a sidebar message or a host text.
inline Msg msg(const glimra_compositor::MsgBox& b) { return b.get<Msg>(); }
inline RagSidebarMsg rag(const glimra_compositor::MsgBox& b) { return std::get<RagSidebarMsg>(b.get<Msg>()); }

// The first text found depth-first under `n`.
inline std::string first_text(const ViewNode& n) {
  if (n.text) return n.text->text;
  for (const ViewNode& c : n.children)
    if (std::string t = first_text(c); !t.empty()) return t;
  return {};
}

// The first node depth-first whose accessible label is `label`.
inline const ViewNode* by_label(const ViewNode& n, const std::string& label) {
  if (n.semantics && n.semantics->label && *n.semantics->label == label) return &n;
  for (const ViewNode& c : n.children)
    if (const ViewNode* f = by_label(c, label)) return f;
  return nullptr;
}

inline float px_of(glimra_layout::Dimension d) { return d.value; }

}  // namespace rag_test
