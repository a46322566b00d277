#pragma once
// The toolkit's icon set: 117 line drawings on a 24 × 24 grid (origin top-left, y down), always
// stroked in one colour with round joins and caps, never filled.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "glimra_compositor/view.hpp"
#include "scene2d/geometry.hpp"
#include "scene2d/scene.hpp"

namespace glimra_icons {

class Icon {
 public:
  enum Value : std::uint8_t {
    file,
    folder,
    folder_open,
    save,
    open,
    plus,
    minus,
    x,
    check,
    edit,
    trash,
    chevron_up,
    chevron_down,
    chevron_left,
    chevron_right,
    home,
    search,
    info,
    warning,
    error,
    bell,
    settings,
    more,
    play,
    pause,
    stop,
    skip_back,
    skip_forward,
    rewind,
    fast_forward,
    volume,
    volume_mute,
    repeat,
    shuffle,
    record,
    equalizer,
    camera,
    gauge,
    image,
    music,
    film,
    archive,
    code,
    file_text,
    link,
    font,
    grid,
    rows,
    table,
    columns,
    globe,
    mountain,
    leaf,
    user,
    droplet,
    clock,
    power,
    mail,
    keyboard,
    palette,
    lock,
    key,
    monitor,
    sparkle,
    mic,
    mouse,
    cloud,
    moon,
    refresh,
    puzzle,
    copy,
    move,
    eyedropper,
    marquee,
    bucket,
    brush,
    eraser,
    gradient,
    wand,
    lasso,
    polygon,
    type,
    stamp,
    bandage,
    pen,
    layers,
    select_all,
    expand,
    contract,
    scissors,
    paste,
    duplicate,
    crop,
    trim,
    mask,
    invert,
    mirror,
    mirror_v,
    square,
    circle,
    rounded_square,
    star,
    hexagon,
    line,
    flatten,
    rotate_cw,
    rotate_ccw,
    shadow,
    brightness,
    contrast,
    color_wheel,
    blur,
    levels,
    curve,
    segment,
    heart,
    upscale
  };
  static constexpr std::size_t kCount = 117;

  constexpr Icon(Value v) : v_(v) {}  // NOLINT: an enumerator is an icon
  constexpr operator Value() const { return v_; }
  // The icon numbered i (0 to kCount − 1), for walking the whole set.
  static constexpr Icon at(std::size_t i) { return Icon(static_cast<Value>(i)); }

  std::string_view name() const;
  // A new path in grid units.
  scene2d::BezPath path() const;
  // The icon standing for a one-character symbol or emoji (blanks and trailing U+FE0F ignored).
  static std::optional<Icon> from_glyph(std::string_view glyph);

 private:
  Value v_;
};

// Appends the polygon circle of n segments: n + 1 vertices from the 3 o'clock point, clockwise
// on screen, the last on the first, no close.
void path_circle(scene2d::BezPath& p, double cx, double cy, double r, int n);

// Strokes the icon fitted and centred in the rectangle; `width` is in grid units and scales with
// the icon. An empty rectangle draws nothing.
void paint_icon(scene2d::Scene& scene, float x, float y, float width, float height, Icon icon, scene2d::Color color,
                float stroke_width);

// A leaf covering its parent's box (absolute, insets 0) that paints the icon into it.
template <class Msg>
glimra_compositor::View<Msg> icon_view(Icon icon, scene2d::Color color, float stroke_width) {
  using glimra_layout::Dimension;
  glimra_compositor::View<Msg> v;
  auto& s = v.style();
  s.position = glimra_layout::Position::Absolute;
  s.inset = {Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};
  s.size = {Dimension::percent(100), Dimension::percent(100)};
  v.paint_with(
      [icon, color, stroke_width](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
        paint_icon(scene, r.x, r.y, r.width, r.height, icon, color, stroke_width);
      });
  return v;
}

}  // namespace glimra_icons
