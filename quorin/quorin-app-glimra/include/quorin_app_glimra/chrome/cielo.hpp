#pragma once
// The observer's sky: the hemisphere above (or below) the horizon of the chart's place and time as
// a disc, drawn by a vector painter, with the catalogue stars added as GPU dots.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/services/estrellas_catalogo.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/palette.hpp"

namespace quorin_app_glimra::chrome::graficas {

struct SkyBody {
  std::string key;  // "sun", "moon", "mercury" …
  double alt_deg = 0;
  double az_deg = 0;
};

// Everything the vector painter reads, copied or shared when the view is built.
struct SkyCapture {
  std::vector<SkyBody> bodies;
  std::shared_ptr<model::CanvasCell> cell;
  double zoom = 1;
  double lst_deg = 0;
  double lat_deg = 0;
  quorin_render::draw::Rgba color_a, color_b, color_c;  // theme colours 10, 13 and 9
  quorin_render::palette::Palette palette;
  std::pair<float, float> pan{0.0f, 0.0f};
  bool nadir = false;
  bool dark = true;
  // A pointer drag is moving the sky: the map may be drawn as a raster kept from an earlier frame,
  // moved by whole pixels. Without it, the map is always drawn anew.
  bool dragging = false;
};

// The capture for the model's chart view: its zoom, pan, nadir flag, theme and palette, and the
// astronomy of the chart's place and moment.
SkyCapture sky_capture(const model::Model& m, const glimra_theme::Theme& theme, double lst_deg, double lat_deg,
                       std::vector<SkyBody> bodies);

struct SkyDisc {
  double cx = 0, cy = 0, r = 0;
  bool nadir = false;
};

// Centre of the rectangle moved by the pan; radius 0.42 of the shorter side times the zoom.
SkyDisc sky_disc(const glimra_layout::LayoutRect& rect, double zoom, std::pair<float, float> pan, bool nadir);
// (altitude, azimuth from north through east) in degrees of an equatorial point.
std::pair<double, double> horizontal(double ra_deg, double dec_deg, double lst_deg, double lat_deg);
// The point on the disc; none on the hidden side of the horizon (the horizon itself included).
std::optional<std::pair<double, double>> project(const SkyDisc& disc, double alt_deg, double az_deg);

// Draws the map (everything but the catalogue stars) and stores the rectangle in the cell.
// While dragging, the map comes from a raster kept for the canvas, made anew only when it does
// not cover the box any more or anything but the pan has changed.
void paint_sky(scene2d::Scene& scene, glimra_text::Typesetter& ts, const glimra_layout::LayoutRect& rect,
               const SkyCapture& sky);
// Adds the catalogue stars as dots over what the target holds; false, with no GPU work, when the
// list is absent or empty. While dragging, the dots come from a layer kept for the canvas, drawn
// anew only when it does not cover the box any more or anything but the pan has changed.
bool paint_sky_stars(const glimra_compositor::GpuPaintArgs& args, const estrellas_catalogo::StarList& stars,
                     double zoom, std::pair<float, float> pan, bool nadir, bool dragging = false);

// How many times the map was rasterised for drawing while dragging (on this thread).
std::uint64_t sky_map_rasters();
// How many times the dots were drawn onto a layer kept while dragging (on this thread).
std::uint64_t sky_star_layers();

// What the catalogue dots depend on besides their rectangle: the stars, the zoom, the pan, the
// zenith/nadir switch and whether a drag lays them from a kept layer.
std::uint64_t sky_stars_key(const estrellas_catalogo::StarList& stars, double zoom, std::pair<float, float> pan,
                            bool nadir, bool dragging = false);
// The node carrying both painters.
AppView sky_canvas(SkyCapture sky, estrellas_catalogo::StarList stars);

}  // namespace quorin_app_glimra::chrome::graficas
