#pragma once
// What every view of the window builds with: theme colours by slot and the two length forms.
#include <cstddef>

#include "glimra_compositor/view.hpp"
#include "glimra_layout/style.hpp"
#include "glimra_theme/theme.hpp"

namespace quorin_app_glimra::view {

// Theme colour by palette slot.
inline glimra_compositor::Color slot(const glimra_theme::Theme& theme, std::size_t k) {
  const auto& c = theme.colors[k];
  return glimra_compositor::Color{c.r, c.g, c.b, c.a};
}

inline glimra_layout::Dimension px(float v) { return glimra_layout::Dimension::length(v); }
inline glimra_layout::Dimension pct(float v) { return glimra_layout::Dimension::percent(v); }

}  // namespace quorin_app_glimra::view
