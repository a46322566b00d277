#pragma once
// The dock sidebar's colours, filled by the host from its theme (the widget has no default).
#include "glimra_compositor/view.hpp"
#include "glimra_widget_segmented/segmented.hpp"

namespace glimra_widget_rag_sidebar {

using glimra_compositor::Color;

struct RagPalette {
  // When on, the highlighted tooth also gets the rail's glint, at time `a` (`b` is unused).
  struct Glow {
    bool on = false;
    float a = 0, b = 0;
  } tooth_glow;
  Color rail_panel;            // the rail column (transparent while the glass blur is on)
  Color highlight_background;  // highlighted tooth, active sub-tooth
  Color tooth_hover;           // hover of teeth and sub-teeth; drop-hover of the rail and teeth
  Color highlight_glyph;       // glyph of a highlighted tooth, edge marker, caption pill
  Color idle_glyph;            // glyph of other teeth and inactive sub-teeth
  struct Border {
    bool on = false;
    Color color;
    float width = 0;
  } highlight_border;
  float glass_blur = 0;  // backdrop blur behind the highlighted tooth; 0 or less: solid
  Color panel_background;
  Color rail_background;  // rail strip, search row, title bar, layout card
  Color search_field, search_field_focused;
  Color control, control_hover, control_pressed;
  Color text;
  Color muted_text;
  Color edge;
  Color accent;
  glimra_widget_segmented::SegmentedPalette segmented;
};

}  // namespace glimra_widget_rag_sidebar
