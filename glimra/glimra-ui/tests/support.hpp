#pragma once
// Builders the window-layer tests share.
#include <string>

#include "glimra_ui/runtime.hpp"

namespace glimra_ui_test {

using glimra_layout::px;

inline glimra_ui::View<std::string> box(float w, float h) {
  glimra_ui::View<std::string> v;
  v.style().size = {px(w), px(h)};
  return v;
}

// A box of w × h placed at (x, y) of its parent.
inline glimra_ui::View<std::string> at(float x, float y, float w, float h) {
  glimra_ui::View<std::string> v = box(w, h);
  v.style().position = glimra_layout::Position::Absolute;
  v.style().inset.left = px(x);
  v.style().inset.top = px(y);
  return v;
}

}  // namespace glimra_ui_test
