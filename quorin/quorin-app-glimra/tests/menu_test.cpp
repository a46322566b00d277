/*
 * Tests how the chrome builds menus and popups from a model::Model. menu_entries, ctx_entries and
 * nav_ctx_entries build each menu's rows from model state. Check marks are label prefixes, and
 * rows that need a selection are disabled. overlay_view lays out the one open popup, chosen by a
 * fixed precedence, placed by the anchor helpers and bounded by m.window. chrome_key turns key
 * events into messages according to what is open or being renamed.
 */
#include "quorin_app_glimra/chrome/menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"

namespace menu_test {

using namespace quorin_app_glimra;
using namespace quorin_app_glimra::chrome::menu;
using chrome_probe::Laid;
using model::MenuKind;
using model::Msg;
namespace msg = model::msg;

// Counts the rows in the half-open range [from, to) whose label has the check prefix; callers must
// keep from ≤ to ≤ v.size(), since the iterators are not checked.
std::size_t checked(const std::vector<MenuEntry>& v, std::size_t from, std::size_t to) {
  return static_cast<std::size_t>(std::count_if(v.begin() + static_cast<std::ptrdiff_t>(from),
                                                v.begin() + static_cast<std::ptrdiff_t>(to),
                                                [](const MenuEntry& e) { return e.label.starts_with("•  "); }));
}

TEST(Menus, CheckMarksLiveInTheLabels) {
  // A checked label gets a bullet and two spaces, an unchecked one five spaces; the tests match on
  // these prefixes.
  EXPECT_EQ(chrome::check("H5", true), "•  H5");
  EXPECT_EQ(chrome::check("H5", false), "     H5");

  model::Model m;
  m.cfg.theme_dark = true;
  m.cfg.print_mode = true;
  // With both theme_dark and print_mode set, only the print-mode row (19, action theme(2)) is
  // checked among the theme rows 17 to 19.
  auto vista = menu_entries(m, MenuKind::Vista);
  ASSERT_EQ(vista.size(), 20u);
  EXPECT_EQ(checked(vista, 17, 20), 1u);
  EXPECT_EQ(vista[19].label, "•  Modo impresión (B/N)");
  EXPECT_EQ(vista[19].action, MenuAction::theme(2));
  // Rows 0 to 7 are the view kinds and row 8 a separator; a fresh model checks Estándar.
  EXPECT_EQ(checked(vista, 0, 8), 1u);  // exactly one view kind
  EXPECT_EQ(vista[0].label, "•  Estándar");
  EXPECT_TRUE(vista[8].separator);

  // Tool categories: one per dock can be checked, none with both docks empty.
  m.dock_left = {model::DockItem::Analisis};
  m.dock_right = {model::DockItem::Principal, model::DockItem::Sistema};
  m.dock_right_active = model::DockItem::Sistema;
  vista = menu_entries(m, MenuKind::Vista);
  // Rows 9 to 12 are the tool categories, one checked per dock. The left dock holds only Analisis,
  // so row 10 is checked. dock_right_active picks Sistema, row 12, over Principal.
  EXPECT_EQ(checked(vista, 9, 13), 2u);
  EXPECT_EQ(vista[10].label, "•  Análisis");
  EXPECT_EQ(vista[12].label, "•  Sistema");
  m.dock_left.clear();
  m.dock_right.clear();
  // Empty docks have no active item, so no category row is checked.
  EXPECT_EQ(checked(menu_entries(m, MenuKind::Vista), 9, 13), 0u);

  m.harmonic = 5;
  const auto harm = menu_entries(m, MenuKind::Armonico);
  ASSERT_EQ(harm.size(), 5u);
  // Harmonic 5 is row 2, and row 3 picks 7 through MenuAction::harmonic(7).
  EXPECT_EQ(harm[2].label, "•  H5");
  EXPECT_EQ(harm[3].label, "     H7");
  EXPECT_EQ(harm[3].action, MenuAction::harmonic(7));
  m.overlays = {model::OverlayKind::Lots};
  const auto capas = menu_entries(m, MenuKind::Capas);
  ASSERT_EQ(capas.size(), 8u);
  EXPECT_EQ(checked(capas, 0, 8), 1u);
  EXPECT_EQ(capas[4].label, "•  Lotes");
  // With only Lots enabled, the single check among the eight overlay rows is row 4, whose action
  // is with_byte(10, 4).
  EXPECT_EQ(capas[4].action, MenuAction::with_byte(10, 4));
}

TEST(Menus, RowsNeedingASelectionAreDisabledWithoutOne) {
  model::Model m;
  const auto archivo = menu_entries(m, MenuKind::Archivo);
  const auto editar = menu_entries(m, MenuKind::Editar);
  ASSERT_EQ(archivo.size(), 8u);  // index 8 is past the end
  ASSERT_EQ(editar.size(), 7u);
  // The last row of both Archivo and Editar deletes the selection. It is destructive, carries tag
  // 5 and is disabled while nothing is selected.
  for (const MenuEntry& e : {archivo[7], editar[6]}) {
    EXPECT_EQ(e.label, "Eliminar selección");
    EXPECT_TRUE(e.destructive);
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.action.tag, 5);
  }
  EXPECT_FALSE(editar[0].enabled);
  EXPECT_EQ(archivo[1].shortcut, "Ctrl+S");
  EXPECT_EQ(archivo[5].shortcut, "Ctrl+P");
  EXPECT_EQ(menu_entries(m, MenuKind::Ayuda).at(0).label, "Acerca de quorin");

  // With no selection, the wheel's context menu has six rows, led by check-marked toggles.
  auto ctx = ctx_entries(m);
  ASSERT_EQ(ctx.size(), 6u);
  EXPECT_EQ(ctx[0].label, "     Aspectos menores");
  EXPECT_EQ(ctx[1].label, "•  Etiquetas de coordenadas");
  EXPECT_EQ(ctx[5].label, "Duplicar carta");

  m.selected = "g:x";
  m.selected_body = "sun";
  // Once a selection is set these rows enable, and the context menu grows to eight, with "Quitar
  // selección" and a separator in front.
  EXPECT_TRUE(menu_entries(m, MenuKind::Archivo)[7].enabled);
  EXPECT_TRUE(menu_entries(m, MenuKind::Editar)[0].enabled);
  ctx = ctx_entries(m);
  ASSERT_EQ(ctx.size(), 8u);
  EXPECT_EQ(ctx[0].label, "Quitar selección");
  EXPECT_TRUE(ctx[1].separator);
}

TEST(Menus, ItemsForTheContextMenuWidget) {
  // A divider becomes a disabled widget separator with an empty label; a default NavCtxItem
  // converts the same way.
  const auto sep = MenuEntry::divider().to_item();
  EXPECT_TRUE(sep.separator);
  EXPECT_EQ(sep.label, "");
  EXPECT_FALSE(sep.enabled);
  model::Model m;
  const auto save = menu_entries(m, MenuKind::Archivo)[1].to_item();
  EXPECT_EQ(save.label, "Guardar carta en biblioteca");
  EXPECT_EQ(save.shortcut, "Ctrl+S");
  EXPECT_FALSE(save.checked.has_value());
  EXPECT_TRUE(save.submenu.empty());
  const auto del = menu_entries(m, MenuKind::Archivo)[7].to_item();
  EXPECT_TRUE(del.danger);
  EXPECT_FALSE(del.enabled);
  const auto nav_sep = NavCtxItem{}.to_item();
  EXPECT_TRUE(nav_sep.separator);
  EXPECT_FALSE(nav_sep.enabled);
}

TEST(Menus, TreeContextMenuByNodeKind) {
  model::Model m;
  m.nav_nodes = chrome_probe::sample_library();
  // Maps each row to its label, or to "-" when its action is kNavSeparator, so a whole menu
  // compares as one vector.
  const auto labels = [](const std::vector<NavCtxItem>& v) {
    std::vector<std::string> out;
    for (const auto& i : v) out.push_back(i.action == kNavSeparator ? "-" : i.label);
    return out;
  };
  // A key that matches no node gets only "Nuevo grupo", action 0.
  EXPECT_EQ(labels(nav_ctx_entries(m, "g:gone")), (std::vector<std::string>{"Nuevo grupo"}));
  EXPECT_EQ(nav_ctx_entries(m, "g:gone")[0].action, 0);
  // A group's "Pegar aquí" (row 5) stays disabled while cut_key is empty.
  auto group = nav_ctx_entries(m, "g:fam");
  EXPECT_EQ(labels(group), (std::vector<std::string>{"Nuevo subgrupo", "Nuevo contacto", "-", "Renombrar", "Cortar",
                                                     "Pegar aquí", "-", "Eliminar grupo"}));
  EXPECT_FALSE(group[5].enabled);
  EXPECT_TRUE(group[7].destructive);
  m.cut_key = "h:natal";  // any kind of cut node enables the paste
  EXPECT_TRUE(nav_ctx_entries(m, "g:fam")[5].enabled);
  // A contact has no paste row; a chart offers only duplicate (action 6), rename and delete
  // (action 7).
  EXPECT_EQ(labels(nav_ctx_entries(m, "c:ana")),
            (std::vector<std::string>{"Nueva carta", "-", "Renombrar", "Cortar", "-", "Eliminar contacto"}));
  const auto chart = nav_ctx_entries(m, "h:sr");
  EXPECT_EQ(labels(chart), (std::vector<std::string>{"Duplicar carta", "-", "Renombrar", "-", "Eliminar carta"}));
  EXPECT_EQ(chart[0].action, 6);
  EXPECT_EQ(chart[4].action, 7);
}

TEST(Popups, AnchorsTitlesAndProgress) {
  // Menu-bar popups open at y 30 and x = 84 × (k + 1), so kind 0 sits at 84 and kind 5 at 504.
  for (std::uint8_t k = 0; k < 6; ++k)
    EXPECT_EQ(menu_anchor(static_cast<MenuKind>(k)), (Anchor{k == 5 ? 504.0f : 84.0f * (k + 1), 30.0f})) << int(k);

  model::Model m;
  m.nav_nodes = chrome_probe::sample_library();
  m.nav_expanded = {"g:root"};
  m.nav_w = 300;
  // Visible: Cartas, Familia, Cartas (sub), Suelta; "c:ana" sits in the collapsed "Familia".
  EXPECT_EQ(nav_ctx_anchor(m, "g:sub"), (Anchor{135, 2 * 26 + 62 + 13}));
  // "c:ana" is hidden in a collapsed group, and its y, 75, equals row 0's (62 + 13).
  EXPECT_EQ(nav_ctx_anchor(m, "c:ana"), (Anchor{135, 75}));
  m.nav_w = 60;
  m.nav_scroll = 200;
  // A 60-wide tree scrolled by 200 puts this anchor at (40, 30).
  EXPECT_EQ(nav_ctx_anchor(m, "h:loose"), (Anchor{40, 30}));
  // The title is "ÁRBOL" for an unknown key and the node's name otherwise; the popup shows it
  // upper-cased.
  EXPECT_EQ(nav_ctx_title(m, "g:nope"), "ÁRBOL");
  EXPECT_EQ(nav_ctx_title(m, "c:ana"), "Ana");

  // A zero-length tween is fully open whatever its easing says.
  m.menu_anim.duration = {};
  m.menu_anim.easing = [](float) { return 0.0f; };
  // A zero-length tween returns 1 even though this easing maps every input to 0.
  EXPECT_EQ(menu_progress(m), 1.0f);
}

TEST(Popups, OneLayerAtATimeWithItsTitle) {
  model::Model m;
  m.nav_nodes = chrome_probe::sample_library();
  EXPECT_FALSE(overlay_view(m, m.theme).has_value());
  // A MenuKind past the last menu opens nothing and has no entries.
  m.open_menu = static_cast<MenuKind>(6);  // names no menu
  EXPECT_FALSE(overlay_view(m, m.theme).has_value());
  EXPECT_TRUE(menu_entries(m, *m.open_menu).empty());
  m.open_menu.reset();

  m.nav_ctx_key = "c:ana";
  {
    Laid l(*overlay_view(m, m.theme));
    EXPECT_TRUE(l.text("ANA"));
    // Clicking a tree-menu row yields NavContextPick with that row's index.
    const Msg pick = l.click_on("Nueva carta");
    ASSERT_TRUE(pick.is<msg::NavContextPick>());
    EXPECT_EQ(pick.get_if<msg::NavContextPick>()->index, 0u);
  }
  // The wheel's context menu hides the tree's, even though nav_ctx_key stays set.
  m.ctx_menu = std::pair{500.0f, 400.0f};
  {
    Laid l(*overlay_view(m, m.theme));
    EXPECT_TRUE(l.text("RUEDA"));
    EXPECT_FALSE(l.text("ANA"));
  }
  // An open menu-bar menu wins over both context menus.
  m.open_menu = MenuKind::Armonico;
  {
    Laid l(*overlay_view(m, m.theme));
    EXPECT_TRUE(l.text("ARMÓNICO"));
    const auto* h7 = l.text("     H7");
    ASSERT_TRUE(h7);
    const Msg pick = l.click_on("     H7");
    ASSERT_TRUE(pick.is<msg::MenuPick>());
    EXPECT_EQ(pick.get_if<msg::MenuPick>()->index, 3u);
    EXPECT_EQ(pick.get_if<msg::MenuPick>()->menu, MenuKind::Armonico);
    // Armonico's anchor x is 420, so its rows lie within 60 of it.
    EXPECT_NEAR(l.rect(*h7).x, 420, 60);
  }
}

TEST(Popups, BoundedByTheWindow) {
  model::Model m;
  m.window = {1600, 1000};
  m.ctx_menu = std::pair{1500.0f, 300.0f};
  // With a pointer at x 1500 in a 1600-wide m.window, the popup stays beside the pointer and
  // inside the right edge.
  Laid wide(*overlay_view(m, m.theme), 1600, 1000);
  const auto row = wide.rect(*wide.text("Duplicar carta"));
  EXPECT_GT(row.x, 1200.0f);  // beside the pointer, not pulled into 1200 × 860
  EXPECT_LE(row.x + row.width, 1600.0f);

  m.window = {600, 400};
  m.ctx_menu = std::pair{550.0f, 380.0f};
  // Near the corner of a 600 × 400 window, every row is still laid out inside it.
  Laid small(*overlay_view(m, m.theme), 600, 400);
  const auto r = small.rect(*small.text("Duplicar carta"));
  EXPECT_LT(r.x + r.width, 600.0f);
  EXPECT_LT(r.y + r.height, 400.0f);
}

// Builds a key event with only the key, Ctrl and repeat set; other fields keep their defaults.
glimra_entrada::KeyEvent key(glimra_entrada::LogicalKey k, bool ctrl = false, bool repeat = false) {
  glimra_entrada::KeyEvent e;
  e.key = std::move(k);
  e.modifiers.ctrl = ctrl;
  e.repeat = repeat;
  return e;
}

TEST(ChromeKeys, MenuRenameAndShortcutTable) {
  using glimra_entrada::SpecialKey;
  model::Model m;
  // Returns chrome_key's message number, or -1 when it yields none.
  const auto number = [&](const glimra_entrada::KeyEvent& k) -> int {
    auto msg = chrome_key(m, k);
    return msg ? msg->number() : -1;
  };
  // Nothing open.
  EXPECT_EQ(number(key(SpecialKey::Escape)), -1);
  m.nav_ctx_key = "c:ana";
  // With only the tree menu open, Escape yields nothing; with the wheel menu open it yields 45.
  EXPECT_EQ(number(key(SpecialKey::Escape)), -1);  // the tree menu stays open
  m.ctx_menu = std::pair{1.0f, 1.0f};
  EXPECT_EQ(number(key(SpecialKey::Escape)), 45);
  // Ctrl+S picks Archivo row 1 for either case of the letter; a held repeat, or S without Ctrl,
  // yields nothing.
  for (const char* s : {"s", "S"}) {
    auto pick = chrome_key(m, key(std::string(s), true));
    ASSERT_TRUE(pick && pick->is<msg::MenuPick>()) << s;
    EXPECT_EQ(pick->get_if<msg::MenuPick>()->index, 1u);
    EXPECT_EQ(pick->get_if<msg::MenuPick>()->menu, MenuKind::Archivo);
  }
  EXPECT_EQ(number(key(std::string("s"), true, true)), -1);
  EXPECT_EQ(number(key(std::string("s"))), -1);

  // A menu open.
  m.open_menu = MenuKind::Archivo;
  // Left and Right change menus and wrap, so left of Archivo is Ayuda and right of Ayuda is
  // Archivo.
  EXPECT_EQ(chrome_key(m, key(SpecialKey::ArrowLeft))->get_if<msg::ToggleMenu>()->menu, MenuKind::Ayuda);
  EXPECT_EQ(chrome_key(m, key(SpecialKey::ArrowRight))->get_if<msg::ToggleMenu>()->menu, MenuKind::Editar);
  // Up and Down send MenuStep −1 and 1; Enter and Escape give 40 and 42, and a held Enter gives
  // nothing.
  EXPECT_EQ(chrome_key(m, key(SpecialKey::ArrowUp))->get_if<msg::MenuStep>()->step, -1);
  EXPECT_EQ(chrome_key(m, key(SpecialKey::ArrowDown))->get_if<msg::MenuStep>()->step, 1);
  EXPECT_EQ(number(key(SpecialKey::Enter)), 40);
  EXPECT_EQ(number(key(SpecialKey::Escape)), 42);
  EXPECT_EQ(number(key(SpecialKey::Enter, false, true)), -1);
  m.open_menu = MenuKind::Ayuda;
  EXPECT_EQ(chrome_key(m, key(SpecialKey::ArrowRight))->get_if<msg::ToggleMenu>()->menu, MenuKind::Archivo);

  // Renaming takes every key first; held keys, a held Enter too, reach the field.
  m.renaming = "c:ana";
  // A rename takes keys even while a menu is open. Enter gives 25 and Escape 26, and every other
  // key, repeats included, gives 23.
  EXPECT_EQ(number(key(SpecialKey::Enter)), 25);
  EXPECT_EQ(number(key(SpecialKey::Escape)), 26);
  EXPECT_EQ(number(key(SpecialKey::Enter, false, true)), 23);
  EXPECT_EQ(number(key(std::string("a"))), 23);
  EXPECT_EQ(number(key(SpecialKey::Backspace, false, true)), 23);
}

}  // namespace menu_test
