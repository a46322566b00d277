/*
 * Tests the context menu's geometry, its keyboard stepping and the view it builds. The palette
 * gives every role a different colour, so each colour check names one role. The builders give a
 * 1200 by 860 window, a "dismiss" message, and picks and hovers whose messages spell out their
 * indices. The panel's first child holds the rows, and with a title the first row is the title.
 * The last test mounts the view, lays it out and hit-tests real points.
 */
#include "glimra_widget_context_menu/context_menu.hpp"

#include <gtest/gtest.h>

#include "glimra_compositor/hit.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"

namespace {

using namespace glimra_widget_context_menu;
using glimra_compositor::MsgBox;
using glimra_compositor::ViewNode;
using glimra_layout::Dimension;
using Msg = std::string;

// Sets only the label and the enabled flag; every other field keeps its default.
ContextMenuItem item(std::string label, bool enabled = true) {
  ContextMenuItem it;
  it.label = std::move(label);
  it.enabled = enabled;
  return it;
}
ContextMenuItem separator() {
  ContextMenuItem it;
  it.separator = true;
  return it;
}

// Each role gets its own colour, so a match on a colour proves which role was used.
ContextMenuPalette palette() {
  ContextMenuPalette p;
  p.text = {1, 0, 0, 1};
  p.text_disabled = {0.5f, 0.5f, 0.5f, 1};
  p.text_active = {0, 1, 0, 1};
  p.text_secondary = {0, 0, 1, 1};
  p.accent = {1, 1, 0, 1};
  p.glyph = {0, 1, 1, 1};
  p.item_active = {0.2f, 0.2f, 0.2f, 1};
  p.item_hover = {0.3f, 0.3f, 0.3f, 1};
  p.radius = 8;
  return p;
}

// The window is 1200 by 860 and picking row i gives "pick i".
ContextMenuSpec<Msg> spec(std::vector<ContextMenuItem> items, std::optional<std::string> title = {}) {
  ContextMenuSpec<Msg> s{"dismiss",
                         std::make_shared<const std::function<Msg(std::size_t)>>(
                             [](std::size_t i) { return "pick " + std::to_string(i); }),
                         0,
                         0,
                         1200,
                         860,
                         {},
                         palette(),
                         std::move(title),
                         std::move(items)};
  return s;
}

// Opens the submenu of row open. A sub pick of row i under parent p gives "sub p.i", and a hover
// gives "hover i" or "hover sub i".
ContextMenuExtras<Msg> with_submenu(std::size_t open) {
  ContextMenuExtras<Msg> e;
  e.open_submenu = open;
  e.on_pick_sub = std::make_shared<const std::function<Msg(std::size_t, std::size_t)>>(
      [](std::size_t p, std::size_t i) { return "sub " + std::to_string(p) + "." + std::to_string(i); });
  e.on_hover = std::make_shared<const std::function<Msg(bool, std::size_t)>>(
      [](bool sub, std::size_t i) { return std::string(sub ? "hover sub " : "hover ") + std::to_string(i); });
  return e;
}

std::string msg(const MsgBox& b) { return b ? b.get<Msg>() : "<none>"; }
std::string click(const ViewNode& n) {
  // Rows give their pick through the point form, so that form is tried first, at (0, 0).
  if (n.rare && n.rare->on_click_at) return msg((*n.rare->on_click_at)(0, 0));
  return msg(n.on_click);
}

// Row heights 32, 11, 32 and 32, which total 107.
std::vector<ContextMenuItem> four() { return {item("Open"), separator(), item("Copy"), item("Paste")}; }

TEST(ContextMenuGeometry, HeightsAndPlacement) {
  using detail::menu_geometry;
  // 107 + 40 for the title = 147, and without a title 107 + 14 = 121.
  EXPECT_EQ(menu_geometry(four(), true, 10, 10, 1200, 860, {}, 1).main.height, 147);
  EXPECT_EQ(menu_geometry(four(), false, 10, 10, 1200, 860, {}, 1).main.height, 121);
  // The x limit is 1200 - 256 = 944, and a negative x is raised to 4.
  EXPECT_EQ(menu_geometry(four(), true, 1100, 10, 1200, 860, {}, 1).main.x, 944);
  EXPECT_EQ(menu_geometry(four(), true, -20, 10, 1200, 860, {}, 1).main.x, 4);
  // The y limit is 860 - 147 - 4 = 709.
  EXPECT_EQ(menu_geometry(four(), true, 10, 800, 1200, 860, {}, 1).main.y, 709);

  const std::vector<ContextMenuItem> long_menu(40, item("x"));
  const auto tall = menu_geometry(long_menu, false, 10, 300, 1200, 860, {}, 1);
  // 40 × 32 + 14 = 1294 is capped at 860 - 8 = 852, which leaves only y = 4.
  EXPECT_EQ(tall.main.height, 852);
  EXPECT_EQ(tall.main.y, 4);

  // Progress 0 slides by 8 and 0.5 by 4, while 1.7 is clamped to 1 and gives no slide.
  for (auto [progress, slide, p] : {std::tuple{0.0f, 8.0f, 0.0f}, {0.5f, 4.0f, 0.5f}, {1.7f, 0.0f, 1.0f}}) {
    const auto g = menu_geometry(four(), false, 10, 100, 1200, 860, {}, progress);
    EXPECT_EQ(g.main.y, 100 + slide);
    EXPECT_EQ(g.progress, p);
  }
}

TEST(ContextMenuGeometry, SubmenuLinesUpWithItsParentAndOpensLeftWithoutRoom) {
  std::vector<ContextMenuItem> items{item("a"), item("b"), item("c")};
  items[2].submenu = {item("c1"), item("c2")};
  const auto g = detail::menu_geometry(items, false, 900, 100, 1200, 860, 2, 1);
  ASSERT_TRUE(g.sub);
  // 7 below the top of the untitled panel, plus the two 32-high rows above c, gives 71.
  EXPECT_EQ(g.sub->y - g.main.y, 71);
  // 900 + 502 passes 1200, so the submenu opens left at 900 - 246 = 654. From 100 it opens right
  // at 346.
  EXPECT_EQ(g.sub->x, 654);
  // Two rows of 32 plus 14.
  EXPECT_EQ(g.sub->height, 78);
  EXPECT_EQ(detail::menu_geometry(items, false, 100, 100, 1200, 860, 2, 1).sub->x, 346);

  // The view draws it only with on_pick_sub and a parent that has a submenu.
  EXPECT_EQ(context_menu_view_ex(spec(items), with_submenu(2)).node().children.size(), 2u);
  // Row 1 has no submenu and 9 is past the end, so only the main panel remains.
  EXPECT_EQ(context_menu_view_ex(spec(items), with_submenu(1)).node().children.size(), 1u);
  EXPECT_EQ(context_menu_view_ex(spec(items), with_submenu(9)).node().children.size(), 1u);
  ContextMenuExtras<Msg> no_pick = with_submenu(2);
  no_pick.on_pick_sub = nullptr;
  EXPECT_EQ(context_menu_view_ex(spec(items), std::move(no_pick)).node().children.size(), 1u);
}

TEST(ContextMenu, StepActive) {
  std::vector<ContextMenuItem> items{item("a"), separator(), item("c", false), item("d")};
  // From row 0 the separator and the disabled c are skipped. From the last row the step wraps to
  // 0.
  EXPECT_EQ(step_active(items, 0, 1), 3u);
  EXPECT_EQ(step_active(items, 3, 1), 0u);
  // With nothing active, -1 starts from the end and 1 from the start.
  EXPECT_EQ(step_active(items, std::nullopt, -1), 3u);
  EXPECT_EQ(step_active(items, std::nullopt, 1), 0u);
  // No usable row, or no rows at all, gives nothing.
  EXPECT_EQ(step_active({item("a", false), separator()}, 0, 1), std::nullopt);
  EXPECT_EQ(step_active({}, std::nullopt, 1), std::nullopt);
}

// The rows sit in the panel's first child.
const ViewNode& rows_of(const ViewNode& panel) { return panel.children.at(0); }

TEST(ContextMenu, ItemsShowTheirStateAndGiveTheirMessages) {
  std::vector<ContextMenuItem> items{item("Open"), item("Gone", false), item("More"), item("Tick")};
  items[0].shortcut = "Ctrl+O";
  items[0].glyph = "x";
  items[1].glyph = "★";
  items[1].shortcut = "Ctrl+G";
  items[2].submenu = {item("x")};
  items[2].shortcut = "Ctrl+M";
  items[3].checked = false;
  items[3].glyph = "★";
  ContextMenuSpec<Msg> s = spec(std::move(items), "straße");
  s.active = 0;
  const View<Msg> v = context_menu_view_ex(std::move(s), with_submenu(2));
  const ViewNode& rows = rows_of(v.node().children.at(0));
  // The title row plus four items.
  ASSERT_EQ(rows.children.size(), 5u);
  // The title is uppercased by Unicode rules, so ß becomes SS.
  EXPECT_EQ(rows.children[0].children.at(0).text->text, "STRASSE");

  const ViewNode& open = rows.children[1];
  // The active row gets the item_active fill, an accent first child, the active label colour and
  // an accent mark.
  EXPECT_EQ(open.background, palette().item_active);
  EXPECT_EQ(open.children[0].background, palette().accent);
  EXPECT_EQ(open.children[2].text->color, palette().text_active);
  EXPECT_EQ(open.children[3].text->text, "Ctrl+O");
  EXPECT_EQ(open.children[1].children.at(0).text->text, "x");
  EXPECT_EQ(open.children[1].children.at(0).text->color, palette().accent);
  EXPECT_EQ(click(open), "pick 0");
  EXPECT_EQ(msg(open.rare->on_pointer_enter), "hover 0");

  const ViewNode& gone = rows.children[2];
  // A disabled row has no fill, hover, click or hover message, and its semantics mark it disabled.
  EXPECT_FALSE(gone.background || gone.hover_fill || gone.on_click);
  EXPECT_FALSE(gone.rare && (gone.rare->on_click_at || gone.rare->on_pointer_enter));
  EXPECT_EQ(gone.semantics->disabled, true);
  for (const ViewNode* t : {&gone.children[2], &gone.children[3]}) EXPECT_EQ(t->text->color, palette().text_disabled);

  const ViewNode& more = rows.children[3];
  // A row with a submenu shows › in place of its shortcut, and hovering it asks for the submenu.
  EXPECT_EQ(more.children[3].text->text, "›");
  EXPECT_EQ(msg(more.rare->on_pointer_enter), "hover sub 2");
  EXPECT_TRUE(rows.children[4].children[1].children.empty());  // checked false: no mark
  // A mark the icon set knows is drawn as a 15-pixel icon, one it does not as text.
  const ViewNode& star_box = gone.children[1].children.at(0);
  EXPECT_EQ(star_box.style.size.width, Dimension::length(15));
  EXPECT_TRUE(star_box.children.at(0).paint);

  // The submenu's items give on_pick_sub alone and carry no hover message.
  const ViewNode& sub = rows_of(v.node().children.at(1)).children.at(0);
  // Parent 2, sub row 0.
  EXPECT_EQ(click(sub), "sub 2.0");
  EXPECT_FALSE(sub.rare->on_pointer_enter);
}

TEST(ContextMenu, ClicksOutsideUsableItemsReachTheBackdrop) {
  std::vector<ContextMenuItem> items{item("a"), separator(), item("off", false)};
  ContextMenuSpec<Msg> s = spec(std::move(items), "Title");
  s.x = 100;
  s.y = 100;
  glimra_compositor::LayoutTree tree;
  // Mounts with no extras, then lays out in the full 1200 by 860 window.
  auto m = glimra_compositor::mount(tree, context_menu_view_ex(std::move(s), {}).into_node());
  auto layout = *tree.compute_with_measure_reciclando(m.root, 1200, 860, glimra_compositor::medidor_de(m, nullptr));
  const auto hit = [&](float x, float y) -> std::string {
    const auto i = glimra_compositor::hit::hit_test_pred(m.nodes, layout, x, y, glimra_compositor::hit::Pred::Click);
    // Reads only the plain on_click, which the backdrop carries. The usable row answers through
    // on_click_at instead, and that is checked below.
    return i ? msg(m.nodes[*i].on_click) : "<none>";
  };
  // Panel edge, title (y 101..133), separator row (165..176), disabled item (176..208), far away.
  for (float y : {100.5f, 115.0f, 170.0f, 190.0f, 600.0f}) EXPECT_EQ(hit(150, y), "dismiss") << y;
  // y 150 falls in row a, the one usable item, just below the title's 101..133.
  const auto i = glimra_compositor::hit::hit_test_pred(m.nodes, layout, 150, 150, glimra_compositor::hit::Pred::Click);
  ASSERT_TRUE(i);
  EXPECT_EQ(msg((*m.nodes[*i].rare->on_click_at)(0, 0)), "pick 0");
}

}  // namespace
