#include <algorithm>
#include <mutex>

#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/dialog_view.hpp"
#include "quorin_app_glimra/chrome/dock.hpp"
#include "quorin_app_glimra/chrome/estado.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/ops/dialog_ops.hpp"
#include "quorin_app_glimra/panels/tool_dock.hpp"
#include "quorin_app_glimra/view/base.hpp"

namespace quorin_app_glimra {
namespace {

using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using model::Msg;
namespace msg = model::msg;
using AppView = glimra_compositor::View<Msg>;

}  // namespace

// The window: menu bar, the chart area between the docks, status bar, on the theme's ground.
AppView Quorin::view(const Model& m) {
  const glimra_theme::Theme& theme = m.theme;
  AppView root;
  {
    auto& s = root.style();
    s.flex_direction = FlexDirection::Column;
    s.size = {Dimension::percent(100), Dimension::percent(100)};
  }
  root.background(view::slot(theme, 0));
  root.child(chrome::estado::menu_bar(m, theme));
  AppView row;
  {
    auto& s = row.style();
    s.flex_grow = 1;
    s.flex_shrink = 1;
    s.min_size.height = Dimension::length(0);
    s.size.width = Dimension::percent(100);
  }
  const chrome::dock::ToolContentFn tool_content = [&m, &theme](model::ToolCat cat) {
    return tools::dock_tool_content(cat, m, theme);
  };
  if (auto left = chrome::dock::dock_sidebar(0, m, theme, tool_content)) row.child(std::move(*left));
  AppView center;
  {
    auto& s = center.style();
    s.flex_grow = 1;
    s.flex_shrink = 1;
    s.min_size.width = Dimension::length(0);
    s.size.height = Dimension::percent(100);
  }
  center.child(chrome::graficas::center_view(m, theme));
  row.child(std::move(center));
  if (auto right = chrome::dock::dock_sidebar(1, m, theme, tool_content)) row.child(std::move(*right));
  root.child(std::move(row));
  root.child(chrome::estado::status_bar(m, theme));
  return root;
}

// The open dialog comes first; then the docks' layout card, then the open menu.
std::optional<AppView> Quorin::view_overlay(const Model& m) {
  if (auto v = dialog::dialog_overlay(m, m.theme)) return v;
  if (auto v = chrome::dock::dock_multiselect_overlay(m, m.theme)) return v;
  return chrome::menu::overlay_view(m, m.theme);
}

std::optional<Msg> Quorin::on_key(const Model& m, const glimra_entrada::KeyEvent& key) {
  if (m.dialog) return dialog_ops::dialog_on_key(m, key);
  // The rename field, the open menu, the context menu's Escape and Ctrl+S are the chrome's.
  if (auto r = chrome::menu::chrome_key(m, key)) return r;
  if (m.renaming || m.open_menu || key.repeat || key.state == glimra_entrada::KeyState::Released) return std::nullopt;
  const auto* text = std::get_if<std::string>(&key.key);
  if (key.modifiers.ctrl && text && (*text == "w" || *text == "W")) return Msg(msg::CloseTab{m.active_tab});
  return std::nullopt;
}

std::optional<Msg> Quorin::on_wheel(const Model& m, float, float dy, float x, float y, glimra_entrada::Modifiers mods) {
  // What no scroll container took: the chart's only when the pointer is over it, and never the
  // print sheet's, which has no zoom. Elsewhere (the end of a dock's list) the turn goes nowhere.
  if (m.chart_view == model::ChartView::Impresion || !chrome::graficas::over_chart_body(m, x, y)) return std::nullopt;
  if (mods.ctrl) return Msg(msg::Pan{0.0f, -40.0f * dy});
  if (mods.alt) return Msg(msg::Pan{-40.0f * dy, 0.0f});
  const float f = dy < 0.0f ? 1.12f : 0.892f;
  if (m.chart_view != model::ChartView::Carto && m.chart_view != model::ChartView::Cielo) return Msg(msg::Zoom{f});
  std::optional<model::Rect> rect;
  {
    std::lock_guard lock(m.canvas_cell->mutex);
    rect = m.canvas_cell->rect;
  }
  if (!rect) return Msg(msg::Zoom{f});
  const float cx = rect->x + rect->width / 2, cy = rect->y + rect->height / 2;
  const float z1 = std::clamp(m.zoom * f, 0.25f, 8.0f);
  if (m.chart_view == model::ChartView::Carto) {
    const float s0 = std::min(rect->width / 320.0f, rect->height / 160.0f);
    const float s = m.zoom * s0, s1 = z1 * s0;
    if (!(s0 > 0.0f) || !(s > 0.0f)) return Msg(msg::Zoom{f});
    // The map point under the pointer stays there.
    const float mx = (x - (m.pan.first + cx - s * 160.0f)) / s, my = (y - (m.pan.second + cy - s * 80.0f)) / s;
    return Msg(msg::ZoomAt{z1, x - mx * s1 - cx + s1 * 160.0f, y - my * s1 - cy + s1 * 80.0f});
  }
  const float k = m.zoom > 0.0f ? z1 / m.zoom : 1.0f;
  return Msg(msg::ZoomAt{z1, k * m.pan.first + (1 - k) * (x - cx), k * m.pan.second + (1 - k) * (y - cy)});
}

std::optional<Msg> Quorin::on_resize(const Model&, float width, float height) {
  return Msg(msg::WindowResized{width, height});
}

}  // namespace quorin_app_glimra
