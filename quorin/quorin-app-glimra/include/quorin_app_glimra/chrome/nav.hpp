#pragma once
// The library tree of the left dock: a header with import and export, a toolbar, and the
// indented, collapsible rows of groups, contacts and charts with inline renaming. Built from the
// model every frame; every change is a message.
#include <cstddef>
#include <string_view>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "glimra_widget_text_input/view.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/nav_node.hpp"

namespace quorin_app_glimra::chrome::nav {

using AppView = glimra_compositor::View<model::Msg>;

inline constexpr float kRowHeight = 26.0f;
inline constexpr float kIndent = 16.0f;

// The nodes whose every ancestor is expanded, in tree order. The walk up stops at a parent key
// that names no node (that key must still be expanded).
std::vector<const library::NavNode*> visible_nav_nodes(const model::Model& m);
// Below the rows while the library could not be opened: why not, in a box of this height.
inline constexpr float kStoreNoteHeight = 96.0f;
// Visible rows × 26 + 8, and the box above when the library could not be opened.
float nav_content_h(const model::Model& m);
// The tree's viewport: the window less the bars, the header and the toolbar, at least 60 px.
float nav_viewport_h(const model::Model& m);
// The node with that key, or none.
const library::NavNode* find_node(const model::Model& m, std::string_view key);
// The visible rows [first, last) that a viewport at `offset` shows, with a row to spare each side.
struct RowWindow {
  std::size_t first = 0, last = 0;
  friend bool operator==(const RowWindow&, const RowWindow&) = default;
};
RowWindow row_window(std::size_t rows, float offset, float viewport);
// The short name of a chart kind shown at the end of a chart's row ("radix" … "mundana").
std::string_view kind_short_name(quorin_model::ChartKind kind);

AppView nav_tree(const model::Model& m, const glimra_theme::Theme& theme);

// The palette of the window's text fields: the tree's rename field and the dialog's fields.
glimra_widget_text_input::TextInputPalette field_palette(const glimra_theme::Theme& th);

}  // namespace quorin_app_glimra::chrome::nav
