#pragma once
// The painters that give the dock sidebar its look.
#include <cstdint>

#include "glimra_layout/layout.hpp"
#include "scene2d/scene.hpp"

namespace glimra_widget_rag_sidebar {

// White at `top_alpha` at the top, clear at the middle, black at `bottom_alpha` at the bottom.
void paint_sheen(scene2d::Scene& scene, glimra_layout::LayoutRect r, double radius, std::uint8_t top_alpha,
                 std::uint8_t bottom_alpha);

// A disc that breathes with phase `t` (period 2): radius and alpha follow 0.55 + 0.2·sin(πt).
void paint_pulse_halo(scene2d::Scene& scene, glimra_layout::LayoutRect r, double t, float red, float green, float blue);

namespace unified {
// 2 × 2 dots every 5 pixels along the horizontal centre line, 6 in from each end.
void paint_dotted_line(scene2d::Scene& scene, glimra_layout::LayoutRect r, scene2d::Color color);
}  // namespace unified

}  // namespace glimra_widget_rag_sidebar
