/*
 * Implements the MapData container and the MapView state of zoom and pan. MapData keeps geometry
 * in parallel vectors, and its per-geometry feature vectors index into features, a link that
 * append has to keep. MapView reads its canvas rect only under the canvas mutex.
 */
#include "terrak_geo_core/tipos.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "extent.hpp"

namespace terrak_geo_core::tipos {

// Linear search; the first pair with a matching key wins.
std::optional<double> FeatureProps::number(std::string_view key) const {
  for (const auto& [k, v] : numbers)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<BBox> MapData::bbox() const {
  // Stored bounds take precedence over the vertices.
  if (bounds) return bounds;
  detail::Extent box;
  for (const auto& p : points) box.add(p);
  for (const auto& l : lines)
    for (const auto& p : l) box.add(p);
  for (const auto& poly : polygons)
    for (const auto& r : poly)
      for (const auto& p : r) box.add(p);
  return box.box();
}

std::uint64_t MapData::vertex_count() const {
  std::uint64_t n = points.size();
  for (const auto& l : lines) n += l.size();
  for (const auto& poly : polygons)
    for (const auto& r : poly) n += r.size();
  return n;
}

void MapData::append(MapData other) {
  // Taken before features grows, this is the offset other's owner indices need: with 3 existing
  // features, other's feature 0 becomes 3.
  const std::uint64_t k = features.size();
  auto move_all = [](auto& into, auto& from) {
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  };
  auto shift_all = [k](std::vector<std::uint64_t>& into, const std::vector<std::uint64_t>& from) {
    into.reserve(into.size() + from.size());
    for (std::uint64_t o : from) into.push_back(o + k);
  };
  move_all(features, other.features);
  move_all(labels, other.labels);
  move_all(points, other.points);
  move_all(lines, other.lines);
  move_all(polygons, other.polygons);
  shift_all(point_feature, other.point_feature);
  shift_all(line_feature, other.line_feature);
  shift_all(polygon_feature, other.polygon_feature);
}

namespace {
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 64.0;
// Rejects NaN, infinity, zero and negatives, which would break the clamp or flip the view.
bool usable_factor(double f) { return std::isfinite(f) && f > 0.0; }
}  // namespace

void MapView::record_rect(Rect r) {
  // The rect is written and read only under the canvas mutex.
  std::lock_guard lock(canvas->mutex);
  canvas->rect = r;
}

std::optional<Rect> MapView::rect() const {
  std::lock_guard lock(canvas->mutex);
  return canvas->rect;
}

bool MapView::contains(float x, float y) const {
  auto r = rect();
  // Edges count as inside; with no rect recorded nothing is.
  return r && x >= r->x && y >= r->y && x <= r->x + r->width && y <= r->y + r->height;
}

bool MapView::zoom_by(double factor) {
  if (!usable_factor(factor)) return false;
  zoom = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
  return true;
}

void MapView::zoom_at(double factor, float x, float y) {
  if (!usable_factor(factor)) return;
  const double next = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
  auto r = rect();
  if (!r) {
    zoom = next;
    return;
  }
  // At a clamp limit next equals zoom, and pan stays untouched.
  if (std::fabs(next - zoom) < std::numeric_limits<double>::epsilon()) return;
  const double g = (next - zoom) / zoom;
  const double cx = double(r->x) + double(r->width) / 2.0;
  const double cy = double(r->y) + double(r->height) / 2.0;
  // Keeps the point under (x, y) fixed: going from zoom 1 to 2 (g = 1) with the cursor 50 pixels
  // right of centre and pan 0 moves pan to -50.
  pan[0] -= g * (double(x) - cx - pan[0]);
  pan[1] -= g * (double(y) - cy - pan[1]);
  zoom = next;
}

}  // namespace terrak_geo_core::tipos
