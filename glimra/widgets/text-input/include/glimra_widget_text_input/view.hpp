#pragma once

// The single-line text field as a view: box, text (or mask, or placeholder), horizontal scroll,
// and, while focused, the painter of selection and caret that also reports the box width back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "glimra_compositor/view.hpp"
#include "glimra_widget_text_input/state.hpp"

namespace glimra_widget_text_input {

using glimra_compositor::Color;

struct TextInputPalette {
  Color bg = Color::rgba8(0x10, 0x14, 0x1C);
  Color bg_focus = Color::rgba8(0x14, 0x1A, 0x26);
  Color border = Color::rgba8(0x2E, 0x36, 0x46);
  Color border_focus = Color::rgba8(0x6E, 0x8C, 0xDC);
  Color text = Color::rgba8(0xD6, 0xDE, 0xE8);
  Color placeholder = Color::rgba8(0x5F, 0x69, 0x7A);
  Color caret = Color::rgba8(0xD6, 0xDE, 0xE8);
  Color selection = Color::rgba8(0x3A, 0x4E, 0x80);  // painted at alpha 0.4
  double shadow_blur = 4.0;
  std::uint8_t shadow_alpha = 44;
  double shadow_dy = 1.5;
  float radius = 8.0f;
  bool show_caret = true;
  bool raised = true;
};

template <class Msg>
using TextInputCallback = std::shared_ptr<const std::function<Msg(TextInputEvent)>>;

// A fixed message (the field only sends it when clicked) or a callback for every event.
template <class Msg>
using OnEvent = std::variant<Msg, TextInputCallback<Msg>>;

namespace detail {

// Everything of the field but its handlers, which need the message type.
glimra_compositor::ViewNode build_field(const TextInputState& state, const std::string& placeholder, bool focused,
                                        const TextInputPalette& palette);

// The sheen's top opacity for a background colour.
double sheen_alpha(Color bg);

// The focused painter over the inner box (x, y, w, h): stores w into `box_width` and draws the
// selection and the caret.
void paint_focused(scene2d::Scene& scene, glimra_text::Typesetter& ts, glimra_compositor::LayoutRect box,
                   const std::string& shown, std::uint64_t sel_start, std::uint64_t sel_end, std::uint64_t caret_col,
                   float scroll, const TextInputPalette& palette, float& box_width);

}  // namespace detail

template <class Msg>
glimra_compositor::View<Msg> build_input(const TextInputState& state, const std::string& placeholder, bool focused,
                                         const TextInputPalette& palette, OnEvent<Msg> on_event) {
  glimra_compositor::View<Msg> v(detail::build_field(state, placeholder, focused, palette));
  if (const Msg* fixed = std::get_if<Msg>(&on_event)) {
    v.on_click(*fixed);
    return v;
  }
  const TextInputCallback<Msg> cb = std::get<TextInputCallback<Msg>>(on_event);
  const float drag_start = state.drag_point.first;
  v.on_click_at(
      [cb](float x, float) -> std::optional<Msg> { return (*cb)(TextInputEvent{TextInputEvent::Press{x, 0}}); });
  // The drag reports its movement; where it began is the point the press left in the state.
  v.draggable_at([cb, drag_start](bool finished, float dx, float) -> std::optional<Msg> {
    if (finished) return (*cb)(TextInputEvent{TextInputEvent::Release{}});
    return (*cb)(TextInputEvent{TextInputEvent::Drag{drag_start, 0, dx, 0}});
  });
  v.on_right_click_screen([cb](float x, float y) -> std::optional<Msg> {
    return (*cb)(TextInputEvent{TextInputEvent::ContextClick{x, y}});
  });
  return v;
}

template <class Msg>
glimra_compositor::View<Msg> text_input_view_full(const TextInputState& state, const std::string& placeholder,
                                                  bool focused, const TextInputPalette& palette,
                                                  std::function<Msg(TextInputEvent)> callback) {
  return build_input<Msg>(
      state, placeholder, focused, palette,
      OnEvent<Msg>(std::make_shared<const std::function<Msg(TextInputEvent)>>(std::move(callback))));
}

}  // namespace glimra_widget_text_input
