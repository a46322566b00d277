#pragma once
// The astrocartography map: a world map with each body's MC, IC, rising and setting lines at the
// birth moment, painted in the 320 × 160 equirectangular map space and placed by one affine map.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_layout/layout.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::astrocarto {

using MapPoint = std::pair<float, float>;
using Piece = std::vector<MapPoint>;

// Map point (x, y) lands on the screen at (g·x + tx, g·y + ty).
struct MapTransform {
  double g = 1, tx = 0, ty = 0;
};
// Fits the map into the node, scaled by the zoom (at least 0.1) about its centre, moved by the pan.
MapTransform map_transform(const glimra_layout::LayoutRect& rect, double zoom, double pan_x, double pan_y);

// Greenwich mean sidereal time at the birth moment, degrees in [0, 360).
double gmst_deg(const quorin_model::StoredBirthData& b);
// Longitude into (−180, 180].
double norm_lon(double lon);

// One body's lines for right ascension α and declination δ (degrees).
struct BodyLines {
  double mc_lon = 0, ic_lon = 0;
  std::vector<Piece> asc, desc;  // empty within 0.1° of a celestial pole
};
BodyLines body_lines(double ra_deg, double dec_deg, double gmst);

// The minor graticule's parallels and meridians (degrees) at this zoom; none below 2.5.
struct Graticule {
  std::vector<double> parallels, meridians;
};
Graticule minor_graticule(double zoom);

quorin_render::draw::Rgba color_de_cuerpo(std::string_view key);

// Message 7 with the movement while dragging; nothing when the drag ends.
std::optional<model::Msg> drag_message(bool ended, float dx, float dy);

// What the painter reads, captured when the view is built.
struct Capture {
  std::vector<std::pair<std::string, double>> natal, topocentric;
  std::shared_ptr<model::CanvasCell> cell;
  double zoom = 1;
  double pan_x = 0, pan_y = 0;
  quorin_render::draw::Rgba colour;  // theme colour 10
  double gmst = 0;
  double birth_lon = 0, birth_lat = 0;
};
Capture capture(const quorin_model::Chart& chart, const quorin_render::RenderModel& render,
                const glimra_theme::Theme& theme, float zoom, float pan_x, float pan_y,
                std::shared_ptr<model::CanvasCell> cell);

void paint_map(scene2d::Scene& scene, glimra_text::Typesetter& ts, const glimra_layout::LayoutRect& rect,
               const Capture& cap);

glimra_compositor::View<model::Msg> tile_astrocarto(const quorin_model::Chart& chart,
                                                    const quorin_render::RenderModel& render,
                                                    const glimra_theme::Theme& theme, float zoom, float pan_x,
                                                    float pan_y, std::shared_ptr<model::CanvasCell> cell);

}  // namespace quorin_app_glimra::astrocarto
