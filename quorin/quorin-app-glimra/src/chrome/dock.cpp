/*
 * Builds the window's side docks from the model. Side 0 is the left dock and every other value the
 * right one. For a side it reads the dock item list, the visibility flag and the stored sidebar
 * state, and turns each item into a tooth with a label and a glyph. It hands those to the rag
 * sidebar widget with a palette taken from theme slots. The open drawer follows the side's active
 * dock item, narrowed in drawer mode so that only the focused side opens. Widget messages come
 * back through map_sidebar_msg tagged with their side, and a separate overlay shows the layout
 * options card of whichever sidebar has layout_open.
 */
#include "quorin_app_glimra/chrome/dock.hpp"

#include <algorithm>

#include "glimra_widget_rag_sidebar/drawer.hpp"
#include "glimra_widget_rag_sidebar/view.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::chrome::dock {
namespace {

using view::slot;

using glimra_compositor::Color;
using glimra_layout::Dimension;
using glyphs::GlyphIcon;
using model::DockItem;
using model::Msg;
namespace msg = model::msg;
namespace rag = glimra_widget_rag_sidebar;

const std::vector<DockItem>& list_of(const model::Model& m, std::uint8_t side) {
  // Only 0 selects the left list, so a side of 2 also reads dock_right.
  return side == 0 ? m.dock_left : m.dock_right;
}
// The left dock follows nav_open and the right dock follows tools_open.
bool shown(const model::Model& m, std::uint8_t side) { return side == 0 ? m.nav_open : m.tools_open; }

GlyphIcon tooth_icon(DockItem item) {
  switch (item) {
    case DockItem::Arbol: return GlyphIcon::Folder;
    case DockItem::Principal: return GlyphIcon::Triangle;
    case DockItem::Analisis: return GlyphIcon::Star;
    case DockItem::Astronomia: return GlyphIcon::Moon;
    case DockItem::Sistema: return GlyphIcon::Settings;
  }
  // Reached only for a value that none of the cases names; it falls back to the folder glyph.
  return GlyphIcon::Folder;
}

rag::MapFn<Msg> map_for(std::uint8_t side) {
  // Captures side by value, so each sidebar's messages carry the side they came from.
  return rag::map_fn<Msg>([side](rag::RagSidebarMsg m) { return map_sidebar_msg(side, m); });
}

AppView empty() { return AppView{}; }

}  // namespace

// Drawer mode holds when the host delegates the sidebar or window.first is below kDrawerModeBelow;
// open_drawer then lets only the focused side open.
bool drawer_mode(const model::Model& m) { return m.delegate_sidebar || m.window.first < kDrawerModeBelow; }

std::optional<DockItem> open_drawer(const model::Model& m, std::uint8_t side) {
  // Example: in drawer mode with dock_focus 1, a left side whose active item is Arbol gets
  // nullopt, while the right side keeps its own active item.
  const auto a = m.dock_active(side);
  if (!a) return std::nullopt;
  if (drawer_mode(m) && m.dock_focus != side) return std::nullopt;
  return a;
}

std::string tooth_label(DockItem item) {
  // Two labels go through localization and the other three are fixed strings; the trailing return
  // covers values no case names.
  switch (item) {
    case DockItem::Arbol: return "Biblioteca";
    case DockItem::Principal: return "Principal";
    case DockItem::Analisis: return vocet_localize::t("quorin-analysis");
    case DockItem::Astronomia: return vocet_localize::t("quorin-astronomy");
    case DockItem::Sistema: return "Sistema";
  }
  return "Biblioteca";
}

std::vector<rag::RagTooth<Msg>> teeth(const model::Model& m, std::uint8_t side) {
  // Copies the list and sorts it by enum value, so the rail order follows the enum and not the
  // model's order; the id is that enum value, which map_sidebar_msg casts back.
  std::vector<DockItem> items = list_of(m, side);
  std::sort(items.begin(), items.end());
  std::vector<rag::RagTooth<Msg>> out;
  for (DockItem item : items) {
    rag::RagTooth<Msg> t;
    t.id = static_cast<std::size_t>(item);
    t.label = tooth_label(item);
    t.glyph = rag::glyph_fn<Msg>([icon = tooth_icon(item)](float size, Color c) {
      return glyphs::icon_view(icon, size, glyphs::Rgba{c.r, c.g, c.b, c.a});
    });
    out.push_back(std::move(t));
  }
  return out;
}

rag::RagSidebarState sidebar_state(const model::Model& m, std::uint8_t side) {
  // active is the drawer actually shown, which is empty for an unfocused side in drawer mode; last
  // keeps the active item anyway, so the widget still knows the side's last choice while it is
  // closed.
  rag::RagSidebarState s = side == 0 ? m.sidebar_left : m.sidebar_right;
  const auto a = m.dock_active(side);
  const auto open = open_drawer(m, side);
  s.active = open ? std::optional<std::size_t>(static_cast<std::size_t>(*open)) : std::nullopt;
  s.last = a ? std::optional<std::size_t>(static_cast<std::size_t>(*a)) : std::nullopt;
  return s;
}

Msg map_sidebar_msg(std::uint8_t side, const rag::RagSidebarMsg& m) {
  // Tooth ids of 5 or more fall back to Arbol; smaller ids are cast straight back to the DockItem
  // they came from in teeth.
  if (m.kind == rag::RagSidebarMsg::Kind::Tooth)
    return Msg(msg::DockRailClick{side, m.id < 5 ? static_cast<DockItem>(m.id) : DockItem::Arbol});
  return Msg(msg::Sidebar{m, side});
}

rag::RagPalette dock_palette(const glimra_theme::Theme& th) {
  // Maps widget roles onto theme slot indices, and several roles share a slot: rail panel and rail
  // background use 2, both hovers use 8, idle glyph and muted text use 10, and highlight glyph and
  // accent use 15.
  rag::RagPalette p;
  p.rail_panel = slot(th, 2);
  p.highlight_background = slot(th, 7);
  p.tooth_hover = slot(th, 8);
  p.highlight_glyph = slot(th, 15);
  p.idle_glyph = slot(th, 10);
  p.panel_background = slot(th, 1);
  p.rail_background = slot(th, 2);
  p.search_field = slot(th, 3);
  p.search_field_focused = slot(th, 4);
  p.control = slot(th, 5);
  p.control_hover = slot(th, 8);
  p.control_pressed = slot(th, 6);
  p.text = slot(th, 9);
  p.muted_text = slot(th, 10);
  p.edge = slot(th, 13);
  p.accent = slot(th, 15);
  p.segmented = {slot(th, 3), slot(th, 15), slot(th, 0), slot(th, 10), slot(th, 8)};
  return p;
}

std::optional<AppView> dock_sidebar(std::uint8_t side, const model::Model& m, const glimra_theme::Theme& th,
                                    const ToolContentFn& tool_content) {
  // Returns nothing when the side has no items or its visibility flag is off.
  if (list_of(m, side).empty() || !shown(m, side)) return std::nullopt;
  const rag::RagSidebarState state = sidebar_state(m, side);
  const auto open = open_drawer(m, side);
  AppView content = empty();
  if (open) {
    if (*open == DockItem::Arbol) {
      content = nav::nav_tree(m, th);
    } else if (tool_content) {
      // Arbol is handled above, and the other items ask for the tool category one below their own
      // value, so an item whose value is 3 asks for category 2.
      content = tool_content(static_cast<model::ToolCat>(static_cast<std::uint8_t>(*open) - 1));
    }
  }
  const rag::RagPalette palette = dock_palette(th);
  auto the_teeth = teeth(m, side);
  const rag::MapFn<Msg> map = map_for(side);
  // Delegated mode returns only a drawer box of width state.width and full height that does not
  // shrink.
  if (m.delegate_sidebar) {
    // The host draws the rail: only an open drawer is ours.
    if (!open) return std::nullopt;
    AppView box;
    box.style().size = {Dimension::length(state.width), Dimension::percent(100)};
    box.style().flex_shrink = 0;
    std::uint32_t counter = 0;
    box.child(rag::drawer_inner<Msg>(
        rag::unified::panel_spec<Msg>(state, the_teeth, std::move(content), std::nullopt, 0, false, map), counter,
        palette));
    return box;
  }
  // Otherwise the full widget draws rail and drawer; a drop reports an index that becomes DockMove
  // for this side.
  rag::RagSidebarProps<Msg> props;
  props.content = std::move(content);
  props.teeth = std::move(the_teeth);
  props.map = map;
  props.on_drop = glimra_compositor::make_shared_fn<Msg(std::uint64_t)>(
      [side](std::uint64_t i) { return Msg(msg::DockMove{i, side}); });
  props.rail_width = kRailWidth;
  return rag::unified::rag_sidebar_view<Msg>(state, std::move(props), side == 0 ? rag::kLeft : rag::kRight, palette);
}

// The x at which the card's right edge meets the rail's outer edge; with a 240 px sidebar, a 40 px
// rail and a 200 px card it gives 80.
float left_card_x(const model::Model& m) { return m.sidebar_left.width + kRailWidth - kCardWidth; }

std::optional<AppView> dock_multiselect_overlay(const model::Model& m, const glimra_theme::Theme& th) {
  std::uint8_t side;
  // The left sidebar wins when both have layout_open set.
  if (m.sidebar_left.layout_open) {
    side = 0;
  } else if (m.sidebar_right.layout_open) {
    side = 1;
  } else {
    return std::nullopt;
  }
  const rag::RagSidebarState& state = side == 0 ? m.sidebar_left : m.sidebar_right;
  const rag::RagPalette palette = dock_palette(th);
  AppView card = rag::unified::rag_multiselect_view<Msg>(state, rag::RagLayoutGroups{true, true, true, true, false},
                                                         map_for(side), palette);
  card.style().position = glimra_layout::Position::Absolute;
  // The card sits 48 px from the top, left-aligned by left_card_x or 48 px in from the right edge.
  card.style().inset.top = Dimension::length(48);
  if (side == 0) {
    card.style().inset.left = Dimension::length(left_card_x(m));
  } else {
    card.style().inset.right = Dimension::length(48);
  }
  AppView backdrop;
  backdrop.style().position = glimra_layout::Position::Absolute;
  backdrop.style().inset = {Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};
  // The backdrop fills the layer, and a click anywhere outside the card sends ToggleLayout for the
  // side whose options are open.
  backdrop.on_click(Msg(msg::Sidebar{rag::RagSidebarMsg::ToggleLayout(), side})).aria_label("Cerrar las opciones");

  AppView layer;
  layer.style().size = {Dimension::percent(100), Dimension::percent(100)};
  // The backdrop goes in first and the card after it, so the card comes later in paint order over
  // the backdrop.
  layer.child(std::move(backdrop)).child(std::move(card));
  return layer;
}

}  // namespace quorin_app_glimra::chrome::dock
