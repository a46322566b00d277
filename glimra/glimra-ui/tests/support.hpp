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

}  // namespace glimra_ui_test
