#pragma once
// The fit projection between map positions and canvas pixels, and the camera operations on it.
#include <cstdint>
#include <optional>

#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::camara {

// A box fitted, north up and centred, into a rectangle with a 6-pixel margin; longitudes are
// scaled by the cosine of the box's middle latitude.
struct FitProjection {
  double x = 0, y = 0, w = 0, h = 0;  // the rectangle
  double k = 1, x0 = 0, width = 0, height = 0, north = 0;
  double aw = 1, ah = 1, s = 1;

  static std::optional<FitProjection> make(const BBox& box, const Rect& rect);
  // Position at zoom 1 without pan.
  std::array<double, 2> base(const Position& p) const;
  std::array<double, 2> screen(const Position& p, double zoom, std::array<double, 2> pan) const;
  // The position whose screen point is (sx, sy).
  Position unproject(double sx, double sy, double zoom, std::array<double, 2> pan) const;
  std::array<double, 2> centre() const { return {x + w / 2, y + h / 2}; }
};

// Frames the feature's own geometry (60 % of the canvas) and selects it.
void focus_on(const MapData& map, MapView& view, std::uint64_t feature);
// (u, v) are fractions of the recorded rectangle.
std::optional<std::uint64_t> hit_test(const MapData& map, const MapView& view, double u, double v);
std::optional<Position> unproject(const MapData& map, const MapView& view, double u, double v);

}  // namespace terrak_geo_core::camara
