/*
 * Pure scroll arithmetic with no shared state: offset clamping, thumb length, position and drag
 * scale, fling decay, easing, pull and header-collapse fractions and the thumb's idle fade. The
 * detail helpers split a wheel delta into pixels taken here and lines passed outward, page on
 * track clicks and dim the thumb's resting colour.
 */
#include "glimra_widget_scroll/scroll.hpp"

#include <algorithm>
#include <cmath>

namespace glimra_widget_scroll {

ScrollPalette ScrollPalette::defaults() {
  return {
      Color::rgba8(0x12, 0x16, 0x1E), Color::rgba8(0x2E, 0x36, 0x46), Color::rgba8(0x6E, 0x8C, 0xDC), 10, 48, 0.55f};
}

// fmax returns its non-NaN argument, so a NaN offset becomes 0; content shorter than the viewport
// gives a range of 0.
float clamp_offset(float offset, float content_height, float viewport_height) {
  const float max_off = std::fmax(content_height - viewport_height, 0.0f);
  return std::fmin(std::fmax(offset, 0.0f), max_off);
}

ThumbGeometry thumb_geometry(float offset, float content, float viewport) {
  const float max_off = std::fmax(content - viewport, 0.0f);
  // The negated tests also catch NaN; in that case the thumb fills the track and dragging scales
  // by 0.
  if (!(content > 0) || !(max_off > 0)) return {viewport, 0, 0};
  const float min_len = std::fmin(viewport, 28.0f);
  // The thumb takes the viewport's share of the content, floored at 28 px: 200 of 1000 gives 40,
  // and 200 of 100000 gives 28.
  const float length = std::fmin(std::fmax(viewport * std::fmin(viewport / content, 1.0f), min_len), viewport);
  const float travel = std::fmax(viewport - length, 0.0f);
  const float fraction = std::fmin(std::fmax(offset / max_off, 0.0f), 1.0f);
  // The scale maps thumb pixels to content pixels, for example 800 / 160 = 5.
  return {length, fraction * travel, travel > 0 ? max_off / travel : 0.0f};
}

FlingStep fling_step(float velocity, float dt, float decay) {
  const float d = std::fmin(std::fmax(decay, 1e-6f), 1.0f);
  const float t = std::fmax(dt, 0.0f);
  const float f = std::pow(d, t);
  // This is the integral of velocity·d^t over t. With decay 1 that would divide by ln 1 = 0, so
  // plain v·t is used instead.
  const float distance = std::fabs(d - 1.0f) < 1e-6f ? velocity * t : velocity * (f - 1.0f) / std::log(d);
  return {velocity * f, distance};
}

float approach(float current, float target, float k) {
  const float next = current + (target - current) * std::fmin(std::fmax(k, 0.0f), 1.0f);
  // Snapping to the target within half a pixel lets an easing end.
  return std::fabs(target - next) < 0.5f ? target : next;
}

float pull_progress(float pull, float threshold) {
  if (!(threshold > 0)) return 0;
  return std::fmin(std::fmax(pull / threshold, 0.0f), 1.0f);
}

float collapsed_height(float offset, float expanded, float collapsed) {
  const float x = expanded - std::fmax(offset, 0.0f);
  return std::min(std::max(x, collapsed), expanded);
}

float collapse_fraction(float offset, float expanded, float collapsed) {
  const float range = std::fmax(expanded - collapsed, 0.0f);
  if (range == 0) return 1;
  return std::fmin(std::fmax(offset, 0.0f) / range, 1.0f);
}

float thumb_autohide_alpha(float idle) {
  if (idle <= 1.2f) return 1;
  return std::fmin(std::fmax(1.0f - (idle - 1.2f) / 0.4f, 0.0f), 1.0f);
}

namespace detail {

// want is in pixels, and the leftover is returned in lines. For example, 1 line of 48 px at offset
// 790 of 800 takes 10 and leaves 38/48 of a line.
WheelTake wheel_take(float dy, float line_px, float offset, float max_off) {
  if (!(line_px > 0)) return {0, dy};
  const float want = dy * line_px;
  float taken = 0;
  if (want > 0) taken = std::fmin(want, std::fmax(max_off - offset, 0.0f));
  if (want < 0) taken = std::fmax(want, -std::fmax(offset, 0.0f));
  return {taken, (want - taken) / line_px};
}

float track_click_delta(float y, float position, float length, float viewport) {
  const float page = 0.9f * viewport;
  if (y < position) return -page;
  if (y > position + length) return page;
  return 0;
}

Color thumb_rest_colour(const ScrollPalette& p) {
  Color c = p.thumb;
  c.a *= std::fmin(std::fmax(p.thumb_opacity, 0.0f), 1.0f);
  return c;
}

}  // namespace detail
}  // namespace glimra_widget_scroll
