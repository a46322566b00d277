#pragma once
// Every menu of the window as plain data rebuilt from the model whenever it is drawn and again when
// a pick or a keyboard step arrives, so a picked row is known by its index in the rebuilt list; and
// the popup layer that shows the open one. The application runs the picked entries.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_entrada/key.hpp"
#include "glimra_theme/theme.hpp"
#include "glimra_widget_context_menu/context_menu.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/nav_node.hpp"

namespace quorin_app_glimra::chrome {

// "•  " before a checked label, five spaces before an unchecked one.
std::string check(std::string_view label, bool on);

namespace menu {

using AppView = glimra_compositor::View<model::Msg>;
using glimra_widget_context_menu::ContextMenuItem;

// What a menu pick does, by tag 0..16 (the application runs it):
//  0 nothing (separators)        1 new sample chart tab        2 save the chart into the library
//  3 duplicate the selection     4 reload the chart file       5 delete the selected tree node
//  6 chart view (byte 0..7)      7 tool category (byte 0..3)   8 toggle the left dock
//  9 toggle the right dock      10 toggle overlay (byte 0..7) 11 harmonic (i32)
// 12 theme (u64: 0 dark, 1 light, 2 print)                    13 print the sheet
// 14 the about line in the status bar                         15 display switch (byte 0..4)
// 16 clear the selected body
struct MenuAction {
  std::uint8_t tag = 0;
  std::variant<std::monostate, std::uint8_t, std::int32_t, std::uint64_t> payload;

  static MenuAction of(std::uint8_t tag) { return {tag, std::monostate{}}; }
  static MenuAction with_byte(std::uint8_t tag, std::uint8_t b) { return {tag, b}; }
  static MenuAction harmonic(std::int32_t h) { return {11, h}; }
  static MenuAction theme(std::uint64_t t) { return {12, t}; }

  std::uint8_t byte() const { return std::holds_alternative<std::uint8_t>(payload) ? std::get<1>(payload) : 0; }

  friend bool operator==(const MenuAction&, const MenuAction&) = default;
};

// The status line of action 14.
inline constexpr std::string_view kAboutLine =
    "quorin · astronomía + astrología sobre Glimra (OpenGL + cairo + glimra-layout)";

struct MenuEntry {
  std::string label;  // check prefix included
  MenuAction action;
  std::optional<std::string_view> shortcut;  // a hint only; the key handler binds keys
  bool separator = false;
  bool destructive = false;
  bool enabled = true;

  static MenuEntry divider() { return MenuEntry{"", MenuAction::of(0), std::nullopt, true, false, false}; }
  ContextMenuItem to_item() const;
};

// Tree context actions: 0 new group, 1 new contact, 2 new chart, 3 rename, 4 cut, 5 paste,
// 6 duplicate chart, 7 delete, 8 separator (no action).
inline constexpr std::uint8_t kNavSeparator = 8;

struct NavCtxItem {
  std::string label;
  bool enabled = true;
  bool destructive = false;
  std::uint8_t action = kNavSeparator;

  ContextMenuItem to_item() const;
};

// The six menus' titles by kind.
inline constexpr std::string_view kMenuTitles[6] = {"Archivo", "Editar", "Vista", "Capas", "Armónico", "Ayuda"};

std::vector<MenuEntry> menu_entries(const model::Model& m, model::MenuKind kind);
// The wheel's context menu ("RUEDA").
std::vector<MenuEntry> ctx_entries(const model::Model& m);
// The tree's context menu for the node with `key`; a key that names no node gives "Nuevo grupo".
std::vector<NavCtxItem> nav_ctx_entries(const model::Model& m, std::string_view key);

// Where the popups open.
struct Anchor {
  float x = 0, y = 0;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};
Anchor menu_anchor(model::MenuKind kind);  // under the menu's title
Anchor nav_ctx_anchor(const model::Model& m, std::string_view key);
// The tree popup's title: the node's label, or "ÁRBOL" for a key that names no node.
std::string nav_ctx_title(const model::Model& m, std::string_view key);
// The menu popup's opening progress (1 for a zero-length tween, without reading the clock).
float menu_progress(const model::Model& m);

glimra_widget_context_menu::ContextMenuPalette menu_palette(const glimra_theme::Theme& theme);

// The open menu, else the wheel's context menu, else the tree's; none when nothing is open.
std::optional<AppView> overlay_view(const model::Model& m, const glimra_theme::Theme& theme);

// The chrome's part of the key handler, for a key while no dialog is open: the rename field's
// keys, the open menu's keys, Escape for the wheel's context menu and Ctrl+S. Repeats make no
// menu message (a held key still reaches the rename field).
std::optional<model::Msg> chrome_key(const model::Model& m, const glimra_entrada::KeyEvent& key);

}  // namespace menu
}  // namespace quorin_app_glimra::chrome
