/*
 * Builds chrome pieces from hand-made models and checks them in two ways: plain results (status
 * lines, visible node keys, row windows, drawer state) are compared directly, and views are laid
 * out in `chrome_probe::Laid` at a window size and searched by text, rectangle or click message.
 * Each test owns its `model::Model`, so nothing carries over between tests. Messages are checked
 * through `get_if` on their alternative or by `number()`, and clicks are found by walking up from
 * a text node to the nearest node that has a handler.
 */
#include <gtest/gtest.h>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/chrome/dock.hpp"
#include "quorin_app_glimra/chrome/estado.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"

namespace chrome_bars_test {

using namespace quorin_app_glimra;
using chrome_probe::Laid;
using library::NavKind;
using model::DockItem;
using model::Msg;
namespace msg = model::msg;
namespace rag = glimra_widget_rag_sidebar;

// Precedence runs error over status over the tab summary. The second `StatusLine` field is the
// theme slot whose colour the text takes: 10 for the normal lines and 12 for an error, which the
// colour check at the end confirms.
TEST(StatusBar, ErrorThenStatusThenSummary) {
  model::Model m;
  m.render.compute_ms = 12;
  m.render.layers.resize(3);
  m.render.aspect_summary.resize(27);
  m.render.overlays.resize(1);
  // With `tabs` empty, index 0 names no tab, so the label part of the summary shows "—".
  m.active_tab = 0;  // no tab: past the end
  EXPECT_EQ(chrome::estado::status_line(m),
            (chrome::estado::StatusLine{"—  ·  12 ms  ·  3 capas  ·  27 aspectos  ·  1 overlays", 10}));
  m.tabs.push_back({});
  m.tabs[0].chart.label = "Ana natal";
  // The summary uses the active tab's chart label, not `m.chart.label`.
  EXPECT_EQ(chrome::estado::status_line(m).text, "Ana natal  ·  12 ms  ·  3 capas  ·  27 aspectos  ·  1 overlays");
  m.status = "Carta recargada de disco";
  EXPECT_EQ(chrome::estado::status_line(m), (chrome::estado::StatusLine{"Carta recargada de disco", 10}));
  m.error = "sin disco";
  EXPECT_EQ(chrome::estado::status_line(m), (chrome::estado::StatusLine{"error: sin disco", 12}));
  Laid l(chrome::estado::status_bar(m, m.theme));
  // Node 0 is the bar's root, so its height is the height of the whole bar.
  EXPECT_EQ(l.rect(l.mounted.nodes[0]).height, 22.0f);
  ASSERT_TRUE(l.text("error: sin disco"));
  EXPECT_EQ(
      l.text("error: sin disco")->text->color,
      glimra_compositor::Color(m.theme.colors[12].r, m.theme.colors[12].g, m.theme.colors[12].b, m.theme.colors[12].a));
}

// Title k sits at x = 84·(k+1) with a width of 84. For example, "Vista" (k = 2) spans 252 to 336.
// The `ToggleMenu` it sends carries `MenuKind` k, so the kind order must match the title order,
// and only the open menu's title gets a background.
TEST(MenuBar, TitlesSitEvery84PixelsAndOpenTheirMenu) {
  model::Model m;
  m.chart.label = "Ejemplo";
  m.open_menu = model::MenuKind::Vista;
  Laid l(chrome::estado::menu_bar(m, m.theme));
  const char* titles[] = {"Archivo", "Editar", "Vista", "Capas", "Armónico", "Ayuda"};
  for (std::size_t k = 0; k < 6; ++k) {
    const auto* title = l.clickable_around(l.text(titles[k]));
    ASSERT_TRUE(title) << titles[k];
    EXPECT_EQ(l.rect(*title).x, 84.0f * static_cast<float>(k + 1));
    EXPECT_EQ(l.rect(*title).width, 84.0f);
    EXPECT_EQ(l.rect(*title).height, 30.0f);
    EXPECT_EQ(title->on_click.get<Msg>().get_if<msg::ToggleMenu>()->menu, static_cast<model::MenuKind>(k));
    EXPECT_EQ(title->background.has_value(), k == 2);
  }
  ASSERT_TRUE(l.text("quorin"));
  const auto label = l.rect(*l.text("Ejemplo"));
  // The chart label ends within a 12 px right margin of the 1200 px window, with 0.5 px of slack
  // for rounding.
  EXPECT_LE(label.x + label.width, 1200.0f - 12.0f + 0.5f);
  EXPECT_GT(label.x, 900.0f);
}

model::Model library_model() {
  model::Model m;
  m.nav_nodes = chrome_probe::sample_library();
  return m;
}

std::vector<std::string> visible_keys(const model::Model& m) {
  std::vector<std::string> out;
  for (const auto* n : chrome::nav::visible_nav_nodes(m)) out.push_back(n->key);
  return out;
}

// A node is shown only while every node on its parent chain is expanded. With three keys expanded,
// all seven sample nodes show, and the content height is 7 rows × 26 px + 8 = 190.
TEST(NavTree, VisibilityFollowsEveryAncestor) {
  model::Model m = library_model();
  EXPECT_EQ(visible_keys(m), (std::vector<std::string>{"g:root", "h:loose"}));
  m.nav_expanded = {"g:root", "g:fam", "c:ana"};
  EXPECT_EQ(visible_keys(m).size(), 7u);
  EXPECT_EQ(chrome::nav::nav_content_h(m), 7 * 26 + 8);
  m.nav_expanded.erase("g:root");  // hides the whole subtree, the expanded descendants too
  EXPECT_EQ(visible_keys(m), (std::vector<std::string>{"g:root", "h:loose"}));
  m.nav_expanded.insert("g:root");
  EXPECT_EQ(visible_keys(m).size(), 7u);

  // A parent key that names no node: visible while that key is expanded.
  m.nav_nodes.push_back(chrome_probe::node("h:orphan", "Huérfana", "g:missing", 1, NavKind::Chart));
  // The orphan is appended last, so it becomes the last visible key only once its missing parent
  // key is expanded.
  EXPECT_EQ(visible_keys(m).back(), "h:loose");
  m.nav_expanded.insert("g:missing");
  EXPECT_EQ(visible_keys(m).back(), "h:orphan");
  // Parent keys that loop never hang the walk.
  m.nav_nodes.push_back(chrome_probe::node("g:a", "A", "g:b", 1, NavKind::Group));
  m.nav_nodes.push_back(chrome_probe::node("g:b", "B", "g:a", 1, NavKind::Group));
  m.nav_expanded.insert({"g:a", "g:b"});
  // The two groups that point at each other never show, even with both expanded, and the call
  // still returns.
  EXPECT_EQ(visible_keys(m).back(), "h:orphan");

  model::Model empty;
  EXPECT_EQ(chrome::nav::nav_content_h(empty), 8.0f);
  empty.window = {1200, 150};
  // Here 860 leaves 752, which is 108 less. At 150 the result is 60, not 150 − 108 = 42, so a
  // short window does not follow the plain subtraction.
  EXPECT_EQ(chrome::nav::nav_viewport_h(empty), 60.0f);
  empty.window = {1200, 860};
  EXPECT_EQ(chrome::nav::nav_viewport_h(empty), 752.0f);
}

// The same library is laid out twice: first with nothing selected, renamed or cut, then with all
// three set, to show which toolbar clicks and trailing labels depend on that state.
TEST(NavTree, RowsToolbarAndTrailingElements) {
  model::Model m = library_model();
  m.nav_expanded = {"g:root", "g:fam", "c:ana"};
  {
    Laid l(chrome::nav::nav_tree(m, m.theme), 300, 860);
    ASSERT_TRUE(l.text("Datos"));
    EXPECT_EQ(l.click_on("Abrir").number(), 50);
    // The toolbar's clicks are identified by message number alone: 50, 52, 18 and 67 here, and 68
    // only once something is selected.
    EXPECT_EQ(l.click_on("Guardar").number(), 52);
    // Nothing selected, nothing cut: "carta" has no click, "grupo" and "contacto" do.
    EXPECT_EQ(l.click_on("grupo").number(), 18);
    EXPECT_EQ(l.click_on("contacto").number(), 67);
    const auto* carta = l.clickable_around(l.text("carta"));
    EXPECT_TRUE(carta == nullptr || carta->on_click.get<Msg>().number() != 68);
    // Only the root "Cartas" has the pill; the other "Cartas" gets the plain button.
    EXPECT_EQ(l.texts("Nueva"), 1u);
    EXPECT_EQ(l.click_on("Nueva").get_if<msg::NewChartAt>()->key, "g:root");
    // The two "radix" labels belong to "Ana natal" and "Suelta", since the "Ana 2026" node carries
    // `SolarReturn`.
    EXPECT_EQ(l.texts("radix"), 2u);  // a chart without a kind shows "radix" too
    EXPECT_EQ(l.texts("revol. solar"), 1u);
    // A click on a row's label selects it.
    EXPECT_EQ(l.click_on("Familia").get_if<msg::NavClick>()->key, "g:fam");
  }
  m.selected = "h:natal";
  m.renaming = "h:natal";
  // Renaming "h:natal" swaps its row for a field, and cutting "c:ana" gives a paste action
  // somewhere in the tree.
  m.cut_key = "c:ana";
  {
    Laid l(chrome::nav::nav_tree(m, m.theme), 300, 860);
    EXPECT_EQ(l.click_on("carta").number(), 68);
    EXPECT_FALSE(l.text("Ana natal"));  // the field replaces the label
    // The one "radix" left is the loose chart's.
    EXPECT_EQ(l.texts("radix"), 1u);    // and its trailing kind name
    EXPECT_EQ(l.texts("revol. solar"), 1u);
    const std::size_t paste = l.count(
        [](const auto& n) { return n.on_click && n.on_click.template get<Msg>().template is<msg::PasteNode>(); });
    EXPECT_EQ(paste, 1u);
  }
}

// Drawer mode begins below 920 px: 919 is a drawer, 920 is not. With `dock_focus` 2 at 900,
// neither side's drawer is open. With 1, only side 1's drawer is open.
TEST(Docks, DrawerModeAndTheOpenDrawer) {
  model::Model m;
  m.window = {919, 860};
  EXPECT_TRUE(chrome::dock::drawer_mode(m));
  m.window = {920, 860};
  EXPECT_FALSE(chrome::dock::drawer_mode(m));
  EXPECT_EQ(chrome::dock::open_drawer(m, 0), DockItem::Arbol);
  EXPECT_EQ(chrome::dock::open_drawer(m, 1), DockItem::Principal);
  m.window = {900, 860};
  m.dock_focus = 2;
  EXPECT_FALSE(chrome::dock::open_drawer(m, 0));
  EXPECT_FALSE(chrome::dock::open_drawer(m, 1));
  m.dock_focus = 1;
  EXPECT_FALSE(chrome::dock::open_drawer(m, 0));
  EXPECT_EQ(chrome::dock::open_drawer(m, 1), DockItem::Principal);
  // Side 0 is not the focused side, so its sidebar state is inactive with `last` 0.
  const auto s = chrome::dock::sidebar_state(m, 0);
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.last, 0u);
  // Once `delegate_sidebar` is set, drawer mode holds even in a 1600 px window.
  m.delegate_sidebar = true;
  m.window = {1600, 860};
  EXPECT_TRUE(chrome::dock::drawer_mode(m));
}

// The teeth come in item order (Biblioteca before Astronomía) rather than the stored order. An
// active item that is no longer on the side falls back to the stored list's first item,
// Astronomía, whose id is 3.
TEST(Docks, TeethInItemOrderWithTheFallbackActiveItem) {
  model::Model m;
  m.dock_left = {DockItem::Astronomia, DockItem::Arbol};
  m.dock_left_active = DockItem::Sistema;  // not on this side any more
  const auto teeth = chrome::dock::teeth(m, 0);
  ASSERT_EQ(teeth.size(), 2u);
  EXPECT_EQ(teeth[0].label, "Biblioteca");
  EXPECT_EQ(teeth[1].label, "Astronomía");
  EXPECT_EQ(teeth[1].id, 3u);
  const auto s = chrome::dock::sidebar_state(m, 0);
  EXPECT_EQ(s.active, 3u);  // the list's first item as stored
  EXPECT_EQ(s.last, 3u);

  // A tooth click becomes a `DockRailClick` that carries its side. Tooth 2 maps to `Analisis` and
  // tooth 9 to `Arbol`.
  const Msg click = chrome::dock::map_sidebar_msg(1, rag::RagSidebarMsg::Tooth(2));
  EXPECT_EQ(click.get_if<msg::DockRailClick>()->side, 1);
  EXPECT_EQ(click.get_if<msg::DockRailClick>()->item, DockItem::Analisis);
  EXPECT_EQ(chrome::dock::map_sidebar_msg(0, rag::RagSidebarMsg::Tooth(9)).get_if<msg::DockRailClick>()->item,
            DockItem::Arbol);
  // Any other rail message, such as `Resize`, is passed through unchanged inside `msg::Sidebar`,
  // which has number 90.
  const Msg resize = chrome::dock::map_sidebar_msg(0, rag::RagSidebarMsg::Resize(12));
  ASSERT_TRUE(resize.is<msg::Sidebar>());
  EXPECT_EQ(resize.number(), 90);
  EXPECT_EQ(resize.get_if<msg::Sidebar>()->msg, rag::RagSidebarMsg::Resize(12));
}

TEST(Docks, NoViewForAnEmptyOrHiddenDock) {
  model::Model m;
  const auto tools = [](model::ToolCat) { return chrome::dock::AppView{}; };
  // A default model has a left dock to draw. Clearing its item list, or closing the tools on the
  // right, gives no view.
  EXPECT_TRUE(chrome::dock::dock_sidebar(0, m, m.theme, tools));
  m.dock_left.clear();
  EXPECT_FALSE(chrome::dock::dock_sidebar(0, m, m.theme, tools));
  m.tools_open = false;
  EXPECT_FALSE(chrome::dock::dock_sidebar(1, m, m.theme, tools));
  // With the host drawing the rail, a closed drawer leaves nothing of ours.
  m.tools_open = true;
  m.delegate_sidebar = true;
  m.dock_focus = 2;
  EXPECT_FALSE(chrome::dock::dock_sidebar(1, m, m.theme, tools));
  m.dock_focus = 1;
  auto drawer = chrome::dock::dock_sidebar(1, m, m.theme, tools);
  ASSERT_TRUE(drawer);
  Laid l(std::move(*drawer));
  // The drawer's root is 360 px wide.
  EXPECT_EQ(l.rect(l.mounted.nodes[0]).width, 360.0f);
}

// When both sides have their layout card open, only one "Disposición" card is built, and it is the
// left one.
TEST(Docks, LayoutCardOfTheLeftFirst) {
  model::Model m;
  EXPECT_FALSE(chrome::dock::dock_multiselect_overlay(m, m.theme));
  m.sidebar_left.width = 300;
  m.sidebar_left.layout_open = true;
  m.sidebar_right.layout_open = true;
  Laid l(*chrome::dock::dock_multiselect_overlay(m, m.theme));
  EXPECT_EQ(l.texts("Disposición"), 1u);
  // The card: the absolute box at x = 300 + 40 − 238.
  const auto* card = l.find([&](const auto& n) { return l.rect(n).width == 238.0f; });
  ASSERT_TRUE(card);
  // The card's x is the left sidebar width plus 40 minus the card width: 300 + 40 − 238 = 102.
  EXPECT_EQ(l.rect(*card).x, 102.0f);
  EXPECT_EQ(l.rect(*card).y, 48.0f);
  // The backdrop closes the left card.
  const Msg close = l.mounted.nodes[1].on_click.get<Msg>();
  EXPECT_EQ(close.get_if<msg::Sidebar>()->side, 0);
  EXPECT_EQ(close.get_if<msg::Sidebar>()->msg, rag::RagSidebarMsg::ToggleLayout());
}

}  // namespace chrome_bars_test

namespace chrome_bars_test {

// `row_window(rows, scroll, viewport)` gives the span of rows to build, with rows 26 px high. The
// end never passes the row count: 10 rows give an end of 10, and the bottom of 1000 rows gives
// 1000. Scrolled by 2600 px, the first visible row is 100, and the span starts two rows earlier at
// 98.
TEST(NavTree, OnlyTheRowsInViewAreBuilt) {
  using chrome::nav::row_window;
  using chrome::nav::RowWindow;
  EXPECT_EQ(row_window(0, 0, 752), (RowWindow{0, 0}));
  EXPECT_EQ(row_window(10, 0, 752), (RowWindow{0, 10}));
  EXPECT_EQ(row_window(1000, 0, 752), (RowWindow{0, 30}));
  EXPECT_EQ(row_window(1000, 2600, 752), (RowWindow{98, 130}));
  EXPECT_EQ(row_window(1000, 26000 - 744, 752), (RowWindow{970, 1000}));

  // A long library scrolled down: the row at the top of the viewport is where the full list has it.
  model::Model m;
  for (int i = 0; i < 400; ++i)
    m.nav_nodes.push_back(chrome_probe::node("h:" + std::to_string(i), "Carta " + std::to_string(i), std::nullopt, 0,
                                             library::NavKind::Chart));
  // 200 rows × 26 px puts row 200 at the top of the viewport.
  m.nav_scroll = 26 * 200;
  Laid l(chrome::nav::nav_tree(m, m.theme), 300, 860);
  EXPECT_FALSE(l.text("Carta 10"));
  EXPECT_FALSE(l.text("Carta 399"));
  const auto* top = l.text("Carta 200");
  ASSERT_TRUE(top);
  // The tolerance of 13 is half a row.
  EXPECT_NEAR(l.rect(*top).y, 28 + 28 + 4, 13);  // under the header and the toolbar
}

}  // namespace chrome_bars_test
