/*
 * Describes what the app's popup menus contain and where they open, and maps key presses to chrome
 * messages. menu_entries, ctx_entries and nav_ctx_entries turn the model into ordered entry lists,
 * each entry carrying a numeric action code; to_item converts them into the context-menu widget's
 * items. overlay_view shows at most one popup, checking the menu-bar menu first, then the wheel
 * menu, then the data-tree menu. MenuPick carries a position in the menu_entries list with
 * dividers counted, as chrome_key's Ctrl+S path shows.
 */
#include "quorin_app_glimra/chrome/menu.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>

#include "glimra_compositor/view.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::chrome {

// A bullet marks checked entries; unchecked ones get a run of spaces instead, so their labels are
// indented like the checked ones.
std::string check(std::string_view label, bool on) { return std::string(on ? "•  " : "     ") + std::string(label); }

namespace menu {
namespace {

using model::MenuKind;
using model::Msg;
using vocet_localize::t;
namespace msg = model::msg;

// An ordinary entry with the fixed default flags; callers change destructive or enabled afterwards
// where an entry needs it.
MenuEntry entry(std::string label, MenuAction action, std::optional<std::string_view> shortcut = std::nullopt) {
  return MenuEntry{std::move(label), action, shortcut, false, false, true};
}

// Marked destructive, and enabled only while something is selected.
MenuEntry delete_selection(const model::Model& m) {
  MenuEntry e = entry(t("quorin-delete-selection"), MenuAction::of(5));
  e.destructive = true;
  e.enabled = m.selected.has_value();
  return e;
}

// Layer k of the Capas menu counts as on when any active overlay's underlying byte equals k, so
// that menu's order must follow OverlayKind's numbering.
bool has_overlay(const model::Model& m, std::uint8_t k) {
  return std::any_of(m.overlays.begin(), m.overlays.end(),
                     [k](model::OverlayKind o) { return static_cast<std::uint8_t>(o) == k; });
}

// Eight view entries (action 6 with the view index), four dock categories (action 7), two panel
// toggles, then three theme choices, separated by dividers.
std::vector<MenuEntry> vista(const model::Model& m) {
  std::vector<MenuEntry> v;
  static constexpr std::array<std::string_view, 8> kViews = {"Estándar", "Dial 90°", "Armónica", "Astrocarto",
                                                             "2.5D",     "3D",       "Cielo",    "Hoja"};
  for (std::size_t k = 0; k < kViews.size(); ++k) {
    const auto i = static_cast<std::uint8_t>(k);
    v.push_back(entry(check(kViews[k], static_cast<std::uint8_t>(m.chart_view) == i), MenuAction::with_byte(6, i)));
  }
  v.push_back(MenuEntry::divider());
  const std::array<std::string, 4> cats = {"Principal", t("quorin-analysis"), t("quorin-astronomy"), "Sistema"};
  const auto left = m.dock_active(0), right = m.dock_active(1);
  for (std::size_t k = 0; k < cats.size(); ++k) {
    const auto i = static_cast<std::uint8_t>(k);
    // Category k stands for DockItem k + 1 and is checked when either dock shows it; e.g.
    // "Sistema" (k = 3) is compared with DockItem value 4.
    const auto item = static_cast<model::DockItem>(i + 1);
    v.push_back(entry(check(cats[k], left == item || right == item), MenuAction::with_byte(7, i)));
  }
  v.push_back(MenuEntry::divider());
  v.push_back(entry(check(t("quorin-data-tree"), m.nav_open), MenuAction::of(8)));
  v.push_back(entry(check(t("quorin-tools-panel"), m.tools_open), MenuAction::of(9)));
  v.push_back(MenuEntry::divider());
  // Print mode overrides the theme checks: while print_mode is on, only the print entry gets the
  // bullet, whatever theme_dark says.
  const bool dark = m.cfg.theme_dark, print = m.cfg.print_mode;
  v.push_back(entry(check("Tema oscuro", dark && !print), MenuAction::theme(0)));
  v.push_back(entry(check("Tema claro", !dark && !print), MenuAction::theme(1)));
  v.push_back(entry(check("Modo impresión (B/N)", print), MenuAction::theme(2)));
  return v;
}

}  // namespace

// A divider becomes a disabled separator with no label or shortcut; otherwise the label, shortcut
// and enabled flag carry over, and destructive becomes danger.
ContextMenuItem MenuEntry::to_item() const {
  ContextMenuItem it;
  if (separator) {
    it.separator = true;
    it.enabled = false;
    return it;
  }
  it.label = label;
  if (shortcut) it.shortcut = std::string(*shortcut);
  it.enabled = enabled;
  it.danger = destructive;
  return it;
}

// The same conversion for data-tree items, where the action value kNavSeparator marks a divider;
// these items never carry a shortcut.
ContextMenuItem NavCtxItem::to_item() const {
  ContextMenuItem it;
  if (action == kNavSeparator) {
    it.separator = true;
    it.enabled = false;
    return it;
  }
  it.label = label;
  it.enabled = enabled;
  it.danger = destructive;
  return it;
}

// Each case lists its entries in display order, and the numbers passed to MenuAction are the
// action codes. The Archivo list puts save at index 1, which chrome_key's Ctrl+S search finds by
// its tag.
std::vector<MenuEntry> menu_entries(const model::Model& m, MenuKind kind) {
  switch (kind) {
    case MenuKind::Archivo:
      return {entry(t("quorin-new-chart-example"), MenuAction::of(1)),
              entry(t("quorin-save-to-library"), MenuAction::of(2), "Ctrl+S"),
              entry("Duplicar carta actual", MenuAction::of(3)),
              entry(t("quorin-reload-from-disk"), MenuAction::of(4)),
              MenuEntry::divider(),
              entry("Imprimir hoja…", MenuAction::of(13), "Ctrl+P"),
              MenuEntry::divider(),
              delete_selection(m)};
    case MenuKind::Editar: {
      MenuEntry remove = entry(t("quorin-remove-from-body"), MenuAction::of(16));
      // Enabled only while a body is selected.
      remove.enabled = m.selected_body.has_value();
      return {std::move(remove),
              MenuEntry::divider(),
              entry(t("quorin-reload-chart"), MenuAction::of(4)),
              entry(t("quorin-save-to-library"), MenuAction::of(2), "Ctrl+S"),
              entry("Duplicar carta actual", MenuAction::of(3)),
              MenuEntry::divider(),
              delete_selection(m)};
    }
    case MenuKind::Vista: return vista(m);
    case MenuKind::Capas: {
      static constexpr std::array<std::string_view, 8> kLayers = {"Tránsitos",     "Progresiones", "Arco solar",
                                                                  "Uraniano",      "Lotes",        "Estrellas fijas",
                                                                  "Puntos medios", "Topocéntrico"};
      std::vector<MenuEntry> v;
      for (std::size_t k = 0; k < kLayers.size(); ++k) {
        const auto i = static_cast<std::uint8_t>(k);
        v.push_back(entry(check(kLayers[k], has_overlay(m, i)), MenuAction::with_byte(10, i)));
      }
      return v;
    }
    case MenuKind::Armonico: {
      std::vector<MenuEntry> v;
      // Only harmonics 1, 4, 5, 7 and 9 are offered, and the one equal to the model's harmonic is
      // checked.
      for (std::int32_t h : {1, 4, 5, 7, 9})
        v.push_back(entry(check("H" + std::to_string(h), m.harmonic == static_cast<std::uint32_t>(h)),
                          MenuAction::harmonic(h)));
      return v;
    }
    case MenuKind::Ayuda: return {entry(t("quorin-about"), MenuAction::of(14))};
  }
  // Reached only for a kind outside the listed cases, which gets an empty menu.
  return {};
}

// A clear-selection entry and a divider appear only while a body is selected; then come four
// display toggles sharing action 15 with bytes 0–3, and finally duplicate.
std::vector<MenuEntry> ctx_entries(const model::Model& m) {
  std::vector<MenuEntry> v;
  if (m.selected_body) {
    v.push_back(entry(t("quorin-clear-selection"), MenuAction::of(16)));
    v.push_back(MenuEntry::divider());
  }
  v.push_back(entry(check("Aspectos menores", m.cfg.minor_aspects), MenuAction::with_byte(15, 0)));
  v.push_back(entry(check(t("quorin-coord-labels"), m.cfg.coord_labels), MenuAction::with_byte(15, 1)));
  v.push_back(entry(check("Dial 3D", m.cfg.dial_3d), MenuAction::with_byte(15, 2)));
  v.push_back(entry(check("Cruz ascensional", m.cfg.asc_cross), MenuAction::with_byte(15, 3)));
  v.push_back(MenuEntry::divider());
  v.push_back(entry("Duplicar carta", MenuAction::of(3)));
  return v;
}

std::vector<NavCtxItem> nav_ctx_entries(const model::Model& m, std::string_view key) {
  const NavCtxItem sep{};
  // Every tree row starts enabled, and the third argument marks the delete rows destructive.
  const auto row = [](std::string label, std::uint8_t act, bool destructive = false) {
    return NavCtxItem{std::move(label), true, destructive, act};
  };
  const library::NavNode* node = nav::find_node(m, key);
  // A key that matches no node offers only the new-group item.
  if (!node) return {row(t("quorin-new-group-item"), 0)};
  switch (node->kind) {
    case library::NavKind::Group: {
      NavCtxItem paste = row(t("quorin-paste-here"), 5);
      // Paste is enabled only after something has been cut.
      paste.enabled = m.cut_key.has_value();
      return {row(t("quorin-new-subgroup"), 0),
              row(t("quorin-new-contact"), 1),
              sep,
              row("Renombrar", 3),
              row("Cortar", 4),
              std::move(paste),
              sep,
              row(t("quorin-delete-group"), 7, true)};
    }
    case library::NavKind::Contact:
      return {row(t("quorin-new-chart"), 2),           sep, row("Renombrar", 3), row("Cortar", 4), sep,
              row(t("quorin-delete-contact"), 7, true)};
    // Charts leave the switch and get the list below.
    case library::NavKind::Chart: break;
  }
  return {row("Duplicar carta", 6), sep, row("Renombrar", 3), sep, row(t("quorin-delete-chart"), 7, true)};
}

// x comes from the menu's index in the bar, and y is fixed at 30.
Anchor menu_anchor(MenuKind kind) { return {model::anchor_x(static_cast<std::size_t>(kind)), 30.0f}; }

// Finds the key's index among the visible rows; a key that is not visible falls back to row 0.
Anchor nav_ctx_anchor(const model::Model& m, std::string_view key) {
  const auto visible = nav::visible_nav_nodes(m);
  std::size_t r = 0;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    if (visible[i]->key == key) {
      r = i;
      break;
    }
  }
  // Row offset adjusted for the tree's scroll, e.g. row 0 unscrolled gives y = 75. y is clamped to
  // at least 30, and x to at least 40 (0.45 × nav_w: 200 → 90, 60 → 40).
  const float y = static_cast<float>(r) * nav::kRowHeight + (62.0f - m.nav_scroll) + 13.0f;
  return {std::max(0.45f * m.nav_w, 40.0f), std::max(y, 30.0f)};
}

// The node's label becomes the title, or the localized tree title when the key finds no node.
std::string nav_ctx_title(const model::Model& m, std::string_view key) {
  const library::NavNode* node = nav::find_node(m, key);
  return node ? node->label : t("quorin-tree");
}

float menu_progress(const model::Model& m) { return m.menu_anim.progress(); }

// Maps theme slots onto the popup roles; the backdrop is fully transparent and the panel's
// signature alpha is 0.
glimra_widget_context_menu::ContextMenuPalette menu_palette(const glimra_theme::Theme& theme) {
  const auto c = [&](std::size_t k) { return view::slot(theme, k); };
  glimra_widget_context_menu::ContextMenuPalette p;
  p.panel = c(1);
  p.item_hover = c(8);
  p.item_active = c(7);
  p.text = c(9);
  p.text_active = c(9);
  p.text_secondary = c(10);
  p.text_disabled = c(10);
  p.text_danger = c(12);
  p.title = c(10);
  p.glyph = c(10);
  p.accent = c(15);
  p.separator = c(13);
  p.backdrop = glimra_compositor::Color{0, 0, 0, 0};
  p.panel_style.bg = c(1);
  p.panel_style.signature = c(15);
  p.panel_style.radius = 10;
  p.panel_style.signature_alpha = 0;
  p.panel_style.shade = 0.03f;
  p.radius = 10;
  return p;
}

std::optional<AppView> overlay_view(const model::Model& m, const glimra_theme::Theme& theme) {
  using glimra_widget_context_menu::ContextMenuExtras;
  using glimra_widget_context_menu::ContextMenuSpec;
  // Bounded by the window, so the popups stay beside the pointer and inside the window.
  const float bw = m.window.first, bh = m.window.second;
  // Wraps a pick lambda in a shared const std::function so it can be handed to each spec as its
  // pick callback.
  const auto pick = [](auto make) { return std::make_shared<const std::function<Msg(std::size_t)>>(std::move(make)); };
  // A kind past Ayuda names no menu: nothing to show for it.
  if (m.open_menu && static_cast<std::size_t>(*m.open_menu) < std::size(kMenuTitles)) {
    const MenuKind kind = *m.open_menu;
    ContextMenuSpec<Msg> spec{Msg(msg::CloseMenu{}),
                              pick([kind](std::size_t i) { return Msg(msg::MenuPick{i, kind}); }),
                              menu_anchor(kind).x,
                              30.0f,
                              bw,
                              bh,
                              std::nullopt,
                              menu_palette(theme),
                              std::string(kMenuTitles[static_cast<std::size_t>(kind)]),
                              {}};
    // The maximum size_t means no entry is hovered, so active stays unset.
    if (m.menu_hover != std::numeric_limits<std::size_t>::max()) spec.active = m.menu_hover;
    for (const MenuEntry& e : menu_entries(m, kind)) spec.items.push_back(e.to_item());
    ContextMenuExtras<Msg> extras;
    // Only menu-bar menus get the open animation's progress; the other popups use default extras.
    extras.progress = menu_progress(m);
    return glimra_widget_context_menu::context_menu_view_ex(std::move(spec), std::move(extras));
  }
  // Wheel menu, placed at the position stored in ctx_menu.
  if (m.ctx_menu) {
    ContextMenuSpec<Msg> spec{Msg(msg::CloseContextMenu{}),
                              pick([](std::size_t i) { return Msg(msg::ContextPick{i}); }),
                              m.ctx_menu->first,
                              m.ctx_menu->second,
                              bw,
                              bh,
                              std::nullopt,
                              menu_palette(theme),
                              std::string("RUEDA"),
                              {}};
    for (const MenuEntry& e : ctx_entries(m)) spec.items.push_back(e.to_item());
    return glimra_widget_context_menu::context_menu_view_ex(std::move(spec), ContextMenuExtras<Msg>{});
  }
  if (m.nav_ctx_key) {
    const std::string& key = *m.nav_ctx_key;
    const Anchor a = nav_ctx_anchor(m, key);
    ContextMenuSpec<Msg> spec{Msg(msg::CloseContextMenu{}),
                              pick([](std::size_t i) { return Msg(msg::NavContextPick{i}); }),
                              a.x,
                              a.y,
                              bw,
                              bh,
                              std::nullopt,
                              menu_palette(theme),
                              nav_ctx_title(m, key),
                              {}};
    for (const NavCtxItem& e : nav_ctx_entries(m, key)) spec.items.push_back(e.to_item());
    return glimra_widget_context_menu::context_menu_view_ex(std::move(spec), ContextMenuExtras<Msg>{});
  }
  return std::nullopt;
}

// Only presses produce a message; every other key state returns nothing.
std::optional<Msg> chrome_key(const model::Model& m, const glimra_entrada::KeyEvent& key) {
  using glimra_entrada::SpecialKey;
  if (key.state != glimra_entrada::KeyState::Pressed) return std::nullopt;
  const SpecialKey* special = std::get_if<SpecialKey>(&key.key);
  const auto is = [&](SpecialKey k) { return special && *special == k; };
  if (m.renaming) {
    // A held Enter or Escape is the field's like any other repeat.
    if (is(SpecialKey::Enter) && !key.repeat) return Msg(msg::CommitRename{});
    if (is(SpecialKey::Escape) && !key.repeat) return Msg(msg::CancelRename{});
    // Every other key, repeats included, goes to the rename field, so none of the checks below run
    // while a rename is in progress.
    return Msg(msg::RenameKey{key});
  }
  // Outside renaming, auto-repeat is ignored.
  if (key.repeat) return std::nullopt;
  // With a menu open every key stops here; unlisted keys return nothing instead of reaching the
  // Ctrl+S check.
  if (m.open_menu) {
    const auto k = static_cast<std::uint8_t>(*m.open_menu);
    if (is(SpecialKey::Enter)) return Msg(msg::MenuActivate{});
    if (is(SpecialKey::Escape)) return Msg(msg::CloseMenu{});
    if (is(SpecialKey::ArrowUp)) return Msg(msg::MenuStep{-1});
    if (is(SpecialKey::ArrowDown)) return Msg(msg::MenuStep{1});
    // Left and Right cycle through the six menus and wrap: (k + 5) % 6 steps back, so Left from
    // kind 0 opens kind 5.
    if (is(SpecialKey::ArrowLeft)) return Msg(msg::ToggleMenu{static_cast<MenuKind>((k + 5) % 6)});
    if (is(SpecialKey::ArrowRight)) return Msg(msg::ToggleMenu{static_cast<MenuKind>((k + 1) % 6)});
    return std::nullopt;
  }
  // Escape closes the wheel menu only when one is open; in either case it stops here.
  if (is(SpecialKey::Escape)) return m.ctx_menu ? std::optional<Msg>(msg::CloseContextMenu{}) : std::nullopt;
  const std::string* text = std::get_if<std::string>(&key.key);
  // Ctrl+S becomes a pick of the Archivo entry whose action tag is 2, at its position in that
  // list, so the shortcut follows the same path as clicking the entry.
  if (key.modifiers.ctrl && text && (*text == "s" || *text == "S")) {
    const auto entries = menu_entries(m, MenuKind::Archivo);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].action.tag == 2) return Msg(msg::MenuPick{i, MenuKind::Archivo});
  }
  return std::nullopt;
}

}  // namespace menu
}  // namespace quorin_app_glimra::chrome
