/*
 * Builds the navigation panel's view from the model on each call: a header with import and export
 * buttons, a toolbar whose buttons are enabled by the current selection and cut state, and a
 * scrolled tree of library nodes. visible_nav_nodes picks the shown nodes by walking each node's
 * parents through the expanded set. nav_content_h, nav_viewport_h and row_window turn that count
 * into heights and a row range, and nav_tree builds only the rows in that range. Every interaction
 * comes back as a Msg value for the caller to handle; nothing here changes the model.
 */
#include "quorin_app_glimra/chrome/nav.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "glimra_widget_scroll/scroll.hpp"
#include "glimra_widget_text_input/view.hpp"
#include "glimra_widget_tree/tree.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::chrome::nav {
namespace {

using view::pct;
using view::px;
using view::slot;

using glimra_compositor::Color;
using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using glyphs::GlyphIcon;
using library::NavKind;
using library::NavNode;
using model::Msg;
namespace msg = model::msg;

// Copies theme colour slot k into glyphs::Rgba, the form icon_view takes, while text and fills
// take slot() directly.
glyphs::Rgba rgba(const glimra_theme::Theme& t, std::size_t k) {
  const auto& c = t.colors[k];
  return glyphs::Rgba{c.r, c.g, c.b, c.a};
}

void centre(AppView& v) {
  v.style().align_items = AlignItems::Center;
  v.style().justify_content = AlignContent::Center;
}

AppView text(std::string s, float size, Color c, std::uint8_t align) {
  return AppView{}.text_aligned(std::move(s), size, c, align);
}

// "Abrir" and "Guardar" in the header.
AppView header_button(GlyphIcon icon, std::string label, Msg message, const glimra_theme::Theme& th) {
  AppView b;
  auto& s = b.style();
  s.size = {Dimension::auto_(), px(22)};
  s.flex_shrink = 0;
  s.padding.left = px(4);
  s.padding.right = px(5);
  s.gap.width = px(3);
  s.align_items = AlignItems::Center;
  // The label is also the accessible name; a click sends the given message.
  b.radius(4).on_click(std::move(message)).aria_label(label);
  b.hover_fill() = slot(th, 8);
  b.child(glyphs::icon_view(icon, 13, rgba(th, 10))).child(text(std::move(label), 10.5f, slot(th, 10), 0));
  return b;
}

// A toolbar button with the add icon and a label; a disabled one has no hover and no click.
AppView text_button(std::string label, Msg message, bool enabled, const glimra_theme::Theme& th) {
  AppView b;
  auto& s = b.style();
  s.size = {Dimension::auto_(), px(22)};
  s.flex_shrink = 0;
  s.padding.left = px(3);
  s.padding.right = px(5);
  s.align_items = AlignItems::Center;
  b.radius(4).aria_label(label).aria_disabled(!enabled);
  if (enabled) {
    b.hover_fill() = slot(th, 8);
    b.on_click(std::move(message));
  }
  // A disabled button draws both its icon and its label in slot 10, the same muted slot that
  // icon_button uses.
  b.child(glyphs::icon_view(GlyphIcon::Add, 13, rgba(th, enabled ? 15 : 10)))
      .child(text(std::move(label), 11, slot(th, enabled ? 9 : 10), 0));
  return b;
}

AppView icon_button(GlyphIcon icon, std::string_view label, Msg message, bool enabled, bool danger,
                    const glimra_theme::Theme& th) {
  AppView b;
  b.style().size = {px(24), px(22)};
  b.style().flex_shrink = 0;
  centre(b);
  b.radius(4).aria_label(std::string(label)).aria_disabled(!enabled);
  if (enabled) {
    b.hover_fill() = slot(th, 8);
    b.on_click(std::move(message));
  }
  // Disabled wins over danger, so an enabled Delete gives slot 12 and a disabled one gives 10 like
  // the rest. This local name hides the slot() helper for the rest of the function.
  const std::size_t slot = !enabled ? 10 : danger ? 12 : 9;
  b.child(glyphs::icon_view(icon, 15, rgba(th, slot)));
  return b;
}

AppView header(const glimra_theme::Theme& th) {
  AppView row;
  auto& s = row.style();
  s.size = {pct(100), px(28)};
  s.flex_shrink = 0;
  s.padding.left = px(8);
  s.padding.right = px(5);
  s.align_items = AlignItems::Center;
  row.background(slot(th, 1));
  AppView title = text("Datos", 12, slot(th, 9), 0);
  // A growing title takes the free width, which pushes both buttons to the right end of the row.
  title.style().flex_grow = 1;
  row.child(std::move(title))
      .child(header_button(GlyphIcon::Open, "Abrir", Msg(msg::ImportGroup{}), th))
      .child(header_button(GlyphIcon::Save, "Guardar", Msg(msg::ExportGroup{}), th));
  return row;
}

AppView toolbar(const model::Model& m, const glimra_theme::Theme& th) {
  AppView row;
  auto& s = row.style();
  s.size = {pct(100), px(28)};
  s.flex_shrink = 0;
  s.padding = {px(6), px(6), px(3), px(3)};
  s.gap.width = px(2);
  s.align_items = AlignItems::Center;
  row.background(slot(th, 2));
  // Chart, rename, cut and delete act on the selected node, so they are enabled only while one is
  // selected. Paste depends on a cut key instead.
  const bool sel = m.selected.has_value();
  row.child(text_button("grupo", Msg(msg::NewGroup{}), true, th))
      .child(text_button("contacto", Msg(msg::OpenContactDialog{}), true, th))
      .child(text_button(vocet_localize::t("quorin-tile-carta"), Msg(msg::OpenChartDialog{}), sel, th))
      .child(icon_button(GlyphIcon::Rename, "Renombrar", Msg(msg::StartRename{}), sel, false, th))
      .child(icon_button(GlyphIcon::Cut, "Cortar", Msg(msg::CutSelected{}), sel, false, th))
      .child(icon_button(GlyphIcon::Paste, "Pegar", Msg(msg::PasteNode{}), m.cut_key.has_value(), false, th))
      .child(icon_button(GlyphIcon::Delete, "Eliminar", Msg(msg::DeleteSelected{}), sel, true, th));
  return row;
}

// Groups and contacts get fixed icons. A chart uses its kind's coloured glyph, and Natal when the
// node has no kind.
AppView row_icon(const NavNode& n) {
  switch (n.kind) {
    case NavKind::Group: return glyphs::group_icon_view(17);
    case NavKind::Contact: return glyphs::contact_icon_view(17);
    case NavKind::Chart: break;
  }
  return glyphs::chart_kind_colored(n.chart_kind.value_or(quorin_model::ChartKind::Natal), 17);
}

// Both this pill and add_button send NewChartAt with the row's key, naming the node the new chart
// belongs under.
AppView new_chart_pill(const std::string& key, const glimra_theme::Theme& th) {
  AppView p;
  auto& s = p.style();
  s.size = {Dimension::auto_(), px(20)};
  s.flex_shrink = 0;
  s.padding.left = px(7);
  s.padding.right = px(9);
  s.gap.width = px(3);
  centre(p);
  p.radius(10).background(slot(th, 15)).on_click(Msg(msg::NewChartAt{key})).aria_label("Nueva");
  p.hover_fill() = slot(th, 7);
  p.child(glyphs::icon_view(GlyphIcon::Add, 11, rgba(th, 0))).child(text("Nueva", 10.5f, slot(th, 0), 1));
  return p;
}

AppView add_button(const std::string& key, const glimra_theme::Theme& th) {
  AppView b;
  b.style().size = {px(20), px(20)};
  b.style().flex_shrink = 0;
  centre(b);
  b.radius(5).on_click(Msg(msg::NewChartAt{key})).aria_label("Nueva carta");
  b.hover_fill() = slot(th, 8);
  b.child(glyphs::icon_view(GlyphIcon::Add, 13, rgba(th, 15)));
  return b;
}

// The tree's empty state while the library cannot be opened: what failed, with the file's path.
AppView store_note(const glimra_theme::Theme& th, const std::string& why) {
  AppView box;
  auto& s = box.style();
  s.flex_direction = FlexDirection::Column;
  // nav_content_h adds this same height to the scroll content, so the two must agree for the
  // scroll range to cover the note.
  s.size = {pct(100), px(kStoreNoteHeight)};
  s.flex_shrink = 0;
  s.padding = {px(10), px(10), px(6), px(6)};
  s.gap.height = px(3);
  AppView title = text("Biblioteca no disponible", 11, slot(th, 12), 0);
  AppView reason = text(why, 10, slot(th, 10), 0);
  reason.text_spec()->break_anywhere = true;  // a path has no spaces to break at
  reason.ellipsis(5);
  return std::move(box).child(std::move(title)).child(std::move(reason));
}

// A chart shows its kind's short name. Only a top-level group labelled exactly "Cartas" gets the
// wide "Nueva" pill, and every other group and every contact gets the small add button.
AppView trailing(const NavNode& n, const glimra_theme::Theme& th) {
  if (n.kind == NavKind::Chart)
    return text(std::string(kind_short_name(n.chart_kind.value_or(quorin_model::ChartKind::Natal))), 9.5f, slot(th, 10),
                2);
  if (n.kind == NavKind::Group && n.depth == 0 && n.label == "Cartas") return new_chart_pill(n.key, th);
  return add_button(n.key, th);
}

}  // namespace

// Colours and shape for the rename field that nav_tree builds, taken from theme slots, raised with
// a soft shadow and with the caret shown.
glimra_widget_text_input::TextInputPalette field_palette(const glimra_theme::Theme& th) {
  glimra_widget_text_input::TextInputPalette p;
  p.bg = slot(th, 3);
  p.bg_focus = slot(th, 4);
  p.border = slot(th, 13);
  p.border_focus = slot(th, 14);
  p.text = slot(th, 9);
  p.placeholder = slot(th, 11);
  p.caret = slot(th, 9);
  p.selection = slot(th, 7);
  p.shadow_blur = 4;
  p.shadow_alpha = 44;
  p.shadow_dy = 1.5;
  p.radius = 8;
  p.show_caret = true;
  p.raised = true;
  return p;
}

// Returns the half-open range [first, last) of visible rows to build for a scroll offset and
// viewport height in pixels. The offset is moved back 4 before dividing. For example, with
// kRowHeight 20, offset 100 and viewport 200, first is floor(96/20) - 1 = 3 and last is
// ceil(300/20) + 1 = 16. A negative end clamps to 0, both ends clamp to rows, and last is raised
// to first, so an empty list gives {0, 0}.
RowWindow row_window(std::size_t rows, float offset, float viewport) {
  // One row of slack on each side so a row cut by the viewport's edges is still built.
  const auto first_f = std::floor((offset - 4.0f) / kRowHeight) - 1.0f;
  const auto last_f = std::ceil((offset + viewport) / kRowHeight) + 1.0f;
  // The float is tested before the cast because converting a negative float to size_t is
  // undefined.
  const std::size_t first = first_f > 0 ? std::min(static_cast<std::size_t>(first_f), rows) : 0;
  const std::size_t last = last_f > 0 ? std::min(static_cast<std::size_t>(last_f), rows) : 0;
  return {first, std::max(first, last)};
}

// A linear scan that returns the first node with a matching key, or nullptr when none matches. The
// pointer is valid only while m.nav_nodes is unchanged.
const NavNode* find_node(const model::Model& m, std::string_view key) {
  for (const NavNode& n : m.nav_nodes)
    if (n.key == key) return &n;
  return nullptr;
}

// Keeps nodes in nav_nodes order and drops any whose ancestors are not all in nav_expanded. A
// parent key with no node ends the walk, so such a node still shows when the dangling key itself
// is expanded. The returned pointers and the map's string_view keys all point into m.nav_nodes.
std::vector<const NavNode*> visible_nav_nodes(const model::Model& m) {
  std::unordered_map<std::string_view, const NavNode*> by_key;
  by_key.reserve(m.nav_nodes.size());
  // On a duplicate key emplace keeps the first node, so parents resolve to the earliest node with
  // that key.
  for (const NavNode& n : m.nav_nodes) by_key.emplace(n.key, &n);
  std::vector<const NavNode*> out;
  for (const NavNode& n : m.nav_nodes) {
    bool visible = true;
    std::optional<std::string_view> up = n.parent;
    // Bounded by the node count, so parent keys that loop hide their nodes instead of hanging.
    for (std::size_t steps = 0; up; ++steps) {
      // This check runs before the lookup: each parent must be expanded for the child to show, and
      // a chain longer than the node count can only be a loop.
      if (steps > m.nav_nodes.size() || !m.nav_expanded.contains(std::string(*up))) {
        visible = false;
        break;
      }
      const auto it = by_key.find(*up);
      if (it == by_key.end()) break;
      up = it->second->parent;
    }
    if (visible) out.push_back(&n);
  }
  return out;
}

float nav_content_h(const model::Model& m) {
  // Uses the same test as nav_tree: the note shows only when there is no store and there is an
  // error to report.
  const bool note = !m.store && m.store_error;
  // Row count times kRowHeight plus 8 matches the tree's own height in nav_tree, plus the note
  // when it shows.
  return static_cast<float>(visible_nav_nodes(m).size()) * kRowHeight + 8.0f + (note ? kStoreNoteHeight : 0.0f);
}

// Subtracts fixed bands from m.window.second, where the two 28s match the header and toolbar
// heights. The result never drops below 60, so 600 gives 492 and 100 still gives 60.
float nav_viewport_h(const model::Model& m) { return std::max(m.window.second - 30 - 22 - 28 - 28, 60.0f); }

// Uses the chart kind's enum value as the index into the short Spanish labels. A value beyond the
// 14 names falls back to the first.
std::string_view kind_short_name(quorin_model::ChartKind kind) {
  static constexpr std::array<std::string_view, 14> kNames = {
      "radix",        "tránsito",  "prog. secund.", "prog. terc.", "prog. menor", "arco solar",      "revol. solar",
      "revol. lunar", "sinastría", "compuesta",     "davison",     "profección",  "direc. primaria", "mundana"};
  const auto i = static_cast<std::size_t>(kind);
  return i < kNames.size() ? kNames[i] : kNames[0];
}

AppView nav_tree(const model::Model& m, const glimra_theme::Theme& th) {
  AppView panel;
  panel.style().size = {pct(100), pct(100)};
  panel.style().flex_direction = FlexDirection::Column;
  panel.background(slot(th, 1));
  panel.child(header(th)).child(toolbar(m, th));

  glimra_widget_tree::TreeSpec<Msg> spec;
  spec.palette = glimra_widget_tree::TreePalette{slot(th, 1),  slot(th, 7),  slot(th, 8),  slot(th, 9),
                                                 slot(th, 10), slot(th, 10), slot(th, 13), slot(th, 15)};
  spec.row_height = kRowHeight;
  spec.indent = kIndent;
  const auto visible = visible_nav_nodes(m);
  const float content = nav_content_h(m);
  const float viewport = nav_viewport_h(m);
  // The stored offset is clamped against the current content height, so a tree that has shrunk
  // never scrolls past its end.
  const float offset = glimra_widget_scroll::clamp_offset(m.nav_scroll, content, viewport);
  // Only the rows the viewport can show are built; the rows above it become a margin, so a large
  // library costs no more per frame than a screenful.
  const RowWindow win = row_window(visible.size(), offset, viewport);
  // i counts positions in the visible list, not in m.nav_nodes.
  for (std::size_t i = win.first; i < win.last; ++i) {
    const NavNode* n = visible[i];
    // has_children is true for every non-chart node, contacts included, so each of them gets an
    // expand toggle.
    glimra_widget_tree::TreeRow<Msg> row{.label = n->label,
                                         .depth = n->depth,
                                         .has_children = n->kind != NavKind::Chart,
                                         .expanded = m.nav_expanded.contains(n->key),
                                         .selected = m.selected == n->key,
                                         .on_toggle = Msg(msg::ToggleNav{n->key}),
                                         .on_select = Msg(msg::NavClick{n->key}),
                                         .on_right_click = Msg(msg::NavContext{n->key}),
                                         .on_double_click = std::nullopt,
                                         .leading = std::nullopt,
                                         .content = std::nullopt,
                                         .trailing = std::nullopt,
                                         .label_color = std::nullopt,
                                         .progress = std::nullopt};
    row.leading = row_icon(*n);
    // The row being renamed gets the text input as its content and no trailing widget. Each input
    // event comes back as a RenameInput message.
    if (m.renaming == n->key) {
      row.content = glimra_widget_text_input::build_input<Msg>(
          m.rename_input, "nombre…", true, field_palette(th),
          glimra_widget_text_input::OnEvent<Msg>(
              std::make_shared<const std::function<Msg(glimra_widget_text_input::TextInputEvent)>>(
                  [](glimra_widget_text_input::TextInputEvent e) { return Msg(msg::RenameInput{std::move(e)}); })));
    } else {
      row.trailing = trailing(*n, th);
    }
    spec.rows.push_back(std::move(row));
  }
  AppView tree = glimra_widget_tree::tree_view_con<Msg>(std::move(spec), nullptr, {});
  // The height covers only the built rows plus the same 8 that nav_content_h adds.
  tree.style().size.height = px(static_cast<float>(win.last - win.first) * kRowHeight + 8.0f);
  // The top margin takes the place of the skipped rows above, so the built rows sit at the same
  // scroll position as in a full tree.
  tree.style().margin.top = px(static_cast<float>(win.first) * kRowHeight);
  const glimra_widget_scroll::ScrollPalette sp = view::scroll_palette(th);
  AppView inner;
  inner.style().size = {pct(100), px(content)};
  inner.style().flex_direction = FlexDirection::Column;
  inner.child(std::move(tree));
  // The note follows the tree inside the scroll content, which nav_content_h already sized for it.
  if (!m.store && m.store_error) inner.child(store_note(th, *m.store_error));
  // Scroll deltas come back as NavScroll messages. The offset itself lives in m.nav_scroll and is
  // read again on the next build.
  panel.child(glimra_widget_scroll::scroll_y<Msg>(offset, content, viewport, std::move(inner), sp,
                                                  [](float dy) { return Msg(msg::NavScroll{dy}); }));
  return panel;
}

}  // namespace quorin_app_glimra::chrome::nav
