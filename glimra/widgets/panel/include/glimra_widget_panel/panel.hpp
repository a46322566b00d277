#pragma once
// The panel look shared by menus, tool panels, print tiles and dialogs: a gradient from a
// slightly lighter top to a slightly darker bottom and a one-pixel accent line along the top.
#include "glimra_layout/layout.hpp"
#include "glimra_text/typesetter.hpp"
#include "scene2d/brush.hpp"
#include "scene2d/scene.hpp"

namespace glimra_widget_panel {

using Color = scene2d::Color;

struct PanelStyle {
  Color bg;                   // the panel colour the gradient is derived from
  Color signature;            // the accent line
  double radius = 0;          // corner radius (its absolute value is used)
  float signature_alpha = 0;  // multiplies the accent's alpha; 0 or less: no line
  float shade = 0;            // how far top and bottom depart from `bg`

  Color bg_top() const;
  Color bg_bot() const;
};

// A paint callback for `View::paint_with`; holds its own copy of the style.
struct PanelSignaturePainter {
  PanelStyle style;
  void operator()(scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) const;
};

inline PanelSignaturePainter panel_signature_painter(PanelStyle style) { return {style}; }

}  // namespace glimra_widget_panel
