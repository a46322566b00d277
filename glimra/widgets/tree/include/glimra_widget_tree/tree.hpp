/*
 * Row data in `TreeRow` goes through `tree_row_view_ancho`, which builds one row view.
 * `tree_view_con` builds every row of a `TreeSpec`, optionally passes each through a decorator,
 * and stacks them in a clipped column. When the scroll binding carries `on_scroll`, that column
 * gets an exact height of row_height times the row count and is wrapped in a scroll body. The free
 * functions are helpers the caller uses around the widget: keyboard stepping, selection toggling,
 * colour mixing, and assigning rows to pinned stacks at the top and bottom. Drawing beyond plain
 * views (guide lines and a progress underline) is attached as a paint callback only for rows that
 * need it.
 */
#pragma once
// A tree drawn as the flat list of visible rows the caller has already worked out (children of
// collapsed rows are simply absent). The widget never changes the tree: clicks give the messages
// stored in each row.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_widget_scroll/scroll.hpp"

namespace glimra_widget_tree {

using glimra_compositor::Color;
using glimra_compositor::View;
using glimra_widget_scroll::ScrollBinding;

template <class Msg>
struct TreeRow {
  std::string label;
  // Number of indent levels; the row's left padding is 8 plus depth times indent.
  std::uint32_t depth = 0;
  // Without children the expander shows a blank, has no button role and ignores on_toggle.
  bool has_children = false;
  bool expanded = false;
  // Chooses the selected background and is also exposed as the row's checked state.
  bool selected = false;
  // Attached to the expander only, and only when has_children is set.
  Msg on_toggle;
  // Attached to the label alone, not the whole row, and dropped when content is set.
  Msg on_select;
  std::optional<Msg> on_right_click;
  // Attached to the whole row as a double tap.
  std::optional<Msg> on_double_click;
  // Placed in a fixed 20 px wide slot that does not shrink.
  std::optional<View<Msg>> leading;
  std::optional<View<Msg>> content;  // replaces the label; the row then attaches on_select nowhere
  std::optional<View<Msg>> trailing;
  // Overrides palette.text for the label only.
  std::optional<Color> label_color;
  std::optional<float> progress;  // drawn when finite and above 0
};

struct TreePalette {
  // Also used as the scroll track colour.
  Color background;
  // Used as the selected-row fill and as the scroll thumb's hover colour.
  Color selected;
  Color hover;
  Color text;
  // Used for the scroll thumb.
  Color thumb;
  Color expander;
  // Colour of the depth guide lines and the starting colour of the progress underline.
  Color guide;
  // Colour the progress underline blends toward as progress reaches 1.
  Color bar;

  static TreePalette defaults();
};

template <class Msg>
struct TreeSpec {
  // Rows already flattened and in display order; their index is what the decorator receives.
  std::vector<TreeRow<Msg>> rows;
  TreePalette palette;
  float row_height = 26;
  float indent = 16;
  // Draws one vertical line per depth level on each non-root row.
  bool guides = false;
};

// Wraps or extends each built row: (row view, row index, a copy of the row's on_select).
template <class Msg>
using RowDecorator = std::shared_ptr<const std::function<View<Msg>(View<Msg>, std::size_t, Msg)>>;

// A row that may be pinned, described by its position in content coordinates.
struct FijadaCandidata {
  float y = 0;  // top edge in content coordinates
  // Asks for the row to be pinned even when it has not scrolled past an edge, if the quota allows.
  bool keep = false;
};
// Where a candidate ends up: unpinned, or in the top or bottom stack at a slot counted from that
// edge.
struct Fijada {
  enum class Kind : std::uint8_t { None, Top, Bottom };
  Kind kind = Kind::None;
  std::size_t slot = 0;
  bool operator==(const Fijada&) const = default;
};

std::size_t step_visible(std::size_t n, std::optional<std::size_t> current, std::int32_t step);
void toggle_selection(std::vector<std::uint64_t>& list, std::uint64_t id);
Color mezclar(Color a, Color b, float t);
std::size_t cupo_de_pila(float viewport, float row_height);
std::vector<Fijada> reparto_fijadas(const std::vector<FijadaCandidata>& candidates, float offset, float viewport,
                                    float row_height, std::uint32_t quota);
float paleta_scroll_line_px();

namespace detail {
// Guide lines and the progress underline of a row; `depth` levels of `indent`.
void paint_row(scene2d::Scene& scene, glimra_layout::LayoutRect r, std::uint32_t depth, float indent, bool guides,
               std::optional<float> progress, Color guide, Color bar);
bool draws_progress(std::optional<float> progress);
glimra_widget_scroll::ScrollPalette scroll_palette(const TreePalette& p);
}  // namespace detail

// When `width` is empty the row takes 100% of its parent's width. The children are always in this
// order: expander, optional leading slot, label or content box, optional trailing slot. Callers
// that index children depend on that order.
template <class Msg>
View<Msg> tree_row_view_ancho(TreeRow<Msg> row, float row_height, float indent, bool guides, const TreePalette& palette,
                              std::optional<float> width) {
  using glimra_compositor::semantics::Role;
  using glimra_layout::AlignItems;
  using glimra_layout::Dimension;
  const auto centred = [](View<Msg>& v) {
    v.style().align_items = AlignItems::Center;
    v.style().justify_content = glimra_layout::AlignContent::Center;
  };

  View<Msg> r;
  r.style().size = {width ? Dimension::length(*width) : Dimension::percent(100), Dimension::length(row_height)};
  r.style().align_items = AlignItems::Center;
  // The 8 px base matches the offset that paint_row uses for guides and the underline, so both
  // line up with the expander.
  r.style().padding.left = Dimension::length(8 + static_cast<float>(row.depth) * indent);
  r.background(row.selected ? palette.selected : palette.background);
  r.hover_fill() = palette.hover;
  r.role(Role::TreeItem).aria_label(row.label).aria_checked(row.selected);
  if (row.has_children) r.aria_expanded(row.expanded);

  View<Msg> exp;
  exp.style().size = {Dimension::length(16), Dimension::length(row_height)};
  centred(exp);
  const char* mark = !row.has_children ? " " : row.expanded ? "v" : ">";
  exp.child(View<Msg>{}.text_aligned(mark, 12, palette.expander, 1));
  // The toggle message is moved into the expander here, so later code must not read row.on_toggle.
  if (row.has_children) {
    exp.role(Role::Button)
        .aria_label((row.expanded ? "Plegar " : "Desplegar ") + row.label)
        .aria_expanded(row.expanded)
        .on_click(std::move(row.on_toggle));
    exp.hover_fill() = palette.hover;
  }
  r.child(std::move(exp));

  if (row.leading) {
    View<Msg> lead;
    lead.style().size = {Dimension::length(20), Dimension::length(row_height)};
    lead.style().flex_shrink = 0;
    centred(lead);
    lead.child(std::move(*row.leading));
    r.child(std::move(lead));
  }

  if (!row.content) {
    // The label is truncated to one line with an ellipsis instead of wrapping and growing the row.
    View<Msg> label = View<Msg>{}.text_aligned(row.label, 12, row.label_color.value_or(palette.text), 0).ellipsis(1);
    label.style().size.width = Dimension::percent(100);
    label.style().flex_grow = 1;
    label.style().padding.left = Dimension::length(6);
    label.style().padding.right = Dimension::length(8);
    // Moves on_select out of the row, which is why tree_view_con copies it before building.
    label.on_click(std::move(row.on_select));
    r.child(std::move(label));
  } else {
    View<Msg> box;
    box.style().size = {Dimension::percent(100), Dimension::length(row_height)};
    box.style().padding.left = Dimension::length(6);
    box.style().padding.right = Dimension::length(8);
    box.style().flex_grow = 1;
    box.style().align_items = AlignItems::Center;
    box.child(std::move(*row.content));
    r.child(std::move(box));
  }

  if (row.trailing) {
    View<Msg> trail;
    trail.style().size.height = Dimension::length(row_height);
    trail.style().padding.left = Dimension::length(4);
    trail.style().padding.right = Dimension::length(6);
    trail.style().flex_shrink = 0;
    centred(trail);
    trail.child(std::move(*row.trailing));
    r.child(std::move(trail));
  }

  if (row.on_right_click) r.on_right_click(std::move(*row.on_right_click));
  if (row.on_double_click) r.on_double_tap(std::move(*row.on_double_click));

  // A paint callback is attached only when something will be drawn, so a root row without a
  // drawable progress value has none.
  if ((guides && row.depth > 0) || detail::draws_progress(row.progress)) {
    // Every value is captured by copy because the row has been moved apart by this point.
    r.paint_with([depth = row.depth, indent, guides, progress = row.progress, g = palette.guide, b = palette.bar](
                     scene2d::Scene& s, glimra_text::Typesetter&, glimra_layout::LayoutRect rect) {
      detail::paint_row(s, rect, depth, indent, guides, progress, g, b);
    });
  }
  return r;
}

template <class Msg>
View<Msg> tree_view_con(TreeSpec<Msg> spec, RowDecorator<Msg> decorator, ScrollBinding<Msg> binding) {
  using glimra_layout::Dimension;
  std::vector<View<Msg>> rows;
  rows.reserve(spec.rows.size());
  for (std::size_t i = 0; i < spec.rows.size(); ++i) {
    TreeRow<Msg>& row = spec.rows[i];
    std::optional<Msg> select;
    // Copies on_select before the row is moved into the builder, which moves it into the label.
    if (decorator) select = row.on_select;
    View<Msg> v =
        tree_row_view_ancho(std::move(row), spec.row_height, spec.indent, spec.guides, spec.palette, std::nullopt);
    // select is always set here, because it was filled whenever a decorator exists.
    if (decorator) v = (*decorator)(std::move(v), i, std::move(*select));
    rows.push_back(std::move(v));
  }

  View<Msg> tree;
  tree.style().size = {Dimension::percent(100), Dimension::percent(100)};
  tree.style().flex_direction = glimra_layout::FlexDirection::Column;
  tree.style().padding.top = Dimension::length(4);
  tree.style().padding.bottom = Dimension::length(4);
  tree.background(spec.palette.background);
  tree.clip() = true;
  tree.role(glimra_compositor::semantics::Role::Tree);
  if (binding.on_scroll) {
    // The height is exact, for example 1 row at 26 px gives 26; the scroll body sizes against it.
    const float content_h = spec.row_height * static_cast<float>(rows.size());
    View<Msg> column;
    column.style().size = {Dimension::percent(100), Dimension::length(content_h)};
    column.style().flex_direction = glimra_layout::FlexDirection::Column;
    column.children(std::move(rows));
    // The cell is copied before the binding is moved in the same call, so it is never read from a
    // moved-from binding.
    std::optional<glimra_widget_scroll::AltoVisible> cell = binding.cell;
    tree.child(glimra_widget_scroll::cuerpo_scrolleable(std::move(column), content_h, std::move(binding),
                                                        std::move(cell), detail::scroll_palette(spec.palette)));
  } else {
    // Without a scroll handler the rows are plain children, and the clip hides any that overflow.
    tree.children(std::move(rows));
  }
  return tree;
}

}  // namespace glimra_widget_tree
