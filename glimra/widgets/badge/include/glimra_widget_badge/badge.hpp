/*
 * Builds two small status views on the compositor's View. badge_color gives each kind a fixed
 * colour. count_badge_text and count_badge_width size the pill for its shown count. dot_badge_view
 * is an 8 × 8 view with radius 4 and a highlight painter. count_badge_view is a 16-high pill that
 * centres its text, marks itself as a status and is labelled with the full count.
 */
#pragma once
// A coloured dot and a pill with a number, in one of five fixed colours.
#include <algorithm>
#include <cstdint>
#include <string>

#include "glimra_compositor/gloss.hpp"
#include "glimra_compositor/view.hpp"

namespace glimra_widget_badge {

using glimra_compositor::Color;

enum class BadgeKind : std::uint8_t { Blue = 0, Green = 1, Amber = 2, Red = 3, Grey = 4 };

inline Color badge_color(BadgeKind k) {
  switch (k) {
    case BadgeKind::Blue: return Color::rgba8(0x3C, 0x82, 0xDC);
    case BadgeKind::Green: return Color::rgba8(0x46, 0xB4, 0x6E);
    case BadgeKind::Amber: return Color::rgba8(0xDC, 0xA0, 0x28);
    case BadgeKind::Red: return Color::rgba8(0xDC, 0x50, 0x50);
    // Grey shares the return below the switch, which also takes any value outside the listed
    // enumerators.
    case BadgeKind::Grey: break;
  }
  return Color::rgba8(0x78, 0x82, 0x96);
}

// What the pill shows: the count below 100, else "99+".
inline std::string count_badge_text(std::uint32_t count) { return count < 100 ? std::to_string(count) : "99+"; }

// The pill's width for its text (ASCII, so one byte is one character).
inline float count_badge_width(std::uint32_t count) {
  // 6.5 per character plus 10: "7" gives 16.5, "42" gives 23, "99+" gives 29.5. Every shown text
  // has at least one character, so each result is 16.5 or more.
  return std::max(6.5f * static_cast<float>(count_badge_text(count).size()) + 10.0f, 16.0f);
}

template <class Msg>
glimra_compositor::View<Msg> dot_badge_view(BadgeKind kind) {
  using glimra_layout::Dimension;
  glimra_compositor::View<Msg> v;
  // An 8 × 8 box with radius 4 is drawn round.
  v.style().size = {Dimension::length(8), Dimension::length(8)};
  v.background(badge_color(kind))
      .radius(4)
      .paint_with([](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
        // The highlight's alpha is 90/255; the test finds nothing painted for a rect of zero
        // height.
        glimra_compositor::paint_highlight(scene, r, 0.33, 90.0f * (1.0f / 255.0f));
      });
  return v;
}

template <class Msg>
glimra_compositor::View<Msg> count_badge_view(std::uint32_t count, BadgeKind kind) {
  using glimra_layout::Dimension;
  glimra_compositor::View<Msg> v;
  auto& s = v.style();
  // The width follows the shown text, so every count from 100 up gets the same 29.5.
  s.size = {Dimension::length(count_badge_width(count)), Dimension::length(16)};
  s.padding = {Dimension::length(5), Dimension::length(5), Dimension::length(0), Dimension::length(0)};
  s.align_items = glimra_layout::AlignItems::Center;
  s.justify_content = glimra_layout::AlignContent::Center;
  v.background(badge_color(kind))
      .radius(8)
      .text_aligned(count_badge_text(count), 10, Color::rgba8(248, 248, 250), 1)
      .role(glimra_compositor::semantics::Role::Status)
      .aria_label(std::to_string(count))
      .paint_with([](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
        // Gloss with radius 8, the same as the pill, at alpha 35/255.
        glimra_compositor::paint_gloss(scene, r, 8, 35.0f * (1.0f / 255.0f));
      });
  return v;
}

}  // namespace glimra_widget_badge
