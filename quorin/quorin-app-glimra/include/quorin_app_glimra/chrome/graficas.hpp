#pragma once
// The chart area: tabs and mosaic, the view-kind selector, and the canvas of each view kind with
// its controls. Pure view builders over the model; the model changes only through the messages the
// controls carry.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/function_ref.hpp"
#include "glimra_compositor/view.hpp"
#include "glimra_layout/layout.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"
#include "quorin_render/palette.hpp"

namespace quorin_app_glimra::chrome {

using AppView = glimra_compositor::View<model::Msg>;

namespace graficas {

// The whole area between the docks: tab strip, selector strip, body.
AppView center_view(const model::Model& m, const glimra_theme::Theme& theme);
// One mosaic cell: the tab's header above a fixed 360 × 360 canvas of the current view kind.
AppView tile_cell(const model::Model& m, std::size_t index, const model::OpenTab& tab,
                  const glimra_theme::Theme& theme);

// The canvas of the model's view kind for one chart (design size 720 filling the body, or a fixed
// square of `size` in a mosaic cell).
AppView graphic_for(const model::Model& m, const quorin_model::Chart& chart, const quorin_render::RenderModel& render,
                    float size, const glimra_theme::Theme& theme, bool fill);
// The controls above the canvas.
AppView canvas_column(std::optional<AppView> controls, AppView canvas, float size, bool fill);
// A command list shown like the wheel, without click targets or context menu.
AppView custom_canvas(const model::Model& m, std::vector<quorin_render::draw::DrawCommand> commands, float size,
                      const glimra_theme::Theme& theme, bool fill);
AppView zoom_controls(const model::Model& m, const glimra_theme::Theme& theme);
// Makes the canvas draggable: each drag movement (dx, dy) since the last becomes make(dx, dy); the
// end of a drag sends nothing. With a cell, the cell's `dragging` says while the drag moves it.
void drag_moves(AppView& canvas, std::function<model::Msg(float, float)> make,
                std::shared_ptr<model::CanvasCell> cell = nullptr);
AppView sphere_controls(model::Quat north, const glimra_theme::Theme& theme);

// Print palette in print mode, else dark or light after the theme switch.
quorin_render::palette::Palette graphics_palette(const model::Model& m);
// White in print mode, else (14, 15, 22) dark or (245, 246, 250) light; always opaque.
quorin_render::draw::Rgba canvas_background(const model::Model& m);
// The colour of sign i mod 12 (from aries), truncated to 8 bits.
quorin_render::draw::Rgba sign_color_theme(std::size_t i, const model::Model& m);
// Rounded to 8 bits.
quorin_render::draw::Rgba rgba_of(const quorin_render::draw::Rgba& c);
// The node keys the glyph builders know: mean and ascending node are the north node, the
// descending node the south node.
std::string canon_glyph(std::string_view key);
// (key, longitude) of every glyph of the body layers named exactly "natal" / "topocentric".
std::vector<std::pair<std::string, float>> natal_body_lons(const quorin_render::RenderModel& r);
std::vector<std::pair<std::string, float>> topo_body_lons(const quorin_render::RenderModel& r);
// Points (c, 10 k) for k = a … b; empty when b < a.
std::vector<std::pair<double, double>> graticule(double c, int a, int b);

// The zoom label: zoom × 100 in whole percent and "%" ("800%", "156%").
std::string zoom_label(float zoom);
// Runs `paint` with what it draws kept inside the rectangle. A node's clip flag holds only its
// children: a canvas's own painter, and anything painted in the over layer, clip themselves.
void paint_clipped(scene2d::Scene& scene, const glimra_layout::LayoutRect& rect, base::FunctionRef<void()> paint);
// Whether the wheel at (x, y) is over the chart area's body; true before its first paint.
bool over_chart_body(const model::Model& m, float x, float y);
// Window point of the context menu for a right click at (x, y) on the canvas.
std::pair<float, float> context_menu_point(const model::Model& m, float x, float y);
// Camera distance of the GPU sphere: 3 / max(zoom, 0.25) within 1.7 … 9.
float sphere_distance(float zoom);
// Yaw and pitch (degrees) of the view direction of the orientation; (0, 0) when it is unusable.
std::pair<float, float> sphere_yaw_pitch(model::Quat q);

// The view-kind labels in selector order.
inline constexpr std::string_view kViewLabels[8] = {"Estándar", "Dial 90°", "Armónica", "Astrocarto",
                                                    "2.5D",     "3D",       "Cielo",    "Hoja"};

}  // namespace graficas

namespace impresion {
// The framed column that holds a mosaic cell's header above its canvas.
AppView tile_cell_panel(AppView header, AppView graphic, const glimra_theme::Theme& theme, float size);
}  // namespace impresion

}  // namespace quorin_app_glimra::chrome
