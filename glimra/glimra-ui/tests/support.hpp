#pragma once
// Builders the window-layer tests share.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "glimra_ui/runtime.hpp"
#include "gpu/testing.hpp"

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

// Whether a presented pixel is the colour (within 2 per channel; alpha not compared).
inline bool pixel_is(const gpu::testing::PresentedFrame& f, std::uint32_t x, std::uint32_t y,
                     glimra_compositor::Color c) {
  const float want[3] = {c.r, c.g, c.b};
  for (int ch = 0; ch < 3; ++ch)
    if (std::abs(int(f.at(x, y, ch)) - int(want[ch] * 255.0f + 0.5f)) > 2) return false;
  return true;
}

}  // namespace glimra_ui_test
