#pragma once
// What every view of the window builds with: theme colours by slot and the two length forms.
#include <cstddef>

#include "glimra_compositor/view.hpp"
#include "glimra_layout/style.hpp"
#include "glimra_theme/theme.hpp"
#include "glimra_widget_scroll/scroll.hpp"

namespace quorin_app_glimra::view {

// Theme colour by palette slot.
inline glimra_compositor::Color slot(const glimra_theme::Theme& theme, std::size_t k) {
  const auto& c = theme.colors[k];
  return glimra_compositor::Color{c.r, c.g, c.b, c.a};
}

// The scroll bars of the tree, the tool dock and the print sheet: track, thumb and hovered thumb
// in the theme's colours 2, 13 and 15, 10 px wide, 48 px per wheel step.
inline glimra_widget_scroll::ScrollPalette scroll_palette(const glimra_theme::Theme& theme) {
  return {slot(theme, 2), slot(theme, 13), slot(theme, 15), 10, 48, 0.55f};
}

using glimra_layout::pct;
using glimra_layout::px;

}  // namespace quorin_app_glimra::view
