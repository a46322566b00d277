#pragma once
// Small builders shared by the compositor tests.
#include <memory>
#include <string>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/view.hpp"
#include "glimra_text/font_source.hpp"
#include "glimra_text/typesetter.hpp"

namespace compositor_test {

using namespace glimra_compositor;
using Msg = std::string;
using V = View<Msg>;

using glimra_layout::px;

// A box of a fixed size.
inline V boxed(float w, float h) {
  V v;
  v.style().size = {px(w), px(h)};
  return v;
}

// The embedded fonts only, so that measurements do not depend on the machine's fonts.
inline glimra_text::Typesetter& typesetter() {
  static glimra_text::Typesetter ts(std::make_unique<glimra_text::ScriptedFontSource>());
  return ts;
}

// A box placed absolutely at (x, y).
inline V placed(float x, float y, float w, float h) {
  V v = boxed(w, h);
  v.style().position = glimra_layout::Position::Absolute;
  v.style().inset.left = px(x);
  v.style().inset.top = px(y);
  return v;
}

// A tree mounted from scratch and laid out in a 1200 × 860 window.
struct Laid {
  LayoutTree tree;
  Mounted mounted;
  glimra_layout::ComputedLayout layout;
  explicit Laid(V root) {
    mounted = mount(tree, std::move(root).into_node());
    layout = *tree.compute_with_measure_reciclando(mounted.root, 1200, 860, medidor_de(mounted, &typesetter()));
  }
};

inline const Color kRed{1, 0, 0, 1};
inline const Color kBlue{0, 0, 1, 1};

}  // namespace compositor_test
