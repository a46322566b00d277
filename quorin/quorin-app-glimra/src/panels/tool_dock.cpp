/*
 * Builds a dock's tool view, which is a category title followed by one collapsible card per panel,
 * all inside a vertical scroll. The scroll range comes from an estimate based on each panel's row
 * count, raised to the heights that the paint callbacks store in the model's cells during the
 * previous frame. shown_tool_cat picks the category from the dock's active item. dock_item_tooth
 * gives the host a tab for each dock item.
 */
#include "quorin_app_glimra/panels/tool_dock.hpp"

#include <algorithm>
#include <string>

#include "glimra_icons/icons.hpp"
#include "glimra_widget_scroll/scroll.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/base.hpp"

namespace quorin_app_glimra::tools {
namespace {

using view::slot;

using glimra_compositor::Color;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using model::Msg;
using model::ToolPanel;
using AppView = glimra_compositor::View<Msg>;

// The category titles in capitals, as the dock heads them.
std::string_view title_upper(model::ToolCat c) {
  switch (c) {
    case model::ToolCat::Principal: return "PRINCIPAL";
    case model::ToolCat::Analisis: return "ANÁLISIS";
    case model::ToolCat::Astronomia: return "ASTRONOMÍA";
    case model::ToolCat::Sistema: return "SISTEMA";
  }
  // Reached only by a value outside the four enumerators, which leaves the heading blank.
  return "";
}

// Linear search of the expanded list, so a panel listed twice counts once.
bool unfolded(const model::Model& m, ToolPanel p) {
  return std::find(m.expanded_panels.begin(), m.expanded_panels.end(), p) != m.expanded_panels.end();
}

// The header is 34 pixels tall, the same per-card figure that tools_content_h adds. A click
// toggles the panel, and the body is built only while the panel is open.
AppView panel_card(ToolPanel p, const model::Model& m, const glimra_theme::Theme& theme) {
  const bool open = unfolded(m, p);
  AppView header;
  {
    auto& s = header.style();
    s.size.height = Dimension::length(34);
    s.align_items = AlignItems::Center;
    s.gap.width = Dimension::length(6);
    s.padding = {Dimension::length(8), Dimension::length(8), Dimension::length(0), Dimension::length(0)};
    s.flex_shrink = 0;
  }
  Color bg = slot(theme, 1);
  // The open card's header shows slot 1 at 30% of its opacity; for example, an alpha of 1.0
  // becomes 0.3. A closed header is fully transparent but still clickable.
  bg.a *= open ? 0.3f : 0.0f;
  header.background(bg).radius(4).on_click(Msg(model::msg::TogglePanel{p}));
  AppView chevron;
  chevron.style().size = {Dimension::length(12), Dimension::length(12)};
  chevron.style().flex_shrink = 0;
  chevron.child(glimra_icons::icon_view<Msg>(
      open ? glimra_icons::Icon::chevron_down : glimra_icons::Icon::chevron_right, slot(theme, 10), 2.0f));
  header.child(std::move(chevron));
  header.child(AppView{}.text(std::string(panels::panel(p).title), 12, slot(theme, 9)));
  AppView card;
  card.style().flex_direction = FlexDirection::Column;
  card.style().flex_shrink = 0;
  card.child(std::move(header));
  if (open) card.child(panels::panel(p).content(m, theme));
  return card;
}

}  // namespace

// Estimates the column's height: 32 pixels for the title and padding, plus 34 per header, plus
// rows × 20 + 22 for each open panel. With three panels and one open eight-row panel, the total is
// 32 + 102 + 182 = 316.
float tools_content_h(model::ToolCat category, const model::Model& m) {
  float h = 32.0f;
  for (ToolPanel p : model::panels(category)) {
    h += 34.0f;
    if (unfolded(m, p)) h += static_cast<float>(panels::panel(p).rows(m)) * 20.0f + 22.0f;
  }
  return h;
}

// Window height less 52 pixels, floored at 60: a 600-pixel window gives 548, and a 100-pixel
// window gives 60.
float tools_viewport_h(const model::Model& m) { return std::max(m.window.second - 30.0f - 22.0f, 60.0f); }

// Content is the larger of the estimate and the height painted last frame. Viewport is the
// measured frame height, or the estimate while nothing has been measured yet (a value of 0 or
// less).
ToolsExtent tools_extent(model::ToolCat category, const model::Model& m) {
  const float painted = m.tools_content_px[static_cast<std::size_t>(category)].px();
  const float viewport = m.tools_viewport_px.px();
  return {std::max(tools_content_h(category, m), painted), viewport > 0.0f ? viewport : tools_viewport_h(m)};
}

std::optional<model::ToolCat> shown_tool_cat(const model::Model& m) {
  // Side 1's active item wins over side 0's. Arbol is skipped because it has no tool category.
  for (std::uint8_t side : {std::uint8_t{1}, std::uint8_t{0}}) {
    auto item = m.dock_active(side);
    if (item && *item != model::DockItem::Arbol)
      return static_cast<model::ToolCat>(static_cast<std::uint8_t>(*item) - 1);
  }
  return std::nullopt;
}

// Reads the heights measured in the previous frame, so a layout change reaches the scroll range
// one frame later.
AppView dock_tool_content(model::ToolCat category, const model::Model& m, const glimra_theme::Theme& theme) {
  AppView column;
  column.style().flex_direction = FlexDirection::Column;
  // The dock's width, not the widest control's: wide rows shrink or wrap inside it.
  column.style().size.width = Dimension::percent(100);
  column.style().gap.height = Dimension::length(4);
  column.style().padding = {Dimension::length(8), Dimension::length(8), Dimension::length(8), Dimension::length(8)};
  column.child(AppView{}.text(std::string(title_upper(category)), 10, slot(theme, 10)));
  for (ToolPanel p : model::panels(category)) column.child(panel_card(p, m, theme));
  // A panel's rows are taller than the model's 20 pixels where they wrap or stack: the scroll
  // reaches the end of the stack as laid out.
  column.paint_with(
      [cell = m.tools_content_px[static_cast<std::size_t>(category)]](
          scene2d::Scene&, glimra_text::Typesetter&, glimra_layout::LayoutRect r) { cell.escribir(r.height); });
  const auto [content, viewport] = tools_extent(category, m);
  // Clamping keeps an offset that was saved against a taller content inside the new range.
  const float offset = glimra_widget_scroll::clamp_offset(m.tools_scroll, content, viewport);
  AppView scroll =
      glimra_widget_scroll::scroll_y<Msg>(offset, content, viewport, std::move(column), view::scroll_palette(theme),
                                          [](float dy) { return Msg(model::msg::ToolsScroll{dy}); });
  // The frame takes the height the dock leaves below its header and measures it for the next
  // frame; the scroll sits in it out of the flow, so its own height never stretches the frame.
  scroll.style().position = glimra_layout::Position::Absolute;
  scroll.style().inset = {Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::auto_()};
  AppView frame;
  {
    auto& s = frame.style();
    s.size.width = Dimension::percent(100);
    s.flex_grow = 1;
    s.flex_shrink = 1;
    // A zero basis with a zero minimum height makes the frame take only the space left over,
    // however tall the column inside it is.
    s.flex_basis = Dimension::length(0);
    s.min_size.height = Dimension::length(0);
  }
  frame.paint_with([cell = m.tools_viewport_px](scene2d::Scene&, glimra_text::Typesetter&,
                                                glimra_layout::LayoutRect r) { cell.escribir(r.height); });
  frame.child(std::move(scroll));
  return frame;
}

// The numeric ids follow DockItem's order, which shown_tool_cat relies on when it subtracts 1. A
// value outside the enumerators gets the library tab.
sholt_host::HostedTooth dock_item_tooth(model::DockItem item) {
  using model::DockItem;
  switch (item) {
    case DockItem::Arbol: return sholt_host::HostedTooth::new_(0, "folder", "Biblioteca");
    case DockItem::Principal: return sholt_host::HostedTooth::new_(1, "tools", "Principal");
    case DockItem::Analisis: return sholt_host::HostedTooth::new_(2, "tools", "Análisis");
    case DockItem::Astronomia: return sholt_host::HostedTooth::new_(3, "astro", "Astronomía");
    case DockItem::Sistema: return sholt_host::HostedTooth::new_(4, "settings", "Sistema");
  }
  return sholt_host::HostedTooth::new_(0, "folder", "Biblioteca");
}

}  // namespace quorin_app_glimra::tools
