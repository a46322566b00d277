#include <algorithm>
#include <mutex>

#include "quorin_app_glimra/app.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"

namespace quorin_app_glimra {
namespace {

using glimra_compositor::Color;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using glimra_entrada::SpecialKey;
using model::Msg;
namespace msg = model::msg;
using AppView = glimra_compositor::View<Msg>;

std::optional<SpecialKey> named(const glimra_entrada::KeyEvent& k) {
  if (const auto* s = std::get_if<SpecialKey>(&k.key)) return *s;
  return std::nullopt;
}

}  // namespace

// The window: the chart area between the docks, on the theme's ground. The menu bar, the docks
// and the status bar join the column as they are built.
AppView Quorin::view(const Model& m) {
  const glimra_theme::Theme theme = m.theme;
  const auto& c0 = theme.colors[0];
  AppView root;
  {
    auto& s = root.style();
    s.flex_direction = FlexDirection::Column;
    s.size = {Dimension::percent(100), Dimension::percent(100)};
  }
  root.background(Color{c0.r, c0.g, c0.b, c0.a});
  AppView row;
  {
    auto& s = row.style();
    s.flex_grow = 1;
    s.flex_shrink = 1;
    s.min_size.height = Dimension::length(0);
    s.size.width = Dimension::percent(100);
  }
  row.child(chrome::graficas::center_view(m, theme));
  root.child(std::move(row));
  return root;
}

// The open dialog, the dock multi-select overlay and the open menu come here as they are built.
std::optional<AppView> Quorin::view_overlay(const Model&) { return std::nullopt; }

std::optional<Msg> Quorin::on_key(const Model& m, const glimra_entrada::KeyEvent& key) {
  const auto name = named(key);
  if (m.renaming) {
    if (!key.repeat && name == SpecialKey::Enter) return Msg(msg::CommitRename{});
    if (!key.repeat && name == SpecialKey::Escape) return Msg(msg::CancelRename{});
    return Msg(msg::RenameKey{key});
  }
  if (key.repeat || key.state == glimra_entrada::KeyState::Released) return std::nullopt;
  if (m.open_menu) {
    if (!name) return std::nullopt;
    const auto menu = static_cast<std::uint8_t>(*m.open_menu);
    switch (*name) {
      case SpecialKey::Enter: return Msg(msg::MenuActivate{});
      case SpecialKey::Escape: return Msg(msg::CloseMenu{});
      case SpecialKey::ArrowUp: return Msg(msg::MenuStep{-1});
      case SpecialKey::ArrowDown: return Msg(msg::MenuStep{1});
      case SpecialKey::ArrowLeft:
        return Msg(msg::ToggleMenu{static_cast<model::MenuKind>(menu == 0 ? 5 : menu - 1)});
      case SpecialKey::ArrowRight: return Msg(msg::ToggleMenu{static_cast<model::MenuKind>((menu + 1) % 6)});
      default: return std::nullopt;
    }
  }
  if (name) {
    if (*name == SpecialKey::Escape && m.ctx_menu) return Msg(msg::CloseContextMenu{});
    return std::nullopt;
  }
  const auto& text = std::get<std::string>(key.key);
  if (!key.modifiers.ctrl || text.size() != 1) return std::nullopt;
  char c = text[0];
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Ctrl+S picks the save entry of the first menu, once the menus exist.
  if (c == 'w') return Msg(msg::CloseTab{m.active_tab});
  return std::nullopt;
}

std::optional<Msg> Quorin::on_wheel(const Model& m, float, float dy, float x, float y, glimra_entrada::Modifiers mods) {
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
