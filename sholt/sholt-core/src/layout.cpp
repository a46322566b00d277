/*
 * Splits a screen area among the configured surfaces in their listed order, giving each enabled
 * surface a placement rectangle. A running free rectangle starts as the whole area. Bars and
 * sidebars that reserve space cut their strip off the matching edge, so every later surface sees
 * only what earlier ones left. Edge arithmetic runs in 64 bits and is clamped back to 32.
 */
#include <algorithm>
#include <cstdint>

#include "base/numeric.hpp"
#include "sholt_core/layout.hpp"

namespace sholt_core::layout {

namespace {
// Edges of an area near the ends of the 32-bit range stay in range instead of wrapping.
std::int32_t sat(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

Layout resolve(const Config& config, Rect area) {
  Layout out;
  Rect& f = out.free;
  f = area;
  for (std::size_t i = 0; i < config.surfaces.size(); ++i) {
    const Surface& s = config.surfaces[i];
    if (!s.enabled) continue;
    std::int32_t t = base::saturating_cast<std::int32_t>(s.thickness);
    // A negative thickness, or one that saturating_cast brings below 1, gives a strip of zero
    // size.
    if (t < 1) t = 0;
    if (s.kind == SurfaceKind::Background) {
      // A background covers the whole original area and never shrinks the free rectangle.
      out.placements.push_back({i, area, false});
      continue;
    }
    if (s.kind == SurfaceKind::Panel) {
      // A panel takes whatever free rectangle is left at its point in the order; surfaces listed
      // after it do not shrink its placement.
      out.placements.push_back({i, f, false});
      continue;
    }
    // The strip never exceeds the free size: thickness 40 against a free height of 30 gives h =
    // 30, and a negative free size gives 0.
    const std::int32_t h = std::min(std::max(f.height, 0), t);
    const std::int32_t w = std::min(std::max(f.width, 0), t);
    Rect strip;
    switch (s.anchor) {
      case Anchor::Top: strip = {f.x, f.y, f.width, h}; break;
      case Anchor::Bottom: strip = {f.x, sat(std::int64_t{f.y} + f.height - h), f.width, h}; break;
      case Anchor::Left: strip = {f.x, f.y, w, f.height}; break;
      case Anchor::Right: strip = {sat(std::int64_t{f.x} + f.width - w), f.y, w, f.height}; break;
    }
    // A dock never reserves, nor does any autohiding surface; both are placed inside the free
    // rectangle without changing it.
    const bool reserves = s.kind != SurfaceKind::Dock && !s.autohide;
    out.placements.push_back({i, strip, reserves});
    if (!reserves) continue;
    switch (s.anchor) {
      case Anchor::Top:
        // Example: area {0,0,1920,1080} with a top bar of 30 leaves free {0,30,1920,1050}, so a
        // later bottom strip of 160 lands at y = 30 + 1050 - 160 = 920.
        f.y = sat(std::int64_t{f.y} + h);
        f.height = sat(std::int64_t{f.height} - h);
        break;
      // The full thickness is subtracted with a floor of 0, so a strip thicker than the free
      // height leaves a free height of 0.
      case Anchor::Bottom: f.height = sat(std::max<std::int64_t>(std::int64_t{f.height} - t, 0)); break;
      case Anchor::Left:
        f.x = sat(std::int64_t{f.x} + w);
        f.width = sat(std::int64_t{f.width} - w);
        break;
      case Anchor::Right: f.width = sat(std::max<std::int64_t>(std::int64_t{f.width} - t, 0)); break;
    }
  }
  return out;
}

}  // namespace sholt_core::layout
