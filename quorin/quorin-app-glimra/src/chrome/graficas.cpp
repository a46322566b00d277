/*
 * Builds the window's centre column: a tab strip, a selector of eight chart view kinds, and a body
 * that shows either the active chart's graphic or a mosaic of all open tabs. graphic_for
 * dispatches on the model's chart view. The wheel and the 2.5D sphere are composed into draw
 * commands here and placed on a canvas, and the other kinds come from their own modules. Canvas
 * drags become deltas through a DragTrack that the press handler seeds, and pans, zooms and sphere
 * moves leave as messages. Paint records the body's laid-out rect into the shared chart_body cell
 * under its mutex, and over_chart_body reads it back for hit tests.
 */
#include "quorin_app_glimra/chrome/graficas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "glimra_icons/icons.hpp"
#include "glimra_widget_panel/panel.hpp"
#include "glimra_widget_segmented/segmented.hpp"
#include "quorin_app_glimra/chrome/armonica.hpp"
#include "quorin_app_glimra/chrome/astro_sky.hpp"
#include "quorin_app_glimra/chrome/astrocarto.hpp"
#include "quorin_app_glimra/chrome/dial.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/chrome/sphere_gpu.hpp"
#include "quorin_app_glimra/chrome/sphere_view.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_canvas_glimra/canvas.hpp"
#include "quorin_render/sphere.hpp"
#include "quorin_render/wheel.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::chrome {
namespace {

using view::pct;
using view::px;
using view::slot;

using glimra_compositor::Color;
using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using model::Msg;
using quorin_render::draw::Rgba;
namespace msg = model::msg;

glimra_icons::Icon ui_icon(int n) {
  using I = glimra_icons::Icon;
  // Only these ten numbers have icons; any other number draws a square.
  switch (n) {
    case 5: return I::x;
    case 8: return I::refresh;
    case 11: return I::chevron_left;
    case 12: return I::chevron_right;
    case 13: return I::chevron_up;
    case 14: return I::chevron_down;
    case 15: return I::grid;
    case 16: return I::rows;
    case 22: return I::plus;
    case 23: return I::minus;
    default: return I::square;
  }
}

// A square box of the given side showing UI icon n.
AppView icon_box(int n, float size, Color c) {
  AppView box;
  auto& s = box.style();
  s.size = {px(size), px(size)};
  s.flex_shrink = 0;
  // The icon is drawn with a stroke width of 2 in colour c.
  box.child(glimra_icons::icon_view<Msg>(ui_icon(n), c, 2.0f));
  return box;
}

// A control button: content centred, radius 4, theme colour 1 with hover 8.
AppView button(float w, float h, Msg message, AppView content, const glimra_theme::Theme& theme) {
  AppView b;
  auto& s = b.style();
  s.size = {px(w), px(h)};
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  b.radius(4).background(slot(theme, 1)).on_click(std::move(message));
  b.hover_fill() = slot(theme, 8);
  b.child(std::move(content));
  return b;
}

// The row of buttons above a canvas: 26 high, gaps of 4, items centred vertically.
AppView control_row() {
  AppView row;
  auto& s = row.style();
  s.size.height = px(26);
  s.gap.width = px(4);
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  return row;
}

// Turns the positions a drag handler sees into movements since the previous one. The press point
// comes from the node's click handler, which the runtime calls first.
struct DragTrack {
  // Set by the press and after each movement, and cleared on release.
  std::optional<std::pair<float, float>> last;
};
using DragMsg = std::function<Msg(float, float)>;

void attach_drag(AppView& v, const std::shared_ptr<DragTrack>& track, DragMsg make,
                 std::shared_ptr<model::CanvasCell> cell = nullptr) {
  v.draggable_at(
      [track, make = std::move(make), cell = std::move(cell)](bool done, float x, float y) -> std::optional<Msg> {
        // On release the track and the cell's dragging flag are cleared and no message is sent.
        if (done) {
          track->last.reset();
          if (cell) cell->dragging = false;
          return std::nullopt;
        }
        // When no press point was noted, the first position only seeds the track.
        if (!track->last) {
          track->last = {x, y};
          return std::nullopt;
        }
        // Example: a press at (100,50) and a move to (104,47) give make(4,-3), and (104,47)
        // becomes the new reference.
        const float dx = x - track->last->first, dy = y - track->last->second;
        track->last = {x, y};
        // Before the movement's message: the view built after it sees the drag.
        if (cell) cell->dragging = true;
        return make(dx, dy);
      });
}

// A drag-only canvas: the click handler just notes where the drag began.
void attach_plain_drag(AppView& v, DragMsg make, std::shared_ptr<model::CanvasCell> cell = nullptr) {
  auto track = std::make_shared<DragTrack>();
  v.on_click_at([track](float x, float y) -> std::optional<Msg> {
    // The press only records the start point and sends no message, so a plain click on these
    // canvases does nothing.
    track->last = {x, y};
    return std::nullopt;
  });
  attach_drag(v, track, std::move(make), std::move(cell));
}

// v rotated by the unit quaternion q.
std::array<float, 3> rotate(model::Quat q, std::array<float, 3> v) {
  // Uses v + 2w(u×v) + u×(2(u×v)) with u the vector part; a quaternion that is not unit length
  // also scales the result.
  const std::array<float, 3> u{q.x, q.y, q.z};
  auto cross = [](std::array<float, 3> a, std::array<float, 3> b) {
    return std::array<float, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto t = cross(u, v);
  const std::array<float, 3> t2{2 * t[0], 2 * t[1], 2 * t[2]};
  const auto c = cross(u, t2);
  return {v[0] + q.w * t2[0] + c[0], v[1] + q.w * t2[1] + c[1], v[2] + q.w * t2[2] + c[2]};
}

std::vector<std::pair<std::string, float>> body_lons(const quorin_render::RenderModel& r, std::string_view name) {
  // Concatenates the glyphs of every Bodies layer with a matching name, and returns an empty list
  // when none matches.
  std::vector<std::pair<std::string, float>> out;
  for (const auto& layer : r.layers) {
    if (layer.name != name || layer.kind != quorin_render::LayerKind::Bodies) continue;
    for (const auto& g : layer.glyphs) out.emplace_back(g.key, g.lon);
  }
  return out;
}

}  // namespace

namespace graficas {

quorin_render::palette::Palette graphics_palette(const model::Model& m) {
  using quorin_render::palette::Palette;
  // Print mode takes precedence over the light or dark theme.
  if (m.cfg.print_mode) return Palette::print();
  return m.cfg.theme_dark ? Palette::dark() : Palette::light();
}

Rgba canvas_background(const model::Model& m) {
  // Print mode gives white whatever the theme.
  if (m.cfg.print_mode) return {1, 1, 1, 1};
  if (m.cfg.theme_dark) return {0.05490196f, 0.05882353f, 0.08627451f, 1};
  return {0.9607843f, 0.9647059f, 0.9803922f, 1};
}

Rgba sign_color_theme(std::size_t i, const model::Model& m) {
  static constexpr std::string_view kSigns[12] = {"aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
                                                  "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
  // i wraps modulo 12, so an index of 13 gives taurus.
  const Rgba c = graphics_palette(m).sign(kSigns[i % 12]);
  // Truncates down to an 8-bit step, so 0.5 becomes 127/255; values outside 0 to 1 are clamped
  // first.
  auto cut = [](float v) { return std::trunc(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
  return {cut(c.r), cut(c.g), cut(c.b), cut(c.a)};
}

Rgba rgba_of(const Rgba& c) {
  // Rounds to the nearest 8-bit step instead of truncating, so 0.5 becomes 128/255 and 1.2 clamps
  // to 255/255.
  auto round8 = [](float v) { return std::trunc(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)) / 255.0f; };
  return {round8(c.r), round8(c.g), round8(c.b), round8(c.a)};
}

std::string canon_glyph(std::string_view key) {
  // The mean node and the ascending node share the north_node glyph.
  if (key == "mean_node" || key == "ascending_node") return "north_node";
  if (key == "descending_node") return "south_node";
  return std::string(key);
}

std::vector<std::pair<std::string, float>> natal_body_lons(const quorin_render::RenderModel& r) {
  return body_lons(r, "natal");
}
std::vector<std::pair<std::string, float>> topo_body_lons(const quorin_render::RenderModel& r) {
  return body_lons(r, "topocentric");
}

std::vector<std::pair<double, double>> graticule(double c, int a, int b) {
  std::vector<std::pair<double, double>> out;
  // Pairs c with 10k for each k from a to b inclusive, so c=5, a=-1, b=1 gives (5,-10), (5,0),
  // (5,10); with a above b the list is empty.
  for (long k = a; k <= b; ++k) out.emplace_back(c, 10.0 * static_cast<double>(k));
  return out;
}

std::string zoom_label(float zoom) {
  // A zoom of 1.25 gives "125%", and the saturating cast keeps huge or infinite zooms from
  // overflowing.
  return fmt::format("{}%", base::saturating_cast<std::int64_t>(std::round(static_cast<double>(zoom) * 100.0)));
}

void paint_clipped(scene2d::Scene& scene, const glimra_layout::LayoutRect& rect, base::FunctionRef<void()> paint) {
  const double x = rect.x, y = rect.y;
  // Everything paint draws goes into a layer clipped to rect, and the layer is popped afterwards,
  // so paint must leave its own pushes balanced.
  scene.push_layer({}, 1.0f, scene2d::Affine::identity(), scene2d::Rect{x, y, x + rect.width, y + rect.height});
  paint();
  scene.pop_layer();
}

bool over_chart_body(const model::Model& m, float x, float y) {
  std::optional<model::Rect> r;
  {
    // Copies the rect under the lock, because paint writes it through the same shared cell.
    std::lock_guard lock(m.chart_body->mutex);
    r = m.chart_body->rect;
  }
  // Before any paint has recorded a rect, every point counts as over the body; otherwise the right
  // and bottom edges are excluded.
  return !r || (x >= r->x && y >= r->y && x < r->x + r->width && y < r->y + r->height);
}

std::pair<float, float> context_menu_point(const model::Model& m, float x, float y) {
  // Adds nav_w, plus 6 when the nav is open, and 60 vertically; with nav_w 200 and the nav open,
  // (10,20) becomes (216,80). graphic_for applies the same offset inline.
  const float left = m.nav_open ? m.nav_w + 6.0f : m.nav_w;
  return {x + left, y + 60.0f};
}

// Returns 3/zoom clamped to the range 1.7 to 9, with zooms below 0.25 treated as 0.25: zoom 1
// gives 3, zoom 2 gives 1.7, and zoom 0.1 gives 9.
float sphere_distance(float zoom) { return std::clamp(3.0f / std::fmax(zoom, 0.25f), 1.7f, 9.0f); }

std::pair<float, float> sphere_yaw_pitch(model::Quat q) {
  // The conjugate is the inverse of a unit quaternion, so this turns +z back into the view
  // direction.
  auto d = rotate({-q.x, -q.y, -q.z, q.w}, {0, 0, 1});
  const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A zero or non-finite length yields (0,0) instead of dividing by it.
  if (!(len > 0) || !std::isfinite(len)) return {0, 0};
  for (float& v : d) v /= len;
  constexpr float kToDeg = 57.29578f;
  // Yaw is atan2(x,z) and pitch is asin(y), both in degrees; the identity orientation gives (0,0).
  return {std::atan2(d[0], d[2]) * kToDeg, std::asin(std::clamp(d[1], -1.0f, 1.0f)) * kToDeg};
}

AppView canvas_column(std::optional<AppView> controls, AppView canvas, float size, bool fill) {
  AppView box;
  auto& b = box.style();
  // Fill mode takes the leftover space with a basis and minimum of 0, so the box can shrink below
  // its content; otherwise it is a fixed square of the given size.
  if (fill) {
    b.size.width = pct(100);
    b.flex_basis = pct(0);
    b.min_size = {px(0), px(0)};
    b.flex_grow = 1;
    b.flex_shrink = 1;
  } else {
    b.size = {px(size), px(size)};
    b.flex_grow = 0;
    b.flex_shrink = 0;
  }
  // Zoomed or panned, the canvas stays inside its box: over the controls above it, and the rest of
  // the window, nothing of it shows and no click reaches it.
  box.clip() = true;
  box.child(std::move(canvas));

  AppView column;
  auto& c = column.style();
  c.flex_direction = FlexDirection::Column;
  if (fill) {
    c.size = {pct(100), pct(100)};
    c.min_size = {px(0), px(0)};
    c.flex_grow = 1;
    c.flex_shrink = 1;
  } else {
    c.size.width = px(size);
  }
  c.gap.height = px(4);
  c.align_items = AlignItems::Center;
  // When controls are given they go above the canvas, with a 4 px gap.
  if (controls) column.child(std::move(*controls));
  column.child(std::move(box));
  return column;
}

AppView zoom_controls(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView row = control_row();
  // Zoom out uses icon 23 with a factor of 0.8, zoom in uses icon 22 with 1.25, and reset uses
  // icon 8.
  row.child(button(26, 24, msg::Zoom{0.8f}, icon_box(23, 15, slot(theme, 9)), theme));
  AppView label;
  auto& ls = label.style();
  ls.size = {px(46), px(24)};
  ls.align_items = AlignItems::Center;
  ls.justify_content = AlignContent::Center;
  label.child(AppView{}.text(zoom_label(m.zoom), 11, slot(theme, 10)));
  row.child(std::move(label));
  row.child(button(26, 24, msg::Zoom{1.25f}, icon_box(22, 15, slot(theme, 9)), theme));
  row.child(button(26, 24, msg::ResetView{}, icon_box(8, 15, slot(theme, 9)), theme));
  return row;
}

AppView sphere_controls(model::Quat north, const glimra_theme::Theme& theme) {
  AppView row = control_row();
  const Color ic = slot(theme, 9);
  // The arrow buttons send the same SphereDrag message as a mouse drag, with fixed steps of 15.
  row.child(button(30, 24, msg::SphereDrag{-15, 0}, icon_box(11, 14, ic), theme));
  row.child(button(30, 24, msg::SphereDrag{15, 0}, icon_box(12, 14, ic), theme));
  row.child(button(30, 24, msg::SphereDrag{0, -15}, icon_box(13, 14, ic), theme));
  row.child(button(30, 24, msg::SphereDrag{0, 15}, icon_box(14, 14, ic), theme));
  row.child(button(30, 24, msg::SphereReset{}, icon_box(8, 14, ic), theme));
  // North sends the orientation computed from the render by the caller.
  row.child(button(30, 24, msg::SphereOrient{north}, AppView{}.text("N", 13, ic), theme));
  return row;
}

void drag_moves(AppView& canvas, std::function<Msg(float, float)> make, std::shared_ptr<model::CanvasCell> cell) {
  // Exposes the plain press-and-drag wiring for canvases built outside this namespace.
  attach_plain_drag(canvas, std::move(make), std::move(cell));
}

AppView custom_canvas(const model::Model& m, std::vector<quorin_render::draw::DrawCommand> commands, float size,
                      const glimra_theme::Theme& theme, bool fill) {
  // Pan and zoom go into the canvas's own view transform, and a drag pans it.
  AppView canvas = quorin_canvas_glimra::canvas_view_ex<Msg>(std::move(commands), size, canvas_background(m),
                                                             {m.pan.first, m.pan.second, m.zoom});
  attach_plain_drag(canvas, [](float dx, float dy) { return Msg(msg::Pan{dx, dy}); });
  return canvas_column(zoom_controls(m, theme), std::move(canvas), size, fill);
}

AppView graphic_for(const model::Model& m, const quorin_model::Chart& chart, const quorin_render::RenderModel& render,
                    float size, const glimra_theme::Theme& theme, bool fill) {
  // Every case returns, either building a canvas here or delegating to a view module.
  switch (m.chart_view) {
    case model::ChartView::Estandar: {
      quorin_render::draw::CompositionOpts o;
      // The selected body is passed as the composition's focus.
      o.focus = m.selected_body;
      o.palette = graphics_palette(m);
      o.size = size;
      o.rotation = m.cfg.rot_offset_deg;
      o.zoom = m.zoom;
      o.show_bodies = true;
      o.show_angles = m.cfg.asc_cross;
      o.show_coords = m.cfg.coord_labels;
      o.show_minor_aspects = m.cfg.minor_aspects;
      o.show_rim = m.cfg.dial_3d;
      auto [commands, hits] = quorin_render::draw::compose_wheel_with_hits(render, o);
      // This canvas's click callback already picks bodies, so the press point is noted through the
      // extra press callback, and the track is shared with attach_drag instead of using
      // attach_plain_drag.
      auto track = std::make_shared<DragTrack>();
      // The chart zoom is inside the composition already: the view's own zoom stays 1.
      AppView canvas = quorin_canvas_glimra::canvas_view_clickable_ex<Msg>(
          std::move(commands), size, canvas_background(m), {m.pan.first, m.pan.second, 1.0f}, std::move(hits.hits),
          [](std::optional<std::string> key) { return Msg(msg::PickBody{std::move(key)}); },
          [track](float x, float y) { track->last = {x, y}; });
      attach_drag(canvas, track, [](float dx, float dy) { return Msg(msg::Pan{dx, dy}); });
      // The same offset as context_menu_point, applied to the right-click point.
      const float left = m.nav_open ? m.nav_w + 6.0f : m.nav_w;
      canvas.on_right_click_at(
          [left](float x, float y) -> std::optional<Msg> { return Msg(msg::OpenContextMenu{x + left, y + 60.0f}); });
      return canvas_column(zoom_controls(m, theme), std::move(canvas), size, fill);
    }
    case model::ChartView::Esfera25D: {
      quorin_render::sphere3d::SphereOpts o;
      o.size = size;
      o.palette = graphics_palette(m);
      // The sphere orientation is reduced to yaw and pitch before composing the sphere.
      const auto [yaw, pitch] = sphere_yaw_pitch(m.sphere_orient);
      auto commands = quorin_render::sphere3d::compose::compose_sphere(render, {yaw, pitch}, o);
      AppView canvas = quorin_canvas_glimra::canvas_view_ex<Msg>(std::move(commands), size, canvas_background(m),
                                                                 {m.pan.first, m.pan.second, m.zoom});
      attach_plain_drag(canvas, [](float dx, float dy) { return Msg(msg::SphereDrag{dx, dy}); });
      return canvas_column(sphere_controls(sphere_gpu::north_orient(render), theme), std::move(canvas), size, fill);
    }
    case model::ChartView::Cielo: return view::sky_view(m, theme, size, fill);
    case model::ChartView::Uraniano: return dial::uranian_dial_canvas(m, render, size, theme, fill);
    case model::ChartView::Armonica: return armonico::harmonic_wheel_canvas(m, render, size, theme, fill);
    case model::ChartView::Carto:
      // The map gets zoom, pan and the canvas cell directly and builds its own canvas.
      return astrocarto::tile_astrocarto(chart, render, theme, m.zoom, m.pan.first, m.pan.second, m.canvas_cell);
    case model::ChartView::Esfera3d: {
      AppView canvas = gpu_sphere_canvas(m, render);
      attach_plain_drag(canvas, [](float dx, float dy) { return Msg(msg::SphereDrag{dx, dy}); });
      return canvas_column(sphere_controls(sphere_gpu::north_orient(render), theme), std::move(canvas), size, fill);
    }
    case model::ChartView::Impresion: return impresion::print_view(m, theme);
  }
  // A chart_view outside the listed cases is undefined behaviour here.
  std::unreachable();
}

AppView tile_cell(const model::Model& m, std::size_t index, const model::OpenTab& tab,
                  const glimra_theme::Theme& theme) {
  AppView header;
  auto& h = header.style();
  // Header and graphic use a fixed 360 px, not fill mode; a click on the header activates the tab,
  // and the active tab's header uses slot 7.
  h.size = {px(360), px(22)};
  h.align_items = AlignItems::Center;
  h.justify_content = AlignContent::Center;
  h.flex_shrink = 0;
  header.radius(4)
      .background(slot(theme, index == m.active_tab ? 7 : 1))
      .on_click(msg::ActivateTab{static_cast<std::uint64_t>(index)});
  header.child(AppView{}.text_aligned(tab.chart.label, 11, slot(theme, 9), 1));
  AppView graphic = graphic_for(m, tab.chart, tab.render, 360, theme, false);
  return impresion::tile_cell_panel(std::move(header), std::move(graphic), theme, 360);
}

namespace {

// The centre column itself: the tab strip, the view-kind selector and the body, top to bottom.
AppView center_area(const glimra_theme::Theme& theme) {
  AppView area;
  auto& s = area.style();
  s.flex_direction = FlexDirection::Column;
  // A width of 0 with grow and a minimum of 0 lets the column take the space between the docks and
  // shrink below its content.
  s.size = {pct(0), pct(100)};
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_size = {px(0), px(0)};
  area.background(slot(theme, 0));
  return area;
}

// Tab i of the strip: its chart's label (activates it) and a close button.
AppView chart_tab(const model::Model& m, std::size_t i, const glimra_theme::Theme& theme) {
  AppView tab;
  auto& ts = tab.style();
  ts.size.height = pct(100);
  ts.margin.right = px(2);
  ts.align_items = AlignItems::Center;
  // The active tab uses slot 0, the same colour as the area background.
  tab.background(slot(theme, i == m.active_tab ? 0 : 1));
  AppView label;
  auto& ls = label.style();
  ls.size.height = pct(100);
  ls.padding = {px(10), px(6), px(0), px(0)};
  ls.align_items = AlignItems::Center;
  label.on_click(msg::ActivateTab{static_cast<std::uint64_t>(i)});
  label.child(AppView{}.text_aligned(m.tabs[i].chart.label, 12, slot(theme, 9), 1));
  AppView close;
  auto& cs = close.style();
  cs.size = {px(18), pct(100)};
  cs.align_items = AlignItems::Center;
  cs.justify_content = AlignContent::Center;
  close.hover_fill() = slot(theme, 8);
  // The close button sends CloseTab with this tab's index.
  close.on_click(msg::CloseTab{static_cast<std::uint64_t>(i)});
  close.child(icon_box(5, 11, slot(theme, 10)));
  tab.child(std::move(label)).child(std::move(close));
  return tab;
}

// The switch between tabs and the mosaic, at the strip's right end.
AppView tile_mode_switch(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView sw;
  auto& s = sw.style();
  s.size.height = pct(100);
  s.padding = {px(8), px(8), px(0), px(0)};
  s.gap.width = px(4);
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  sw.hover_fill() = slot(theme, 8);
  sw.on_click(msg::ToggleTileMode{});
  // The icon and text name the mode a click switches to: in tile mode it shows rows and "tabs".
  sw.child(icon_box(m.tile_mode ? 16 : 15, 14, slot(theme, 10)));
  AppView text;
  text.style().size.height = pct(100);
  text.style().align_items = AlignItems::Center;
  text.child(
      AppView{}.text_aligned(vocet_localize::t(m.tile_mode ? "quorin-tabs" : "quorin-mosaic"), 11, slot(theme, 10), 1));
  sw.child(std::move(text));
  return sw;
}

AppView tab_strip(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView strip;
  auto& s = strip.style();
  s.size = {pct(100), px(28)};
  s.padding = {px(4), px(4), px(2), px(0)};
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  strip.background(slot(theme, 2));
  for (std::size_t i = 0; i < m.tabs.size(); ++i) strip.child(chart_tab(m, i, theme));
  AppView spacer;
  spacer.style().size.height = pct(100);
  spacer.style().flex_grow = 1;
  // The spacer grows to push the mode switch to the strip's right end.
  strip.child(std::move(spacer));
  strip.child(tile_mode_switch(m, theme));
  return strip;
}

// The segmented control of the eight view kinds, centred in its bar.
AppView view_selector(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView selector;
  auto& s = selector.style();
  s.size = {pct(100), px(30)};
  s.padding = {px(8), px(8), px(2), px(2)};
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  s.flex_shrink = 0;
  selector.background(slot(theme, 1));
  const glimra_widget_segmented::SegmentedPalette pal{slot(theme, 5), slot(theme, 1), slot(theme, 9), slot(theme, 10),
                                                      slot(theme, 8)};
  AppView row;
  auto& rs = row.style();
  rs.size = {pct(100), px(28)};
  rs.padding = {px(2), px(2), px(2), px(2)};
  rs.gap.width = px(2);
  row.background(slot(theme, 5)).radius(4);
  // k is used both as the kViewLabels index and as the ChartView value, so the labels must follow
  // the enum order.
  for (std::size_t k = 0; k < 8; ++k)
    row.child(glimra_widget_segmented::segment_view<Msg>(k, std::string(kViewLabels[k]),
                                                         k == static_cast<std::size_t>(m.chart_view),
                                                         msg::SetChartView{static_cast<model::ChartView>(k)}, pal));
  AppView holder;
  auto& hs = holder.style();
  hs.size = {px(520), pct(100)};
  hs.align_items = AlignItems::Center;
  holder.child(std::move(row));
  selector.child(std::move(holder));
  return selector;
}

// Every open chart in a cell of its own, wrapped and centred.
AppView tile_mosaic(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView wrap;
  auto& s = wrap.style();
  s.size = {pct(100), pct(100)};
  s.flex_wrap = glimra_layout::FlexWrap::Wrap;
  s.gap = {px(10), px(10)};
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  s.align_content = AlignContent::Center;
  // Each open tab becomes its own tile cell, and the cells wrap onto new lines.
  for (std::size_t i = 0; i < m.tabs.size(); ++i) wrap.child(tile_cell(m, i, m.tabs[i], theme));
  return wrap;
}

// The active chart's graphic, or the mosaic of all charts.
AppView center_body(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView body;
  auto& s = body.style();
  s.flex_direction = FlexDirection::Column;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.flex_basis = pct(0);
  s.min_size = {px(0), px(0)};
  s.size.width = pct(100);
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  // Whatever a view draws stays below the selector and between the docks; the wheel handler reads
  // where the body is.
  body.clip() = true;
  // Runs at paint time, so the stored rect is the one from the last paint, read by
  // over_chart_body.
  body.paint_with([cell = m.chart_body](scene2d::Scene&, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
    const std::lock_guard lock(cell->mutex);
    cell->rect = model::Rect{r.x, r.y, r.width, r.height};
  });
  // The mosaic needs tile mode and at least two tabs; otherwise the active chart fills the body,
  // starting from 720 px.
  if (m.tile_mode && m.tabs.size() >= 2) {
    body.child(tile_mosaic(m, theme));
  } else {
    body.child(graphic_for(m, m.chart, m.render, 720, theme, true));
  }
  return body;
}

}  // namespace

AppView center_view(const model::Model& m, const glimra_theme::Theme& theme) {
  // The children go top to bottom: tab strip, view selector, then the body.
  AppView area = center_area(theme);
  area.child(tab_strip(m, theme));
  area.child(view_selector(m, theme));
  area.child(center_body(m, theme));
  return area;
}

}  // namespace graficas

namespace impresion {

AppView tile_cell_panel(AppView header, AppView graphic, const glimra_theme::Theme& theme, float size) {
  AppView panel;
  auto& s = panel.style();
  s.flex_direction = FlexDirection::Column;
  // The panel is 16 px wider than the graphic to hold its 8 px padding on each side, so a 360 px
  // graphic gives 376.
  s.size.width = px(size + 16);
  s.padding = {px(8), px(8), px(8), px(8)};
  s.gap.height = px(6);
  s.align_items = AlignItems::Center;
  s.flex_grow = 0;
  s.flex_shrink = 0;
  panel.paint_with(
      glimra_widget_panel::panel_signature_painter({slot(theme, 1), slot(theme, 15), 8, 0.3011765f, 0.04f}));
  panel.child(std::move(header)).child(std::move(graphic));
  return panel;
}

}  // namespace impresion

}  // namespace quorin_app_glimra::chrome
