/*
 * Builds the sidebar's view tree each frame from a RagSidebarState, the host's teeth and the
 * palette. rag_sidebar_view picks one of three shapes from the state: the thin edge strip, the
 * collapsed rail under a layout button, or a row of rail strip, drawer and resize divider.
 * build_rail turns each RagTooth into a tab button with its marker, glyph, badge, sub-teeth and
 * pills. rail_franja wraps the rail in its full-height strip. Sidebar actions are RagSidebarMsg
 * values wrapped through `map`, while tooth-level messages are attached exactly as the host gave
 * them.
 */
#pragma once
// The whole dock sidebar for one frame: hidden (a thin edge strip), collapsed (the rail) or open
// (rail, drawer and resize divider). A pure function of the state, the teeth and the host's
// content; every user action comes back through `map` or as a message a tooth carries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "glimra_widget_badge/badge.hpp"
#include "glimra_widget_dock_rail/dock_rail.hpp"
#include "glimra_widget_rag_sidebar/drawer.hpp"

namespace glimra_widget_rag_sidebar {

// Everything the host supplies for one frame besides the state. rag_sidebar_view takes it by value
// and moves `content` and `accessory` into the drawer's panel spec.
template <class Msg>
struct RagSidebarProps {
  View<Msg> content;  // the open tooth's panel
  std::optional<View<Msg>> accessory;
  std::optional<RagPill<Msg>> footer_pill;
  std::vector<RagTooth<Msg>> teeth;
  // Wraps each RagSidebarMsg the sidebar emits into the host's Msg. It is dereferenced while the
  // view is built, so it must be set.
  MapFn<Msg> map;
  // Optional: when it is empty, the rail accepts no drops. When set, it receives the dropped
  // tooth's key.
  glimra_compositor::Shared<Msg(std::uint64_t drag_key)> on_drop;  // a tooth dropped on the rail
  glimra_widget_dock_rail::DropOnToothFn<Msg> drop_on_tooth;       // makes every tooth a drop target
  float rail_width = 40;
  // Passed on to the drawer: the layout button's halo phase and its attention flag.
  double halo_phase = 0;
  bool attention = false;
};

// Only kRight is tested for, so any other side value lays the sidebar out as on the left edge.
inline constexpr std::uint8_t kLeft = 0;
inline constexpr std::uint8_t kRight = 1;

namespace unified {

// The rail's strip: a column of `width` and the full height that never shrinks.
template <class Msg>
View<Msg> rail_franja(View<Msg> rail, float width, const RagPalette& p) {
  using namespace detail;
  // A fixed-width column that never shrinks in a flex row, keeps the rail centred and paints
  // rail_background behind it.
  View<Msg> strip = sized<Msg>(px(width), pct(100));
  auto& s = strip.style();
  s.flex_direction = glimra_layout::FlexDirection::Column;
  s.flex_shrink = 0;
  s.align_items = glimra_layout::AlignItems::Center;
  return std::move(strip).background(p.rail_background).child(std::move(rail));
}

namespace detail_rail {

using namespace glimra_widget_rag_sidebar::detail;

template <class Msg>
View<Msg> pill(const RagPill<Msg>& c, Color border_and_text, Color hover, float w, float h, double radius) {
  View<Msg> v = sized<Msg>(px(w), px(h));
  v.style().flex_shrink = 0;
  centre(v.style());
  v.radius(radius)
      .border(1, border_and_text)
      .role(glimra_compositor::semantics::Role::Button)
      .aria_label(c.label)
      .tooltip(c.label)
      .on_click(c.message);
  v.hover_fill() = hover;
  return std::move(v).child(text_leaf<Msg>(c.text, 13, border_and_text));
}

template <class Msg>
View<Msg> sub_tooth(const RagSubTooth<Msg>& st, float rail_width, const RagPalette& p) {
  // Sub-teeth are 18 px narrower than the rail but never under 16 px. A 40 px rail gives 22 px
  // buttons with 16 px glyphs, and a 30 px rail gives 16 px buttons.
  const float item = std::max(rail_width - 18.0f, 16.0f);
  View<Msg> b = sized<Msg>(px(item), px(item));
  b.style().flex_shrink = 0;
  centre(b.style());
  b.radius(5)
      .role(glimra_compositor::semantics::Role::Tab)
      .aria_label(st.label)
      .tooltip(st.label)
      .aria_pressed(st.active)
      .on_click(st.message);
  b.hover_fill() = p.tooth_hover;
  // The active sub-tooth gets the highlight fill and a 1.5 px border in the highlight-glyph
  // colour; its glyph switches colour below.
  if (st.active) b.background(p.highlight_background).border(1.5, p.highlight_glyph);
  if (st.context_message) b.on_right_click(*st.context_message).on_middle_click(*st.context_message);
  if (st.glyph) {
    View<Msg> g = sized<Msg>(px(item - 6), px(item - 6));
    centre(g.style());
    g.child((*st.glyph)(item - 6, st.active ? p.highlight_glyph : p.idle_glyph));
    b.child(std::move(g));
  }
  return b;
}

// The idle glyph moved 42 % of the way towards the highlight glyph, keeping the idle alpha.
inline Color muted_glyph(const RagPalette& p) {
  const Color a = p.idle_glyph, b = p.highlight_glyph;
  // Example: an idle red of 0.5 and a highlight red of 1.0 give 0.5 + 0.5 × 0.42 = 0.71.
  return {a.r + (b.r - a.r) * 0.42f, a.g + (b.g - a.g) * 0.42f, a.b + (b.b - a.b) * 0.42f, a.a};
}

}  // namespace detail_rail

// The rail column: teeth with their markers, badges, sub-teeth and pills, then the footer pill.
template <class Msg>
View<Msg> build_rail(const RagSidebarState& state, const std::vector<RagTooth<Msg>>& teeth, float rail_width,
                     std::uint8_t side, const RagPalette& p, const MapFn<Msg>& map,
                     const glimra_compositor::Shared<Msg(std::uint64_t)>& on_drop,
                     const glimra_widget_dock_rail::DropOnToothFn<Msg>& drop_on_tooth,
                     const std::optional<RagPill<Msg>>& footer_pill) {
  using namespace detail;
  using namespace detail_rail;
  using glimra_compositor::semantics::Role;
  // Glass comes from the palette's glass_blur, not from the state's flag. With it, the rail panel
  // becomes fully transparent and the highlighted tooth gets a translucent, blurred fill.
  const bool left = side != kRight;
  const bool glass = p.glass_blur > 0;

  View<Msg> rail = sized<Msg>(px(rail_width), Dimension::auto_());
  auto& rs = rail.style();
  rs.flex_direction = glimra_layout::FlexDirection::Column;
  rs.flex_shrink = 0;
  rs.align_items = glimra_layout::AlignItems::Center;
  Color panel = p.rail_panel;
  if (glass) panel.a = 0;
  rail.radius(5).background(panel).drop_hover_fill(p.tooth_hover);
  // The host's callback returns a Msg; the wrapper turns it into the optional that the view's drop
  // handler returns.
  if (on_drop) rail.on_drop([on_drop](std::uint64_t key) -> std::optional<Msg> { return (*on_drop)(key); });

  for (std::size_t i = 0; i < teeth.size(); ++i) {
    const RagTooth<Msg>& t = teeth[i];
    // The first tooth never gets a separator, even when its flag is set.
    if (i > 0 && t.separator) {
      View<Msg> sep = sized<Msg>(pct(100), px(7));
      sep.style().flex_shrink = 0;
      sep.style().padding = {px(7), px(7), px(0), px(0)};
      rail.child(std::move(sep));
    }
    // A forced `highlight` wins. Otherwise `last` decides whenever it is set, so in two-step mode
    // a tooth selected while the drawer is closed still looks highlighted. `active` decides only
    // when `last` is empty.
    const bool highlighted = t.highlight ? *t.highlight : (state.last ? *state.last == t.id : state.active == t.id);

    View<Msg> button = sized<Msg>(pct(100), px(42));
    button.style().flex_shrink = 0;
    button.style().align_items = glimra_layout::AlignItems::Center;
    button.role(Role::Tab).aria_label(t.label).tooltip(t.label).aria_pressed(highlighted);
    button.hover_fill() = p.tooth_hover;

    // The 3 × 40 edge marker is filled with highlight_glyph when highlighted, with that colour at
    // 42 % alpha when muted, and not at all otherwise. The level-bar painter is attached
    // regardless of these cases.
    View<Msg> marker = sized<Msg>(px(3), px(40));
    marker.style().flex_shrink = 0;
    marker.radius(2);
    if (highlighted) {
      marker.background(p.highlight_glyph);
    } else if (t.muted) {
      Color c = p.highlight_glyph;
      c.a *= 0.42f;
      marker.background(c);
    }
    if (t.level_bar.kind == 1)
      marker.paint_with(glimra_widget_dock_rail::barra_del_borde(t.level_bar.color, t.level_bar.level));

    // The glyph box grows between the marker and the spacer. The spacer mirrors the marker's 3 px,
    // so the glyph stays centred.
    View<Msg> glyph_box = sized<Msg>(Dimension::auto_(), px(42));
    glyph_box.style().flex_grow = 1;
    centre(glyph_box.style());
    if (t.glyph) {
      const Color gc = highlighted ? p.highlight_glyph : t.muted ? muted_glyph(p) : p.idle_glyph;
      glyph_box.child((*t.glyph)(20, gc));
    }
    View<Msg> spacer = sized<Msg>(px(3), px(40));
    spacer.style().flex_shrink = 0;
    // The marker always sits on the window's edge.
    if (left) {
      button.child(std::move(marker)).child(std::move(glyph_box)).child(std::move(spacer));
    } else {
      button.child(std::move(spacer)).child(std::move(glyph_box)).child(std::move(marker));
    }

    // Badges float 2 px from the top and from the side away from the window edge, so they never
    // cover the marker.
    if (t.badge.tag != RagBadge::Tag::None) {
      View<Msg> holder;
      auto& hs = holder.style();
      hs.position = glimra_layout::Position::Absolute;
      hs.inset.top = px(2);
      (left ? hs.inset.right : hs.inset.left) = px(2);
      holder.child(t.badge.tag == RagBadge::Tag::Count
                       ? glimra_widget_badge::count_badge_view<Msg>(t.badge.count, t.badge.kind)
                       : glimra_widget_badge::dot_badge_view<Msg>(t.badge.kind));
      button.child(std::move(holder));
    }

    // Mirrored corner radii for the two edges. The same set shapes the highlighted button's
    // corners and the glint.
    const glimra_widget_dock_rail::Radii radii =
        left ? glimra_widget_dock_rail::Radii{0, 8, 8, 0} : glimra_widget_dock_rail::Radii{8, 0, 0, 8};
    if (highlighted) {
      button.radius_corners(radii[0], radii[1], radii[2], radii[3]);
      if (glass) {
        Color bg = p.highlight_background;
        bg.a *= 0.55f;
        button.background(bg).backdrop_blur(p.glass_blur);
      } else {
        button.background(p.highlight_background);
      }
      if (p.highlight_border.on) button.border(p.highlight_border.width, p.highlight_border.color);
    }

    // The handlers carry the tooth's mapped Tooth message, its id, its drag key and the
    // drop-on-tooth callback. The context handler and the glint are filled in below, before the
    // dock rail core attaches everything to the button.
    glimra_widget_dock_rail::ToothHandlers<Msg> h{
        (*map)(RagSidebarMsg::Tooth(t.id)), t.id, t.key(), nullptr, drop_on_tooth, std::nullopt};
    if (t.context_handler) {
      // Adapts the tooth's (x, y) handler to the rail's signature, ignoring the extra key
      // argument.
      h.context = glimra_compositor::make_shared_fn<std::optional<Msg>(std::uint64_t, float, float)>(
          [ch = t.context_handler](std::uint64_t, float x, float y) { return (*ch)(x, y); });
    }
    // Only the highlighted tooth gets the glint, with tooth_glow.a as its phase.
    if (highlighted && p.tooth_glow.on) h.glint = std::pair{radii, static_cast<double>(p.tooth_glow.a)};
    glimra_widget_dock_rail::dock_rail_view_core_at(button, std::move(h));
    // A double tap on any tooth toggles `fixed`, independently of the tooth's own click message.
    button.on_double_tap((*map)(RagSidebarMsg::ToggleFixed())).double_tap_exclusive();
    if (t.context_message) button.on_right_click(*t.context_message).on_middle_click(*t.context_message);
    if (t.hover_messages) button.on_pointer_enter(t.hover_messages->first).on_pointer_leave(t.hover_messages->second);
    // Teeth show a drop-hover fill only when they accept drops.
    if (drop_on_tooth) button.drop_hover_fill(p.tooth_hover);
    rail.child(std::move(button));

    // Sub-teeth, the gum pill and the caption pill follow their tooth as separate rail children,
    // in that order.
    if (!t.sub_teeth.empty()) {
      View<Msg> subs;
      auto& ss = subs.style();
      ss.flex_direction = glimra_layout::FlexDirection::Column;
      ss.flex_shrink = 0;
      ss.padding = {px(0), px(0), px(3), px(3)};
      ss.gap.height = px(3);
      for (const RagSubTooth<Msg>& st : t.sub_teeth) subs.child(sub_tooth(st, rail_width, p));
      rail.child(std::move(subs));
    }
    if (t.gum) rail.child(rag_encia_view<Msg>(t.gum->text, t.gum->label, t.gum->message, p));
    if (t.caption) rail.child(pill(*t.caption, p.highlight_glyph, p.control_hover, 40, 20, 6));
  }
  // The footer pill comes after every tooth, as the rail's last child.
  if (footer_pill) rail.child(rag_encia_view<Msg>(footer_pill->text, footer_pill->label, footer_pill->message, p));
  return rail;
}

// The sidebar for this frame; `side` is kLeft or kRight (the window edge it stands on).
template <class Msg>
View<Msg> rag_sidebar_view(const RagSidebarState& state, RagSidebarProps<Msg> props, std::uint8_t side,
                           const RagPalette& p) {
  using namespace detail;
  using glimra_compositor::semantics::Role;
  const MapFn<Msg>& map = props.map;
  const bool left = side != kRight;

  // Hidden shape: auto-hide is on, the sidebar is not revealed and no panel is open. Only a 5 px
  // edge strip remains, and entering it sends Reveal(true). An open drawer keeps the sidebar
  // visible even when it is not revealed.
  if (state.auto_hide && !state.revealed && !state.active) {
    View<Msg> strip = sized<Msg>(px(5), pct(100));
    strip.style().flex_shrink = 0;
    strip.background(p.edge).on_pointer_enter((*map)(RagSidebarMsg::Reveal(true)));
    strip.hover_fill() = p.accent;
    return strip;
  }

  View<Msg> rail = build_rail<Msg>(state, props.teeth, props.rail_width, side, p, map, props.on_drop,
                                   props.drop_on_tooth, props.footer_pill);
  View<Msg> outer;
  // Collapsed shape: an 11 px layout button sits 4 px above the rail, inside the rail strip. Its
  // dotted line turns to the accent colour while the layout card is open.
  if (!state.active) {
    View<Msg> button = sized<Msg>(px(props.rail_width), px(11));
    button.style().flex_shrink = 0;
    centre(button.style());
    button.radius(4)
        .role(Role::Button)
        .aria_label("Opciones de disposición")
        .tooltip("Opciones de disposición")
        .aria_pressed(state.layout_open)
        .on_click((*map)(RagSidebarMsg::ToggleLayout()))
        .paint_with([c = state.layout_open ? p.accent : p.muted_text](scene2d::Scene& scene, glimra_text::Typesetter&,
                                                                      glimra_layout::LayoutRect r) {
          paint_dotted_line(scene, r, c);
        });
    button.hover_fill() = p.control_hover;
    View<Msg> col = sized<Msg>(px(props.rail_width), Dimension::auto_());
    col.style().flex_direction = glimra_layout::FlexDirection::Column;
    col.style().gap.height = px(4);
    col.style().align_items = glimra_layout::AlignItems::Center;
    col.child(std::move(button)).child(std::move(rail));
    outer = rail_franja<Msg>(std::move(col), props.rail_width, p);
  } else {
    View<Msg> strip = rail_franja<Msg>(std::move(rail), props.rail_width, p);

    // Open shape: the drawer is state.width wide. On the left edge with the rail outside, the
    // drawer is the row's last child, and 6 px of right padding keep its content clear of the
    // divider.
    View<Msg> drawer_box = sized<Msg>(px(state.width), pct(100));
    drawer_box.style().flex_shrink = 0;
    if (state.rail_outside && left) drawer_box.style().padding.right = px(6);
    // A fresh counter for each frame, passed to drawer_inner.
    std::uint32_t counter = 0;
    drawer_box.child(
        drawer_inner<Msg>(panel_spec<Msg>(state, props.teeth, std::move(props.content), std::move(props.accessory),
                                          props.halo_phase, props.attention, map),
                          counter, p));

    // The 6 px divider is placed absolutely along the row's edge away from the window: on the
    // right for a left sidebar and on the left for a right sidebar.
    View<Msg> divider;
    auto& ds = divider.style();
    ds.position = glimra_layout::Position::Absolute;
    ds.size.width = px(6);
    ds.inset.top = px(0);
    ds.inset.bottom = px(0);
    (left ? ds.inset.right : ds.inset.left) = px(0);
    divider.hover_fill() = p.accent;
    // The sign turns drag direction into growth. On the right edge, dragging 10 px left (dx = −10)
    // sends Resize(+10). Finishing a drag sends nothing, and update clamps the width to 150..680.
    divider.draggable([map, sign = left ? 1.0f : -1.0f](bool finished, float dx, float) -> std::optional<Msg> {
      if (finished) return std::nullopt;
      return (*map)(RagSidebarMsg::Resize(sign * dx));
    });

    // The row is exactly rail plus drawer wide, so every Resize changes the sidebar's footprint.
    View<Msg> row = sized<Msg>(px(props.rail_width + state.width), pct(100));
    row.style().flex_shrink = 0;
    // The rail stands on the drawer's outer side when it is "outside" on the right or "inside" on the left.
    if (state.rail_outside == !left) {
      row.child(std::move(drawer_box)).child(std::move(strip));
    } else {
      row.child(std::move(strip)).child(std::move(drawer_box));
    }
    outer = std::move(row).child(std::move(divider));
  }
  // A pinned sidebar (fixed without auto-hide) does not report hovering. Otherwise leaving it
  // sends Reveal(false), and update may then close the drawer.
  if (!(state.fixed && !state.auto_hide)) {
    outer.on_pointer_enter((*map)(RagSidebarMsg::Reveal(true))).on_pointer_leave((*map)(RagSidebarMsg::Reveal(false)));
  }
  return outer;
}

}  // namespace unified

}  // namespace glimra_widget_rag_sidebar
