/*
 * This file builds the dock sidebar's drawer content and its layout-options card as views.
 * panel_spec gathers a RagPanelSpec from the sidebar state, the teeth and a MapFn. drawer_inner
 * then stacks a search row, an optional title bar, the host's panel, and an absolutely placed
 * layout card. rag_multiselect_view turns state flags into segmented groups and hands them to
 * multiswitch_card. Every user action becomes a RagSidebarMsg passed through the host's MapFn, and
 * these messages are built when the view is built, not when the user clicks.
 */
#pragma once
// The inside of the dock sidebar's drawer (search row, title bar, the host's panel), the
// layout-options card and the small "gum" pill.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_icons/icons.hpp"
#include "glimra_widget_rag_sidebar/painters.hpp"
#include "glimra_widget_rag_sidebar/palette.hpp"
#include "glimra_widget_rag_sidebar/state.hpp"
#include "glimra_widget_rag_sidebar/teeth.hpp"
#include "glimra_widget_segmented/segmented.hpp"

namespace glimra_widget_rag_sidebar {

using glimra_compositor::View;
using glimra_layout::Dimension;

// Wraps every sidebar message into the host's message.
template <class Msg>
using MapFn = glimra_compositor::Shared<Msg(RagSidebarMsg)>;

template <class Msg, class F>
MapFn<Msg> map_fn(F f) {
  // This wraps any callable that takes a RagSidebarMsg into the shared function type that views
  // hold.
  return glimra_compositor::make_shared_fn<Msg(RagSidebarMsg)>(std::move(f));
}

namespace detail {

using glimra_layout::pct;
using glimra_layout::px;

template <class Msg>
View<Msg> sized(Dimension w, Dimension h) {
  View<Msg> v;
  v.style().size = {w, h};
  return v;
}

template <class Msg>
View<Msg> text_leaf(std::string t, float size, Color c) {
  View<Msg> v;
  v.text(std::move(t), size, c);
  return v;
}

// This centres the children on both axes.
inline void centre(glimra_layout::Style& s) {
  s.align_items = glimra_layout::AlignItems::Center;
  s.justify_content = glimra_layout::AlignContent::Center;
}

inline auto sheen(double radius, std::uint8_t top, std::uint8_t bottom) {
  // Captures by value, so the callback stays valid after the call returns. It forwards the radius
  // and the top and bottom values to paint_sheen.
  return [=](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
    paint_sheen(scene, r, radius, top, bottom);
  };
}

// An icon drawn over a fixed-size box.
template <class Msg>
View<Msg> icon_box(glimra_icons::Icon icon, float box, Color color, float stroke) {
  View<Msg> b = sized<Msg>(px(box), px(box));
  // flex_shrink is set to 0 so the icon keeps its full size in a crowded row.
  b.style().flex_shrink = 0;
  return std::move(b).child(glimra_icons::icon_view<Msg>(icon, color, stroke));
}

}  // namespace detail

template <class Msg>
struct RagSwitchGroup {
  std::string title;
  std::vector<std::string> options;
  glimra_compositor::Shared<Msg(std::size_t option)> on_select;
  std::size_t selected = 0;
};

// Which groups the layout card shows.
struct RagLayoutGroups {
  // Each flag adds one row to the card when it is true. All are off by default.
  bool rail = false, espacio = false, ocultar = false, dientes = false, fondo = false;
};

template <class Msg>
struct RagPanelSpec {
  View<Msg> content;
  std::optional<View<Msg>> accessory;
  // This message is sent by the layout-options button when the search is empty.
  Msg layout_message;
  // This maps true or false to the message that sets search focus. The field and the clear button
  // call it at build time.
  glimra_compositor::Shared<Msg(bool)> focus;
  std::string title;
  std::string search;
  std::vector<RagSwitchGroup<Msg>> groups;
  // This value is passed to paint_pulse_halo around the layout button.
  double halo_phase = 0;
  // When true, the title bar and its divider line are left out.
  bool bare = false;
  bool search_focused = false;
  bool layout_open = false;
  // When true, the layout button's icon turns to the accent colour even while the card is closed.
  bool attention = false;
};

// The card of layout options: a "Disposición" header and one segmented row per group.
template <class Msg>
View<Msg> multiswitch_card(const std::vector<RagSwitchGroup<Msg>>& groups, const RagPalette& p) {
  using namespace detail;
  // This is a 238-wide column. With no groups it holds only the header.
  View<Msg> card;
  auto& s = card.style();
  s.size.width = px(238);
  s.flex_direction = glimra_layout::FlexDirection::Column;
  s.padding = {px(10), px(10), px(8), px(10)};
  s.gap.height = px(7);
  card.radius(10).background(p.rail_background).border(1, p.edge).paint_with(sheen(10, 14, 16));
  View<Msg> header = sized<Msg>(pct(100), px(18));
  header.text("Disposición", 11, p.muted_text);
  card.child(std::move(header));
  for (const RagSwitchGroup<Msg>& g : groups) {
    // Each row is 22 high, with a 60-wide title that keeps its width; the segmented control fills
    // the rest.
    View<Msg> row = sized<Msg>(pct(100), px(22));
    row.style().gap.width = px(8);
    row.style().align_items = glimra_layout::AlignItems::Center;
    View<Msg> title = sized<Msg>(px(60), px(22));
    title.style().flex_shrink = 0;
    title.text(g.title, 11.5f, p.muted_text);
    row.child(std::move(title));
    row.child(glimra_widget_segmented::segmented_view<Msg>(g.options, g.selected, p.segmented, g.on_select));
    card.child(std::move(row));
  }
  return card;
}

// The small pill under a tooth or at the end of the rail.
template <class Msg>
View<Msg> rag_encia_view(std::string text, std::string label, Msg message, const RagPalette& p) {
  using namespace detail;
  // This is a 30 × 18 pill with its text centred.
  View<Msg> pill = sized<Msg>(px(30), px(18));
  centre(pill.style());
  // The label serves as both the accessible name and the tooltip, and a click sends the given
  // message.
  pill.radius(5)
      .border(1, p.edge)
      .role(glimra_compositor::semantics::Role::Button)
      .aria_label(label)
      .tooltip(label)
      .on_click(std::move(message));
  pill.hover_fill() = p.control_hover;
  return std::move(pill).child(text_leaf<Msg>(std::move(text), 13, p.muted_text));
}

// The drawer's column: search row, title bar (unless bare), the panel, and the layout card.
template <class Msg>
View<Msg> drawer_inner(RagPanelSpec<Msg> spec, std::uint32_t& /*counter*/, const RagPalette& p) {
  using namespace detail;
  using glimra_compositor::semantics::Role;
  using glimra_icons::Icon;
  // The column fills its parent, so the body below can take up the leftover height.
  View<Msg> col = sized<Msg>(pct(100), pct(100));
  col.style().flex_direction = glimra_layout::FlexDirection::Column;

  // Search row.
  View<Msg> row = sized<Msg>(pct(100), px(28));
  row.style().flex_shrink = 0;
  row.style().padding = {px(8), px(8), px(0), px(0)};
  row.style().gap.width = px(6);
  row.style().align_items = glimra_layout::AlignItems::Center;
  row.background(p.rail_background).paint_with(sheen(0, 10, 12));

  // The field grows to fill the row beside the 22-wide button.
  View<Msg> field = sized<Msg>(Dimension::auto_(), px(22));
  field.style().flex_grow = 1;
  field.style().padding = {px(8), px(8), px(0), px(0)};
  field.style().gap.width = px(6);
  field.style().align_items = glimra_layout::AlignItems::Center;
  // A click sends the focus(true) message, built here once.
  field.radius(7)
      .background(spec.search_focused ? p.search_field_focused : p.search_field)
      .role(Role::TextInput)
      .aria_label("Buscar")
      .aria_value(spec.search)
      .on_click((*spec.focus)(true));
  field.hover_fill() = p.search_field_focused;
  field.child(icon_box<Msg>(Icon::search, 16, p.muted_text, 1.8f));
  const bool has_text = !spec.search.empty();
  // Focused with text shows the text plus a caret. Unfocused with text shows the text alone.
  // Focused and empty shows only the caret. Unfocused and empty shows the placeholder.
  std::string shown = has_text ? (spec.search_focused ? spec.search + "▌" : spec.search)
                               : (spec.search_focused ? std::string("▌") : std::string("Buscar…"));
  View<Msg> shown_box = sized<Msg>(Dimension::auto_(), px(20));
  shown_box.style().flex_grow = 1;
  shown_box.style().align_items = glimra_layout::AlignItems::Center;
  View<Msg> shown_text;
  // When the field is empty, the caret or placeholder is drawn in muted text.
  shown_text.text_aligned(std::move(shown), 12.5f, has_text ? p.text : p.muted_text, 0);
  shown_box.child(std::move(shown_text));
  field.child(std::move(shown_box));
  row.child(std::move(field));

  View<Msg> button = sized<Msg>(px(22), px(22));
  button.style().flex_shrink = 0;
  centre(button.style());
  button.radius(8).role(Role::Button);
  // When there is typed text, this slot becomes a control that sends focus(false). The layout
  // button is not shown.
  if (has_text) {
    button.background(p.control)
        .aria_label("Limpiar la búsqueda")
        .aria_pressed(false)
        .on_click((*spec.focus)(false))
        .child(icon_box<Msg>(Icon::search, 18, p.accent, 1.9f));
  } else {
    // The icon is the accent colour when the card is open or attention is set. The background
    // shows the pressed colour only while the card is open.
    const Color ic = spec.layout_open || spec.attention ? p.accent : p.muted_text;
    button.background(spec.layout_open ? p.control_pressed : p.control)
        .aria_label("Opciones de disposición")
        .aria_pressed(spec.layout_open)
        .on_click(spec.layout_message)
        .paint_with([phase = spec.halo_phase, ic](scene2d::Scene& scene, glimra_text::Typesetter&,
                                                  glimra_layout::LayoutRect r) {
          // The halo takes the icon colour's channels, so it matches the icon.
          paint_pulse_halo(scene, r, phase, ic.r, ic.g, ic.b);
        })
        .child(icon_box<Msg>(Icon::settings, 18, ic, 1.9f));
  }
  row.child(std::move(button));
  col.child(std::move(row));

  // Title bar and the line under it.
  if (!spec.bare) {
    // The title bar is 39 high. The title grows to push any accessory to the right edge.
    View<Msg> bar = sized<Msg>(pct(100), px(39));
    auto& s = bar.style();
    s.flex_shrink = 0;
    s.padding = {px(8), px(8), px(0), px(0)};
    s.gap.width = px(8);
    s.align_items = glimra_layout::AlignItems::Center;
    s.justify_content = glimra_layout::AlignContent::SpaceBetween;
    bar.background(p.rail_background).paint_with(sheen(0, 12, 14));
    View<Msg> title;
    title.style().flex_grow = 1;
    title.text_aligned(std::move(spec.title), 13, p.text, 0);
    bar.child(std::move(title));
    if (spec.accessory) bar.child(std::move(*spec.accessory));
    col.child(std::move(bar));
    // This is a 1-pixel divider in the edge colour, kept at full height by flex_shrink 0.
    View<Msg> line = sized<Msg>(pct(100), px(1));
    line.style().flex_shrink = 0;
    col.child(std::move(line).background(p.edge));
  }

  // The panel.
  View<Msg> body = sized<Msg>(pct(100), Dimension::auto_());
  body.style().flex_direction = glimra_layout::FlexDirection::Column;
  // The body takes the height left after the search row and title bar.
  body.style().flex_grow = 1;
  body.background(p.panel_background).child(std::move(spec.content));
  col.child(std::move(body));

  // panel_spec leaves groups empty, so the card appears here only if the caller fills them in.
  if (spec.layout_open && !spec.groups.empty()) {
    View<Msg> card = multiswitch_card<Msg>(spec.groups, p);
    // Absolute placement lays the card over the panel, against the right edge, without moving the
    // body.
    card.style().position = glimra_layout::Position::Absolute;
    card.style().inset.top = px(28);
    card.style().inset.right = px(0);
    col.child(std::move(card));
  }
  return col;
}

namespace unified {

// What the drawer needs from the state, the teeth and the host.
template <class Msg>
RagPanelSpec<Msg> panel_spec(const RagSidebarState& state, const std::vector<RagTooth<Msg>>& teeth, View<Msg> content,
                             std::optional<View<Msg>> accessory, double halo_phase, bool attention,
                             const MapFn<Msg>& map) {
  std::string title;
  bool bare = false;
  // The title and bare flag come from the first tooth whose id matches the active one. With no
  // active tooth, or no match, the title is empty and the bar is kept.
  if (state.active) {
    for (const RagTooth<Msg>& t : teeth) {
      if (t.id == *state.active) {
        title = t.label;
        bare = t.bare_panel;
        break;
      }
    }
  }
  // The layout message is built once here, and the focus function copies map so it can build
  // messages later.
  return RagPanelSpec<Msg>{
      std::move(content),
      std::move(accessory),
      (*map)(RagSidebarMsg::ToggleLayout()),
      glimra_compositor::make_shared_fn<Msg(bool)>([map](bool v) { return (*map)(RagSidebarMsg::SetSearchFocus(v)); }),
      std::move(title),
      state.search,
      {},
      halo_phase,
      bare,
      state.search_focused,
      state.layout_open,
      attention};
}

// The layout-options card for the host's overlay, with the groups `show` asks for.
template <class Msg>
View<Msg> rag_multiselect_view(const RagSidebarState& state, RagLayoutGroups show, const MapFn<Msg>& map,
                               const RagPalette& p) {
  std::vector<RagSwitchGroup<Msg>> groups;
  // A group is added only when shown is true. Its options are off then on, and a true value
  // selects index 1.
  const auto add = [&](bool shown, const char* title, const char* off, const char* on, bool value,
                       RagSidebarMsg (*make)(bool)) {
    if (!shown) return;
    groups.push_back(RagSwitchGroup<Msg>{title,
                                         {off, on},
                                         glimra_compositor::make_shared_fn<Msg(std::size_t)>(
                                             [map, make](std::size_t k) { return (*map)(make(k == 1)); }),
                                         value ? std::size_t{1} : std::size_t{0}});
  };
  // The groups always appear in this order: rail, espacio, ocultar, dientes, fondo.
  add(show.rail, "Rail", "Adentro", "Afuera", state.rail_outside, &RagSidebarMsg::SetRailOutside);
  add(show.espacio, "Espacio", "Flota", "Fijo", state.fixed, &RagSidebarMsg::SetFixed);
  add(show.ocultar, "Ocultar", "Nunca", "Autoesconde", state.auto_hide, &RagSidebarMsg::SetAutoHide);
  add(show.dientes, "Dientes", "Un paso", "Dos pasos", state.two_step, &RagSidebarMsg::SetTwoStep);
  add(show.fondo, "Fondo", "Sólido", "Vidrio", state.glass, &RagSidebarMsg::SetGlass);
  return multiswitch_card<Msg>(groups, p);
}

}  // namespace unified

}  // namespace glimra_widget_rag_sidebar
