#pragma once
// A horizontal slider. The caller owns the value; a drag on the track becomes the caller's
// message carrying the change of value since the drag began (never added to the value here,
// never clamped), so the caller adds it to the value it built this view from.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "glimra_compositor/view.hpp"

namespace glimra_widget_slider {

using glimra_compositor::Color;
using glimra_compositor::View;

struct SliderPalette {
  Color track;
  Color fill;
  Color track_hover;
  Color label;
  Color value;
  double radius = 5.0;
  float row_height = 26;
  float label_width = 80;
  float value_width = 56;
  float track_width = 120;  // also the pixel length of the whole range when dragging
  float track_height = 12;
  std::optional<std::array<Color, 4>> fill_gradient;

  static SliderPalette defaults();
};

// value + step × steps clamped to the two bounds in either order; with a bound that is not a
// number the value comes back unchanged.
float step_value(float value, float a, float b, float step, std::int32_t steps);
float value_at_x(float x, float width, float min, float max);
float valor_de_gesto(float start_x, float dx, float width, float min, float max);
// Two decimals with a sign below 10, one below 1000, none above.
std::string format_value(float v);

namespace detail {
// The filled share of the track, 0..1.
float filled_fraction(float value, float min, float max);
// The filled part's painter: the gradient (when given) and the gloss.
void paint_fill(scene2d::Scene& scene, glimra_layout::LayoutRect r, double radius, float t,
                const std::optional<std::array<Color, 4>>& gradient);
// The drag accumulator after one call; `emit` says whether the call gives a message.
struct DragStep {
  float accumulated = 0;
  bool emit = false;
};
DragStep drag_step(float accumulated, bool finished, float dx, float min, float max, float track_width);
}  // namespace detail

template <class Msg, class F>
View<Msg> slider_view(std::string label, float value, float min, float max, const SliderPalette& palette, F on_change) {
  using glimra_layout::AlignItems;
  using glimra_layout::Dimension;
  const std::string shown = format_value(value);
  const float t = detail::filled_fraction(value, min, max);
  const float track_w = std::fmax(palette.track_width, 1.0f);

  View<Msg> fill;
  fill.style().size = {Dimension::percent(t * 100), Dimension::percent(100)};
  fill.style().flex_shrink = 1;
  fill.radius(palette.radius);
  if (!palette.fill_gradient) fill.background(palette.fill);
  fill.paint_with([radius = palette.radius, t, g = palette.fill_gradient](scene2d::Scene& s, glimra_text::Typesetter&,
                                                                          glimra_layout::LayoutRect r) {
    detail::paint_fill(s, r, radius, t, g);
  });

  View<Msg> track;
  track.style().size = {Dimension::length(track_w), Dimension::length(palette.track_height)};
  track.background(palette.track);
  track.hover_fill() = palette.track_hover;
  track.radius(palette.radius);
  auto acc = std::make_shared<float>(0.0f);
  track.draggable([acc, min, max, tw = palette.track_width, f = std::move(on_change)](bool finished, float dx,
                                                                                      float) -> std::optional<Msg> {
    const detail::DragStep d = detail::drag_step(*acc, finished, dx, min, max, tw);
    *acc = d.accumulated;
    if (!d.emit) return std::nullopt;
    return f(d.accumulated);
  });
  track.child(std::move(fill));

  auto cell = [](float width) {
    View<Msg> c;
    c.style().size = {Dimension::length(width), Dimension::percent(100)};
    c.style().align_items = AlignItems::Center;
    c.style().flex_shrink = 0;
    return c;
  };
  View<Msg> label_cell = cell(palette.label_width);
  label_cell.child(View<Msg>{}.text_aligned(label, 12, palette.label, 0));
  View<Msg> track_cell = cell(track_w);
  track_cell.style().justify_content = glimra_layout::AlignContent::Center;
  track_cell.child(std::move(track));
  View<Msg> value_cell = cell(palette.value_width);
  View<Msg> value_text = View<Msg>{}.text_aligned(shown, 12, palette.value, 2);
  value_text.style().size.width = Dimension::percent(100);
  value_cell.child(std::move(value_text));

  View<Msg> row;
  row.style().size = {Dimension::percent(100), Dimension::length(palette.row_height)};
  row.style().align_items = AlignItems::Center;
  row.style().gap.width = Dimension::length(8);
  row.style().flex_shrink = 1;
  row.role(glimra_compositor::semantics::Role::Slider).aria_label(std::move(label)).aria_value(shown);
  row.child(std::move(label_cell)).child(std::move(track_cell)).child(std::move(value_cell));
  return row;
}

}  // namespace glimra_widget_slider
