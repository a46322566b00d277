/*
 * Builds a context menu as a full-size backdrop holding one absolutely placed main panel and, when
 * a submenu is open, a second panel, with positions taken from menu_geometry. Each item becomes a
 * row made of an accent bar, a mark column, a label and an optional trailing shortcut or chevron;
 * separators become thin lines. Clicks map to the caller's messages: the backdrop sends
 * on_dismiss, main rows call on_pick(i), submenu rows call on_pick_sub(parent, k), and on_hover
 * messages are attached to pointer entry. Selection state comes only from the spec and extras
 * passed in on each build.
 */
#pragma once
// A pop-up menu drawn every frame by the caller inside its overlay view. The caller keeps which
// menu is open, the active item, the open submenu and the opening progress; the menu never closes
// itself, it only produces the caller's messages.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_icons/icons.hpp"
#include "glimra_widget_panel/panel.hpp"

namespace glimra_widget_context_menu {

using glimra_compositor::Color;
using glimra_compositor::View;
using glimra_widget_panel::PanelStyle;

// When an item has a submenu, the trailing column shows the chevron instead of the shortcut.
// Disabled items are still drawn but get no click or hover handling.
struct ContextMenuItem {
  std::string label;
  std::vector<ContextMenuItem> submenu;
  std::optional<std::string> shortcut;
  std::optional<std::string> glyph;  // shown when the item is not checkable
  bool enabled = true;
  bool separator = false;  // every other field is then ignored
  bool danger = false;
  std::optional<bool> checked;  // absent: not checkable
};

// radius rounds the outer panel; the inner column uses radius − 1 so that it sits inside the
// 1-wide ring of panel colour.
struct ContextMenuPalette {
  Color item_hover, item_active, text, text_active, text_secondary, text_disabled, text_danger, title, glyph, accent,
      panel, separator, backdrop;
  PanelStyle panel_style;
  double radius = 0;
};

// on_dismiss is sent on a click on the backdrop. on_pick receives an index into items, with
// separators counted, and a null on_pick makes clicks produce nothing. active is compared with
// each index to light one row.
template <class Msg>
struct ContextMenuSpec {
  Msg on_dismiss;
  std::shared_ptr<const std::function<Msg(std::size_t)>> on_pick;
  float x = 0, y = 0;
  float viewport_w = 0, viewport_h = 0;
  std::optional<std::size_t> active;
  ContextMenuPalette palette;
  std::optional<std::string> title;
  std::vector<ContextMenuItem> items;
};

// on_hover is called once per enabled, non-separator item while the view is built, and its message
// is attached to that row's pointer entry.
template <class Msg>
struct ContextMenuExtras {
  std::optional<std::size_t> open_submenu;
  std::shared_ptr<const std::function<Msg(std::size_t parent, std::size_t item)>> on_pick_sub;
  std::shared_ptr<const std::function<Msg(bool has_submenu, std::size_t item)>> on_hover;
  float progress = 1;  // 0 just opened .. 1 fully open; clamped
};

// The next usable item from `active` by `step`, wrapping; none when no item is usable.
std::optional<std::size_t> step_active(const std::vector<ContextMenuItem>& items, std::optional<std::size_t> active,
                                       std::int32_t step);

namespace detail {

struct PanelBox {
  float x = 0, y = 0, height = 0;
};
struct MenuGeometry {
  PanelBox main;
  std::optional<PanelBox> sub;  // when the submenu is drawn
  float progress = 1;           // clamped
};
// Where the panels go; `sub` is the submenu's parent index when its submenu is to be drawn.
MenuGeometry menu_geometry(const std::vector<ContextMenuItem>& items, bool titled, float x, float y, float vw, float vh,
                           std::optional<std::size_t> sub, float progress);
// Full Unicode upper-casing (ß becomes SS).
std::string upper(const std::string& s);

struct ItemColours {
  Color label, secondary, mark;
};
ItemColours item_colours(const ContextMenuItem& item, bool active, const ContextMenuPalette& p);
// The mark of the leading column: the check mark, the glyph, or nothing.
std::optional<std::string> item_mark(const ContextMenuItem& item);

// Spans the parent's full width so that its alignment acts across the whole row or column.
template <class Msg>
View<Msg> text_box(std::string t, float size, Color c, std::uint8_t align) {
  View<Msg> v = View<Msg>{}.text_aligned(std::move(t), size, c, align);
  v.style().size.width = glimra_layout::Dimension::percent(100);
  return v;
}

// `pick` gives the item's click message when the click happens; `hover` its pointer-enter message.
template <class Msg>
View<Msg> item_view(const ContextMenuItem& item, bool active, const ContextMenuPalette& p,
                    std::function<std::optional<Msg>()> pick, std::optional<Msg> hover) {
  using glimra_layout::AlignItems;
  using glimra_layout::Dimension;
  // A separator is an 11-high row with a centred 1-wide line and the same side padding as item
  // rows; it gets no role and no handlers.
  if (item.separator) {
    View<Msg> line;
    line.style().size = {Dimension::percent(100), Dimension::length(1)};
    line.background(p.separator);
    View<Msg> sep;
    sep.style().size = {Dimension::percent(100), Dimension::length(11)};
    sep.style().flex_shrink = 0;
    sep.style().flex_direction = glimra_layout::FlexDirection::Column;
    sep.style().padding.left = Dimension::length(10);
    sep.style().padding.right = Dimension::length(12);
    sep.style().align_items = AlignItems::Center;
    sep.style().justify_content = glimra_layout::AlignContent::Center;
    sep.child(std::move(line));
    return sep;
  }
  // lit requires the item to be enabled, so an active but disabled item gets neither the accent
  // bar nor the active background.
  const bool lit = active && item.enabled;
  const ItemColours c = item_colours(item, active, p);

  // The bar is always added, even when unlit, so the mark and label keep the same horizontal
  // position in every row.
  View<Msg> bar;
  bar.style().size = {Dimension::length(3), Dimension::percent(55)};
  bar.style().flex_shrink = 0;
  if (lit) bar.background(p.accent).radius(2);

  View<Msg> lead;
  lead.style().size = {Dimension::length(24), Dimension::percent(100)};
  lead.style().flex_shrink = 0;
  lead.style().align_items = AlignItems::Center;
  lead.style().justify_content = glimra_layout::AlignContent::Center;
  // A mark that names a known icon is drawn as a 15×15 icon; any other mark is drawn as text.
  if (auto mark = item_mark(item)) {
    if (const auto icon = glimra_icons::Icon::from_glyph(*mark)) {
      View<Msg> box;
      box.style().size = {Dimension::length(15), Dimension::length(15)};
      box.child(glimra_icons::icon_view<Msg>(*icon, c.mark, 1.6f));
      lead.child(std::move(box));
    } else {
      lead.child(text_box<Msg>(std::move(*mark), 13, c.mark, 1));
    }
  }

  View<Msg> label = text_box<Msg>(item.label, 12.5f, c.label, 0);
  label.style().flex_grow = 1;

  View<Msg> row;
  row.style().size = {Dimension::percent(100), Dimension::length(32)};
  row.style().flex_shrink = 0;
  row.style().align_items = AlignItems::Center;
  row.style().padding.left = Dimension::length(10);
  row.style().padding.right = Dimension::length(12);
  row.style().gap.width = Dimension::length(2);
  row.radius(6);
  row.role(glimra_compositor::semantics::Role::MenuItem).aria_label(item.label).aria_disabled(!item.enabled);
  row.child(std::move(bar)).child(std::move(lead)).child(std::move(label));
  // The chevron takes precedence over the shortcut, so an item with a submenu never shows its
  // shortcut.
  if (!item.submenu.empty() || item.shortcut) {
    View<Msg> trail =
        item.submenu.empty() ? text_box<Msg>(*item.shortcut, 11, c.secondary, 2) : text_box<Msg>("›", 11, c.label, 2);
    trail.style().size.width = Dimension::length(64);
    trail.style().flex_shrink = 0;
    row.child(std::move(trail));
  }
  // Disabled rows get no active background, hover fill, click or pointer-enter handler, but stay
  // visible and aria-disabled.
  if (item.enabled) {
    if (lit) row.background(p.item_active);
    row.hover_fill() = p.item_hover;
    // pick is called only when the click happens, so the message is built at that moment rather
    // than during layout.
    row.on_click_at([pick = std::move(pick)](float, float) -> std::optional<Msg> { return pick(); });
    if (hover) row.on_pointer_enter(std::move(*hover));
  }
  return row;
}

template <class Msg>
View<Msg> panel_container(float x, float y, float height, std::vector<View<Msg>> rows, const ContextMenuPalette& p) {
  using glimra_layout::Dimension;
  View<Msg> column;
  column.style().size = {Dimension::percent(100), Dimension::percent(100)};
  column.style().flex_grow = 1;
  column.style().flex_direction = glimra_layout::FlexDirection::Column;
  column.style().padding = {Dimension::length(6), Dimension::length(6), Dimension::length(6), Dimension::length(6)};
  column.radius(p.radius - 1);
  column.paint_with(glimra_widget_panel::panel_signature_painter(p.panel_style));
  column.children(std::move(rows));

  // The outer panel is 252 wide and placed absolutely at the computed coordinates. Its 1 of
  // padding shows the panel colour as a ring around the painted column, and clipping keeps the
  // rows inside the rounded corners.
  View<Msg> panel;
  panel.style().position = glimra_layout::Position::Absolute;
  panel.style().inset.left = Dimension::length(x);
  panel.style().inset.top = Dimension::length(y);
  panel.style().size = {Dimension::length(252), Dimension::length(height)};
  panel.style().padding = {Dimension::length(1), Dimension::length(1), Dimension::length(1), Dimension::length(1)};
  panel.background(p.panel).radius(p.radius);
  panel.clip() = true;
  panel.rare().shadow = glimra_compositor::Shadow{Color{0, 0, 0, 56.0f / 255.0f}, 18, 0, 7, -2};
  panel.child(std::move(column));
  return panel;
}

}  // namespace detail

template <class Msg>
View<Msg> context_menu_view_ex(ContextMenuSpec<Msg> spec, ContextMenuExtras<Msg> extras) {
  using glimra_layout::Dimension;
  const ContextMenuPalette& p = spec.palette;
  // The submenu is drawn only when on_pick_sub is set, the open index lies within items and that
  // item has a submenu; otherwise the geometry is asked for no submenu panel.
  const bool sub_drawn = extras.on_pick_sub && extras.open_submenu && *extras.open_submenu < spec.items.size() &&
                         !spec.items[*extras.open_submenu].submenu.empty();
  const detail::MenuGeometry g =
      detail::menu_geometry(spec.items, spec.title.has_value(), spec.x, spec.y, spec.viewport_w, spec.viewport_h,
                            sub_drawn ? extras.open_submenu : std::nullopt, extras.progress);

  std::vector<View<Msg>> rows;
  if (spec.title) {
    View<Msg> title;
    title.style().size = {Dimension::percent(100), Dimension::length(26)};
    title.style().flex_shrink = 0;
    // 41 equals row padding 10 + bar 3 + gap 2 + mark column 24 + gap 2, so the title starts
    // exactly where item labels start.
    title.style().padding.left = Dimension::length(41);
    title.style().padding.right = Dimension::length(12);
    title.style().padding.top = Dimension::length(2);
    title.style().align_items = glimra_layout::AlignItems::Center;
    title.child(detail::text_box<Msg>(detail::upper(*spec.title), 9.5f, p.title, 0));
    rows.push_back(std::move(title));
  }
  for (std::size_t i = 0; i < spec.items.size(); ++i) {
    const ContextMenuItem& it = spec.items[i];
    std::optional<Msg> hover;
    // Hover messages are computed now, during the build, not when the pointer enters.
    if (extras.on_hover && it.enabled && !it.separator) hover = (*extras.on_hover)(!it.submenu.empty(), i);
    rows.push_back(detail::item_view<Msg>(
        it, spec.active == i, p,
        [f = spec.on_pick, i]() -> std::optional<Msg> {
          if (!f) return std::nullopt;
          return (*f)(i);
        },
        std::move(hover)));
  }

  View<Msg> backdrop;
  backdrop.style().size = {Dimension::percent(100), Dimension::percent(100)};
  backdrop.background(p.backdrop);
  // The backdrop's opacity follows the clamped opening progress.
  backdrop.opacity() = g.progress;
  backdrop.role(glimra_compositor::semantics::Role::Button).aria_label("Cerrar el menú");
  // A click on the backdrop only sends on_dismiss; closing the menu is left to the caller.
  backdrop.on_click(std::move(spec.on_dismiss));
  backdrop.child(detail::panel_container<Msg>(g.main.x, g.main.y, g.main.height, std::move(rows), p));
  if (g.sub) {
    // Submenu rows are never drawn active and get no hover message; k indexes the parent item's
    // submenu.
    const std::size_t parent = *extras.open_submenu;
    std::vector<View<Msg>> sub_rows;
    for (std::size_t k = 0; k < spec.items[parent].submenu.size(); ++k) {
      sub_rows.push_back(detail::item_view<Msg>(
          spec.items[parent].submenu[k], false, p,
          [f = extras.on_pick_sub, parent, k]() -> std::optional<Msg> { return (*f)(parent, k); }, std::nullopt));
    }
    backdrop.child(detail::panel_container<Msg>(g.sub->x, g.sub->y, g.sub->height, std::move(sub_rows), p));
  }
  return backdrop;
}

}  // namespace glimra_widget_context_menu
