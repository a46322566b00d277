#pragma once
// Vertical scrolling for any view. The caller owns the offset: every wheel turn, track click and
// thumb drag becomes the caller's message carrying a signed pixel delta, which the caller adds to
// its offset and clamps with clamp_offset.
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "glimra_compositor/view.hpp"

namespace glimra_widget_scroll {

using glimra_compositor::Color;
using glimra_compositor::View;

struct ScrollPalette {
  Color track;
  Color thumb;
  Color thumb_hover;
  float bar_width = 10;
  float line_px = 48;  // pixels per wheel line
  float thumb_opacity = 0.55f;

  static ScrollPalette defaults();
};

// A measured height shared between the painter that writes it and the next frame's view builder.
class AltoVisible {
 public:
  AltoVisible() : v_(std::make_shared<Cell>()) {}
  static AltoVisible nuevo() { return {}; }
  float px() const { return v_->h.load(std::memory_order_relaxed); }
  // Stores h when it is positive, else 0 (a value that is not a number included).
  void escribir(float h) const {
    const float v = h > 0 ? h : 0.0f;
    if (v_->h.exchange(v, std::memory_order_relaxed) != v) v_->moved.store(true, std::memory_order_relaxed);
  }
  // True once after a write changed the height: the view on screen was built from an older one, so
  // whoever owns the frame asks for one more to settle.
  bool take_moved() const { return v_->moved.exchange(false, std::memory_order_relaxed); }

 private:
  struct Cell {
    std::atomic<float> h{0.0f};
    std::atomic<bool> moved{false};
  };
  std::shared_ptr<Cell> v_;
};

// A measured width and height, written and read like AltoVisible.
class TamanoVisible {
 public:
  static TamanoVisible nuevo() { return {}; }
  std::pair<float, float> px() const { return {w_.px(), h_.px()}; }
  void escribir(float w, float h) const {
    w_.escribir(w);
    h_.escribir(h);
  }
  bool take_moved() const {
    const bool w = w_.take_moved();
    return h_.take_moved() || w;
  }

 private:
  AltoVisible w_, h_;
};

template <class Msg>
using OnScroll = std::shared_ptr<const std::function<Msg(float)>>;

// What cuerpo_scrolleable reads of the caller's scroll state.
template <class Msg>
struct ScrollBinding {
  OnScroll<Msg> on_scroll;  // optional for the tree view: without it no scroll body is built
  float offset = 0;
  float viewport = 0;  // measured in the previous frame; 0 before the first measurement
  std::optional<AltoVisible> cell;
};

struct ThumbGeometry {
  float length = 0;
  float position = 0;
  float scale = 0;  // content pixels per pixel of thumb movement
  bool operator==(const ThumbGeometry&) const = default;
};

// The offset clamped to [0, max(content − viewport, 0)], the lower bound first.
float clamp_offset(float offset, float content_height, float viewport_height);
ThumbGeometry thumb_geometry(float offset, float content_height, float viewport_height);

struct FlingStep {
  float velocity = 0;
  float distance = 0;
};
FlingStep fling_step(float velocity, float dt, float decay);
float approach(float current, float target, float k);
float pull_progress(float pull, float threshold);
// Defined for every input: with collapsed > expanded or a bound that is not a number the result
// is min(max(x, collapsed), expanded) rather than a clamp over an inverted range.
float collapsed_height(float offset, float expanded, float collapsed);
float collapse_fraction(float offset, float expanded, float collapsed);
float thumb_autohide_alpha(float idle);

namespace detail {

struct WheelTake {
  float taken = 0;
  float rest_lines = 0;  // vertical rest, in wheel lines
};
// The part of a wheel turn this scroller takes. A line_px that is not positive takes nothing and
// passes the whole delta on (it would divide by zero or flip the direction).
WheelTake wheel_take(float dy, float line_px, float offset, float max_off);
// The delta of a track click at y, or 0 for none.
float track_click_delta(float y, float position, float length, float viewport);
Color thumb_rest_colour(const ScrollPalette& p);

// The track with its thumb: along the right edge of the positioned parent, or with `horizontal`
// along its bottom edge (the thumb then follows the pointer's horizontal movement).
template <class Msg>
View<Msg> bar(bool horizontal, float offset, float content, float viewport, const ScrollPalette& palette,
              OnScroll<Msg> on_scroll) {
  using glimra_layout::Dimension;
  using glimra_layout::Position;
  const ThumbGeometry g = thumb_geometry(offset, content, viewport);
  const Dimension across = Dimension::length(palette.bar_width);
  View<Msg> thumb;
  thumb.style().position = Position::Absolute;
  if (horizontal) {
    thumb.style().inset.bottom = Dimension::length(0);
    thumb.style().inset.left = Dimension::length(g.position);
    thumb.style().size = {Dimension::length(g.length), across};
  } else {
    thumb.style().inset.right = Dimension::length(0);
    thumb.style().inset.top = Dimension::length(g.position);
    thumb.style().size = {across, Dimension::length(g.length)};
  }
  thumb.radius(palette.bar_width / 2.0);
  thumb.background(thumb_rest_colour(palette));
  thumb.hover_fill() = palette.thumb_hover;
  thumb.draggable([on_scroll, horizontal, scale = g.scale](bool done, float dx, float dy) -> std::optional<Msg> {
    if (done || !on_scroll) return std::nullopt;
    return (*on_scroll)((horizontal ? dx : dy) * scale);
  });

  View<Msg> track;
  track.style().position = Position::Absolute;
  if (horizontal) {
    track.style().inset.left = Dimension::length(0);
    track.style().inset.bottom = Dimension::length(0);
    track.style().size = {Dimension::length(viewport), across};
  } else {
    track.style().inset.right = Dimension::length(0);
    track.style().inset.top = Dimension::length(0);
    track.style().inset.bottom = Dimension::length(0);
    track.style().size.width = across;
  }
  track.background(palette.track);
  track.role(glimra_compositor::semantics::Role::Slider).aria_label("Barra de desplazamiento");
  track.on_click_at([on_scroll, horizontal, g, viewport](float x, float y) -> std::optional<Msg> {
    const float d = track_click_delta(horizontal ? x : y, g.position, g.length, viewport);
    if (d == 0 || !on_scroll) return std::nullopt;
    return (*on_scroll)(d);
  });
  track.child(std::move(thumb));
  return track;
}

// The content layer, bar and wheel handler shared by both scroll views; `outer` gets them.
template <class Msg>
void armar(View<Msg>& outer, View<Msg> content, float offset, float content_height, float viewport,
           const ScrollPalette& palette, OnScroll<Msg> on_scroll) {
  using glimra_layout::Dimension;
  using glimra_layout::Position;
  const float max_off = std::fmax(content_height - viewport, 0.0f);

  View<Msg> layer;
  layer.style().position = Position::Absolute;
  layer.style().inset.left = Dimension::length(0);
  layer.style().inset.right = Dimension::length(0);
  layer.style().inset.top = Dimension::length(-offset);
  layer.child(std::move(content));

  outer.clip() = true;
  outer.style().position = Position::Relative;
  outer.style().size.width = Dimension::percent(100);
  const float line_px = palette.line_px;
  outer.on_scroll_take([on_scroll, line_px, offset, max_off](float dx, float dy) {
    const WheelTake t = wheel_take(dy, on_scroll ? line_px : 0.0f, offset, max_off);
    std::optional<Msg> m;
    if (std::fabs(t.taken) > 1.1920929e-7f) m = (*on_scroll)(t.taken);
    return std::pair<std::optional<Msg>, std::array<float, 2>>{std::move(m), {dx, t.rest_lines}};
  });
  outer.child(std::move(layer));
  if (!(max_off > 0)) return;
  outer.child(bar<Msg>(false, offset, content_height, viewport, palette, std::move(on_scroll)));
}

}  // namespace detail

// A viewport of the given height showing `content` moved up by `offset`, with a scroll bar when
// the content overflows.
template <class Msg, class F>
View<Msg> scroll_y(float offset, float content_height, float viewport_height, View<Msg> content,
                   const ScrollPalette& palette, F on_scroll) {
  auto shared = std::make_shared<const std::function<Msg(float)>>(std::move(on_scroll));
  View<Msg> outer;
  outer.style().size.height = glimra_layout::Dimension::length(viewport_height);
  detail::armar(outer, std::move(content), offset, content_height, viewport_height, palette, std::move(shared));
  return outer;
}

// Sideways scrolling for a viewport node whose content the caller moves itself (by `offset`):
// the node takes the wheel's horizontal delta, passing the vertical one on, and, when the content
// is wider than the viewport, gets a bar along its bottom as its last child (so call this after
// adding the content). Deltas reach the caller as for scroll_y.
template <class Msg, class F>
void scroll_sideways(View<Msg>& node, float offset, float content_width, float viewport_width,
                     const ScrollPalette& palette, F on_scroll) {
  auto shared = std::make_shared<const std::function<Msg(float)>>(std::move(on_scroll));
  const float max_off = std::fmax(content_width - viewport_width, 0.0f);
  node.style().position = glimra_layout::Position::Relative;
  node.on_scroll_take([shared, line_px = palette.line_px, offset, max_off](float dx, float dy) {
    const detail::WheelTake t = detail::wheel_take(dx, line_px, offset, max_off);
    std::optional<Msg> m;
    if (std::fabs(t.taken) > 1.1920929e-7f) m = (*shared)(t.taken);
    return std::pair<std::optional<Msg>, std::array<float, 2>>{std::move(m), {t.rest_lines, dy}};
  });
  if (max_off > 0)
    node.child(detail::bar<Msg>(true, offset, content_width, viewport_width, palette, std::move(shared)));
}

// A scroll body that takes the height its column leaves and measures it into `cell` for the next
// frame; until the first measurement (viewport 0) the content shows from its top.
template <class Msg>
View<Msg> cuerpo_scrolleable(View<Msg> content, float content_height, ScrollBinding<Msg> binding,
                             std::optional<AltoVisible> cell, const ScrollPalette& palette) {
  using glimra_layout::Dimension;
  const float offset = binding.viewport > 0 ? std::fmax(binding.offset, 0.0f) : 0.0f;
  View<Msg> body;
  body.style().size.height = Dimension::length(binding.viewport);
  detail::armar(body, std::move(content), offset, content_height, binding.viewport, palette,
                std::move(binding.on_scroll));

  View<Msg> wrapper;
  wrapper.style().size.width = Dimension::percent(100);
  wrapper.style().flex_grow = 1;
  wrapper.style().flex_shrink = 1;
  wrapper.style().flex_basis = Dimension::length(0);
  wrapper.style().flex_direction = glimra_layout::FlexDirection::Column;
  if (cell) {
    wrapper.paint_with(
        [c = *cell](scene2d::Scene&, glimra_text::Typesetter&, glimra_layout::LayoutRect r) { c.escribir(r.height); });
  }
  wrapper.child(std::move(body));
  return wrapper;
}

}  // namespace glimra_widget_scroll
