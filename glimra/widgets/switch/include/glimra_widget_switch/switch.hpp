#pragma once
// An on/off switch whose position runs from 0 (off) to 1 (on), so the caller can animate it; a
// click on the track gives the caller's message. The widget keeps nothing between frames.
#include <algorithm>
#include <cmath>
#include <utility>

#include "glimra_compositor/gloss.hpp"
#include "glimra_compositor/view.hpp"
#include "scene2d/scene.hpp"

namespace glimra_widget_switch {

using glimra_compositor::Color;

struct SwitchPalette {
  Color off;  // track at position 0
  Color on;   // track at position 1
  Color knob;
};

// The position clamped to 0..1; a position that is not a number counts as off.
inline float clamp_position(float p) { return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f); }

inline Color mix(Color a, Color b, float t) {
  return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a)};
}

template <class Msg>
glimra_compositor::View<Msg> switch_view(float position, Msg message, const SwitchPalette& palette) {
  using glimra_compositor::View;
  using glimra_layout::Dimension;
  const float t = clamp_position(position);

  View<Msg> knob;
  auto& ks = knob.style();
  ks.position = glimra_layout::Position::Absolute;
  ks.inset = {Dimension::length(2 + 18 * t), Dimension::auto_(), Dimension::length(2), Dimension::auto_()};
  ks.size = {Dimension::length(18), Dimension::length(18)};
  ks.flex_shrink = 1;
  knob.background(palette.knob)
      .radius(9)
      .paint_with([](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
        glimra_compositor::paint_highlight(scene, r, 0.32, 70.0f * (1.0f / 255.0f));
      });

  View<Msg> track;
  track.style().size = {Dimension::length(40), Dimension::length(22)};
  track.style().flex_shrink = 1;
  track.background(mix(palette.off, palette.on, t))
      .radius(11)
      .on_click(std::move(message))
      .role(glimra_compositor::semantics::Role::Button)
      .aria_pressed(t >= 0.5f)
      .paint_with([](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
        glimra_compositor::paint_gloss(scene, r, 11, 28.0f * (1.0f / 255.0f));
      })
      .child(std::move(knob));
  return track;
}

}  // namespace glimra_widget_switch
