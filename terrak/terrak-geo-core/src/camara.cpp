/*
 * Maps geographic positions to pixels inside a view rectangle and back, and finds which feature
 * lies under a cursor. FitProjection::make fits the whole map's box into the rectangle with a
 * margin, scaling longitude by the cosine of the mid-latitude. base gives that fitted position,
 * and screen then applies the view's zoom about centre() and its pan. hit_test and unproject
 * rebuild the projection on each call through frame, from the map's box and the view's current
 * rectangle. focus_on sets zoom and pan so one feature fills the view.
 */
#include "terrak_geo_core/camara.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "extent.hpp"
#include "terrak_geo_core/geom.hpp"

namespace terrak_geo_core::camara {

namespace {
// kMargin is the pixels kept free on each side of the rectangle. kMaxScale bounds the scale when
// an extent is zero.
constexpr double kMargin = 6.0;
constexpr double kMaxScale = 1000000.0;
// Cursor distances, in pixels, within which a point or a line segment counts as hit.
constexpr double kPointHitPx = 10.0;
constexpr double kLineHitPx = 7.0;

// Quotient that counts as unbounded for an extent too small to divide by.
double fit_scale(double avail, double extent) {
  return extent <= 1e-12 ? std::numeric_limits<double>::infinity() : avail / extent;
}

// Covers every point, line vertex and polygon vertex the feature owns. Returns nullopt when it
// owns none, because an empty Extent keeps w > e.
std::optional<BBox> feature_box(const MapData& map, std::uint64_t feature) {
  detail::Extent box;
  for (std::size_t i = 0; i < map.points.size() && i < map.point_feature.size(); ++i)
    if (map.point_feature[i] == feature) box.add(map.points[i]);
  for (std::size_t i = 0; i < map.lines.size() && i < map.line_feature.size(); ++i)
    if (map.line_feature[i] == feature)
      for (const auto& p : map.lines[i]) box.add(p);
  for (std::size_t i = 0; i < map.polygons.size() && i < map.polygon_feature.size(); ++i)
    if (map.polygon_feature[i] == feature)
      for (const auto& r : map.polygons[i])
        for (const auto& p : r) box.add(p);
  return box.box();
}

// The rectangle and the map's projection into it, when both exist and the rectangle has an area.
struct Frame {
  Rect rect;
  FitProjection proj;
};
std::optional<Frame> frame(const MapData& map, const MapView& view) {
  auto r = view.rect();
  // Writing !(x > 0) also rejects a NaN size.
  if (!r || !(r->width > 0) || !(r->height > 0)) return std::nullopt;
  auto box = map.bbox();
  if (!box) return std::nullopt;
  auto proj = FitProjection::make(*box, *r);
  if (!proj) return std::nullopt;
  return Frame{*r, *proj};
}

}  // namespace

std::optional<FitProjection> FitProjection::make(const BBox& box, const Rect& rect) {
  FitProjection f;
  f.x = rect.x;
  f.y = rect.y;
  f.w = rect.width;
  f.h = rect.height;
  const auto [west, south, east, north] = box;
  // Shrinks longitude by the cosine of the mid-latitude: for a box from 40° to 50° north, k is cos
  // 45° ≈ 0.707. The floor of 0.05 keeps boxes near a pole from collapsing to a line.
  f.k = std::fmax(std::fabs(std::cos((south + north) / 2.0 * std::numbers::pi / 180.0)), 0.05);
  f.x0 = west * f.k;
  f.width = std::fmax(east * f.k - f.x0, 0.0);
  f.height = std::fmax(north - south, 0.0);
  f.north = north;
  f.aw = std::fmax(f.w - 2 * kMargin, 1.0);
  f.ah = std::fmax(f.h - 2 * kMargin, 1.0);
  // The smaller per-axis scale fits both axes. For a box of a single position, width and height
  // are zero, both quotients are infinite, and s becomes kMaxScale.
  f.s = std::fmin(std::fmin(fit_scale(f.aw, f.width), fit_scale(f.ah, f.height)), kMaxScale);
  return f;
}

std::array<double, 2> FitProjection::base(const Position& p) const {
  // The term (aw - width * s) / 2 centres the box on the axis with room to spare. y is measured
  // down from north, so larger latitudes sit higher on screen.
  return {x + kMargin + (aw - width * s) / 2.0 + (p[0] * k - x0) * s,
          y + kMargin + (ah - height * s) / 2.0 + (north - p[1]) * s};
}

std::array<double, 2> FitProjection::screen(const Position& p, double zoom, std::array<double, 2> pan) const {
  const auto b = base(p);
  const auto c = centre();
  return {c[0] + pan[0] + zoom * (b[0] - c[0]), c[1] + pan[1] + zoom * (b[1] - c[1])};
}

Position FitProjection::unproject(double sx, double sy, double zoom, std::array<double, 2> pan) const {
  const auto c = centre();
  // Undoes screen first, then solves base for longitude and latitude.
  const double bx = (sx - c[0] - pan[0]) / zoom + c[0];
  const double by = (sy - c[1] - pan[1]) / zoom + c[1];
  return {(x0 + (bx - (x + kMargin + (aw - width * s) / 2.0)) / s) / k,
          north - (by - (y + kMargin + (ah - height * s) / 2.0)) / s};
}

void focus_on(const MapData& map, MapView& view, std::uint64_t feature) {
  view.selected = feature;
  auto r = view.rect();
  if (!r) return;
  auto fbox = feature_box(map, feature);
  auto mbox = map.bbox();
  if (!fbox || !mbox) return;
  auto proj = FitProjection::make(*mbox, *r);
  if (!proj) return;
  const auto [w, s, e, n] = *fbox;
  const auto a = proj->base({w, s});
  const auto b = proj->base({e, n});
  const double hx = std::fabs(a[0] - b[0]);
  const double hy = std::fabs(a[1] - b[1]);
  // A feature of a single position has no size to fit, so it gets a fixed zoom of 8.
  if (hx < 1e-6 && hy < 1e-6) {
    view.zoom = 8.0;
  } else {
    // Chooses a zoom at which the feature's box spans 60% of the rectangle on its tighter axis,
    // clamped to [0.2, 64].
    view.zoom = std::clamp(0.6 * std::fmin(proj->w / std::fmax(hx, 1e-6), proj->h / std::fmax(hy, 1e-6)), 0.2, 64.0);
  }
  const auto c = proj->centre();
  const auto mid = proj->base({(w + e) / 2.0, (s + n) / 2.0});
  // With this pan, screen() puts the feature's middle exactly at centre(), since c + pan + zoom *
  // (mid - c) = c.
  view.pan = {view.zoom * (c[0] - mid[0]), view.zoom * (c[1] - mid[1])};
}

std::optional<std::uint64_t> hit_test(const MapData& map, const MapView& view, double u, double v) {
  auto f = frame(map, view);
  if (!f) return std::nullopt;
  // u and v are fractions of the rectangle; (0.5, 0.5) is its middle.
  const geom::ScreenPoint cur{f->rect.x + u * f->rect.width, f->rect.y + v * f->rect.height};
  auto to_screen = [&](const Position& p) -> geom::ScreenPoint { return f->proj.screen(p, view.zoom, view.pan); };
  // Tests points first, then lines, then polygon outer rings, and the first feature hit wins. A
  // point lying over a polygon is therefore the one picked.
  for (std::size_t i = 0; i < map.points.size() && i < map.point_feature.size(); ++i) {
    const auto s = to_screen(map.points[i]);
    if (std::hypot(s[0] - cur[0], s[1] - cur[1]) <= kPointHitPx) return map.point_feature[i];
  }
  for (std::size_t i = 0; i < map.lines.size() && i < map.line_feature.size(); ++i) {
    const Line& l = map.lines[i];
    for (std::size_t j = 1; j < l.size(); ++j)
      if (geom::dist_point_seg(cur, to_screen(l[j - 1]), to_screen(l[j])) <= kLineHitPx) return map.line_feature[i];
  }
  for (std::size_t i = 0; i < map.polygons.size() && i < map.polygon_feature.size(); ++i) {
    if (map.polygons[i].empty()) continue;
    // Holes are not tested: a cursor in a hole still picks the polygon.
    if (geom::point_in_ring_screen(cur[0], cur[1], map.polygons[i].front(), to_screen)) return map.polygon_feature[i];
  }
  return std::nullopt;
}

std::optional<Position> unproject(const MapData& map, const MapView& view, double u, double v) {
  auto f = frame(map, view);
  if (!f) return std::nullopt;
  return f->proj.unproject(f->rect.x + u * f->rect.width, f->rect.y + v * f->rect.height, view.zoom, view.pan);
}

}  // namespace terrak_geo_core::camara
