/*
 * Builds the node tree for a single-line field. An outer bordered box carries the shadow, text
 * cursor and accessibility data. An inner padded, clipped box carries the background and an
 * optional gradient sheen. Inside it, the text node is shifted left by the state's scroll. When
 * focused, an absolutely positioned overlay painter draws the selection and caret on top of the
 * text. At paint time that painter writes the measured width into the state's box_width cell, and
 * scroll_x reads that cell on the next build.
 */
#include "glimra_widget_text_input/view.hpp"

#include <algorithm>
#include <cmath>

#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_input::detail {

namespace chars = glimra_widget_text_editor_core::chars;
using glimra_compositor::LayoutRect;
using glimra_compositor::ViewNode;
using glimra_layout::Dimension;

namespace {

// Counts only lead bytes by skipping 10xxxxxx continuation bytes. It stops at the lead byte of the
// (n+1)th character. Example: "ab" with n = 1 breaks at i = 1 and returns "a". With fewer than n
// characters, the whole string is returned.
std::string first_chars(const std::string& text, std::uint64_t n) {
  std::size_t i = 0;
  for (std::uint64_t k = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (k++ == n) break;
  }
  return text.substr(0, i);
}

void fill_rect(scene2d::Scene& scene, double x0, double y0, double x1, double y1, Color c) {
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, c, std::nullopt, scene2d::Rect{x0, y0, x1, y1});
}

}  // namespace

// Uses Rec. 709 luminance weights. For luminance from 0 (black) to 1 (white), the alpha falls from
// 0.16 to 0.06, so dark backgrounds get a stronger sheen.
double sheen_alpha(Color bg) {
  const double l = 0.2126 * bg.r + 0.7152 * bg.g + 0.0722 * bg.b;
  return std::min(0.06 + 0.1 * (1 - l), 0.18);
}

// The width is written before the size check, so even a box too narrow to draw in still reports
// its width to scroll_x.
void paint_focused(scene2d::Scene& scene, glimra_text::Typesetter& ts, LayoutRect box, const std::string& shown,
                   std::uint64_t sel_start, std::uint64_t sel_end, std::uint64_t caret_col, float scroll,
                   const TextInputPalette& palette, float& box_width) {
  box_width = box.width;
  // Each edge is inset by 10, matching the inner node's paddings, because the overlay covers the
  // whole inner box.
  const double left = box.x + 10.0, right = box.x + box.width - 10.0;
  // Under 20 px there is no room between the paddings: nothing to draw.
  if (!(right >= left)) return;
  const double offset = left - scroll;
  // Measures with the paint-time typesetter at size 13, shifts by the scroll and clamps into the
  // padded area. Selection and caret therefore never spill into the padding. For "abc" in a
  // 180-wide box with no scroll, the caret x is 10 + width("abc").
  auto x_of = [&](std::uint64_t col) {
    return std::clamp(offset + ancho_con_ts(ts, first_chars(shown, col)), left, right);
  };
  // A 16 px band, centred vertically.
  const double top = box.y + (box.height - 16.0) / 2.0;
  if (sel_end > sel_start) {
    const double xs = x_of(sel_start), xe = x_of(sel_end);
    Color c = palette.selection;
    c.a = 0.4f;
    // After clamping, a selection scrolled fully past one edge maps both ends to that edge, and
    // nothing is drawn.
    if (xe > xs) fill_rect(scene, xs, top, xe, top + 16.0, c);
  }
  if (palette.show_caret) {
    const double xc = x_of(caret_col);
    const double y = box.y + box.height / 2.0 - 8.0;
    // The caret is 1.5 px wide and drawn last, over the selection.
    fill_rect(scene, xc, y, xc + 1.5, y + 16.0, palette.caret);
  }
}

// Empty text shows the placeholder in its own colour. Scroll applies only to a focused, non-empty
// field. In that case shown equals display_text, so scroll_x measures what is drawn.
ViewNode build_field(const TextInputState& state, const std::string& placeholder, bool focused,
                     const TextInputPalette& palette) {
  const bool empty = state.is_empty();
  const std::string shown = empty ? placeholder : state.display_text();

  ViewNode text;
  text.set_text(shown, 13.0f, empty ? palette.placeholder : palette.text, 0);
  text.text->weight = 400;
  text.text->line_height = 1.2f;
  text.text->no_wrap = true;
  text.text->max_lines = 1;
  text.style.flex_shrink = 0;
  const float scroll = (focused && !empty) ? state.scroll_x(shown) : 0.0f;
  if (scroll > 0) text.rare_mut().transform = scene2d::Affine::translate(-scroll, 0);

  ViewNode inner;
  inner.style.flex_grow = 1;
  inner.style.size.height = Dimension::percent(100.0f);
  inner.style.align_items = glimra_layout::AlignItems::Center;
  inner.style.padding.left = Dimension::length(10);
  inner.style.padding.right = Dimension::length(10);
  inner.style.overflow = {glimra_layout::Overflow::Hidden, glimra_layout::Overflow::Hidden};
  inner.clip = true;
  const Color bg = focused ? palette.bg_focus : palette.bg;
  inner.background = bg;
  // One less than the outer radius.
  inner.radius = palette.radius - 1;
  if (palette.raised) {
    const double a = sheen_alpha(bg);
    // fabs keeps the radius non-negative when palette.radius is below 1.
    const double r = std::fabs(palette.radius - 1.0);
    inner.paint = glimra_compositor::make_shared_fn<void(scene2d::Scene&, glimra_text::Typesetter&, LayoutRect)>(
        [a, r](scene2d::Scene& scene, glimra_text::Typesetter&, LayoutRect b) {
          // Zero, negative and NaN sizes skip drawing.
          if (!(b.width > 0) || !(b.height > 0)) return;
          const scene2d::Rect rect{b.x, b.y, b.x + static_cast<double>(b.width), b.y + static_cast<double>(b.height)};
          // The radius is capped at half the shorter side, so the rounded rectangle stays valid in
          // thin boxes.
          const double radius = std::min(r, std::min(b.width, b.height) / 2.0);
          const auto brush =
              scene2d::Gradient::linear({b.x, b.y}, {b.x, b.y + static_cast<double>(b.height)},
                                        {{0.0f, Color{1, 1, 1, static_cast<float>(a)}}, {1.0f, Color{1, 1, 1, 0}}});
          scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, brush, std::nullopt,
                     scene2d::RoundedRect(rect, radius));
        });
  }
  inner.children.push_back(std::move(text));
  if (focused) {
    // Without a selection, the range {0, 0} fails sel_end > sel_start, so no selection band is
    // painted.
    const auto [s, e] = state.editor.cursor.has_selection() ? state.editor.cursor.selection_range(state.editor.buffer)
                                                            : std::pair<std::uint64_t, std::uint64_t>{0, 0};
    const std::string display = state.display_text();
    // The caret column is clamped to the displayed length, so a stale column cannot measure past
    // the text.
    const std::uint64_t caret = std::min(state.editor.cursor.head.col, chars::count_chars(display));
    // A layer over the whole inner box, after the text, so the caret is drawn on top of it.
    ViewNode over;
    over.style.position = glimra_layout::Position::Absolute;
    const auto zero = Dimension::length(0);
    over.style.inset = {zero, zero, zero, zero};
    // The lambda keeps copies of the values it paints, plus the box_width cell. The tests show
    // that its width write reaches the state.
    over.paint = glimra_compositor::make_shared_fn<void(scene2d::Scene&, glimra_text::Typesetter&, LayoutRect)>(
        [display, s, e, caret, scroll, palette, cell = state.box_width](scene2d::Scene& scene,
                                                                        glimra_text::Typesetter& ts, LayoutRect b) {
          paint_focused(scene, ts, b, display, s, e, caret, scroll, palette, *cell);
        });
    inner.children.push_back(std::move(over));
  }

  ViewNode outer;
  outer.style.size = {Dimension::percent(100.0f), Dimension::length(34)};
  // A focused field gets a 2 px border in the focus colour. The same width is also set as the
  // layout border, so the inner box shrinks with it.
  const double border = focused ? 2.0 : 1.0;
  outer.set_border(border, focused ? palette.border_focus : palette.border);
  const auto edge = Dimension::length(static_cast<float>(border));
  outer.style.border = {edge, edge, edge, edge};
  outer.radius = palette.radius;
  if (palette.raised) {
    // Focus adds 16 to the shadow alpha, capped at 255, and multiplies the blur by 1.5.
    const int alpha = std::min(255, palette.shadow_alpha + (focused ? 16 : 0));
    outer.rare_mut().shadow =
        glimra_compositor::Shadow{Color::rgba8(0, 0, 0, static_cast<std::uint8_t>(alpha)),
                                  focused ? palette.shadow_blur * 1.5 : palette.shadow_blur, 0, palette.shadow_dy, -1};
  }
  outer.rare_mut().cursor = glimra_compositor::CursorShape::Text;
  outer.clip = true;  // a field narrower than its paddings keeps its text inside
  auto& sem = outer.semantics_mut();
  sem.role = glimra_compositor::semantics::Role::TextInput;
  // A masked field exposes no value. The label is the placeholder only while the field is empty,
  // and an empty string otherwise.
  if (!state.masked) sem.value = glimra_compositor::shared_str(state.text());
  sem.label = glimra_compositor::shared_str(empty ? placeholder : std::string());
  outer.children.push_back(std::move(inner));
  return outer;
}

}  // namespace glimra_widget_text_input::detail
