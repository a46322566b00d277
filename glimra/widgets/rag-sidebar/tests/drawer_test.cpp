/*
 * Checks, through the rag_test helpers, the drawer built from panel_spec and drawer_inner, the
 * layout card, the gum pill and the three painters. Views are inspected by accessible label or by
 * child position. Painters are run through PaintProbe, which records each fill's brush and path.
 * Expected painter numbers are traced from the formulas in painters.cpp.
 */
#include <gtest/gtest.h>

#include "support.hpp"

namespace {

using namespace glimra_widget_rag_sidebar;
using glimra_compositor::PaintProbe;
using rag_test::by_label;
using rag_test::first_text;
using rag_test::identity_map;
using rag_test::M;
using rag_test::msg;
using rag_test::Msg;
using rag_test::palette;
using rag_test::rag;
using rag_test::ViewNode;

// A drawer with empty content, no accessory, halo phase 0, no attention and the identity map, so
// clicks come back as plain RagSidebarMsg values.
struct Drawer {
  RagSidebarState state;
  std::vector<RagTooth<Msg>> teeth;
  View<Msg> build(const RagPalette& p) {
    std::uint32_t counter = 0;
    return drawer_inner<Msg>(
        unified::panel_spec<Msg>(state, teeth, View<Msg>{}, std::nullopt, 0, false, identity_map()), counter, p);
  }
};

// Ids do not match positions, so the title lookups below must go by id: id 0 sits at index 1.
// Tooth id 1 has a bare panel.
std::vector<RagTooth<Msg>> teeth() {
  std::vector<RagTooth<Msg>> t(3);
  t[0].id = 4, t[0].label = "Sistema";
  t[1].id = 0, t[1].label = "Biblioteca";
  t[2].id = 1, t[2].label = "Principal", t[2].bare_panel = true;
  return t;
}

TEST(RagDrawer, SearchFieldShowsTextCaretOrPlaceholder) {
  const RagPalette p = palette();
  struct Case {
    const char* search;
    bool focused;
    const char* shown;
    Color color;
  };
  // Empty text shows the caret alone when focused and the placeholder otherwise, both in
  // muted_text. Real text uses the text colour and gains the caret while focused.
  for (const Case& c : {Case{"", true, "▌", p.muted_text}, Case{"", false, "Buscar…", p.muted_text},
                        Case{"luna", true, "luna▌", p.text}, Case{"luna", false, "luna", p.text}}) {
    Drawer d{{}, teeth()};
    d.state.search = c.search;
    d.state.search_focused = c.focused;
    auto v = d.build(p);
    const ViewNode* field = by_label(v.node(), "Buscar");
    ASSERT_TRUE(field);
    EXPECT_EQ(*field->semantics->value, c.search);
    EXPECT_EQ(field->semantics->role, glimra_compositor::semantics::Role::TextInput);
    EXPECT_EQ(field->background, c.focused ? p.search_field_focused : p.search_field);
    EXPECT_EQ(rag(field->on_click), M::SetSearchFocus(true));
    // The shown text is the first child of the field's second child.
    const ViewNode& shown = field->children.at(1).children.at(0);
    EXPECT_EQ(shown.text->text, c.shown);
    EXPECT_EQ(shown.text->color, c.color);
    EXPECT_FLOAT_EQ(shown.text->size, 12.5f);
  }
}

TEST(RagDrawer, TrailingButtonClearsSearchOrOpensTheLayoutCard) {
  const RagPalette p = palette();
  Drawer d{{}, teeth()};
  d.state.search = "sol";
  auto with_text = d.build(p);
  // With search text present, the trailing slot holds the clear button instead of the layout
  // button. Clearing is expressed as SetSearchFocus(false).
  EXPECT_FALSE(by_label(with_text.node(), "Opciones de disposición"));
  const ViewNode* clear = by_label(with_text.node(), "Limpiar la búsqueda");
  ASSERT_TRUE(clear);
  EXPECT_EQ(rag(clear->on_click), M::SetSearchFocus(false));
  EXPECT_EQ(clear->semantics->pressed, false);

  for (bool open : {false, true}) {
    Drawer e{{}, teeth()};
    e.state.layout_open = open;
    auto v = e.build(p);
    const ViewNode* b = by_label(v.node(), "Opciones de disposición");
    ASSERT_TRUE(b);
    EXPECT_EQ(rag(b->on_click), M::ToggleLayout());
    EXPECT_EQ(b->semantics->pressed, open);
    EXPECT_EQ(b->background, open ? p.control_pressed : p.control);
    // The halo is drawn in the icon's colour.
    const PaintProbe halo(b->paint, {0, 0, 22, 22});
    ASSERT_EQ(halo.items.size(), 1u);
    EXPECT_FLOAT_EQ(halo.items[0].brush.color.g, (open ? p.accent : p.muted_text).g);
  }
}

TEST(RagDrawer, TitleFromTheOpenToothById) {
  const RagPalette p = palette();
  struct Case {
    std::optional<std::size_t> active;
    const char* title;
    bool bar;
  };
  // Id 0 resolves to the second tooth. Id 1 is bare, so it has no title bar. An unknown id such as
  // 9, or no active tooth, still gets a bar with an empty title.
  for (const Case& c : {Case{0, "Biblioteca", true}, Case{4, "Sistema", true}, Case{1, "Principal", false},
                        Case{9, "", true}, Case{std::nullopt, "", true}}) {
    Drawer d{{}, teeth()};
    d.state.active = c.active;
    const auto spec = unified::panel_spec<Msg>(d.state, d.teeth, View<Msg>{}, std::nullopt, 0, false, identity_map());
    EXPECT_EQ(spec.title, c.title);
    EXPECT_EQ(spec.bare, !c.bar);
    EXPECT_TRUE(spec.groups.empty());
    auto v = d.build(p);
    // Search row, then title bar and its line, then the panel.
    ASSERT_EQ(v.node().children.size(), c.bar ? 4u : 2u);
    if (c.bar) {
      // The title bar is 39 tall and the line under it uses the edge colour. The panel is always
      // the last child, on panel_background.
      EXPECT_EQ(v.node().children[1].style.size.height.value, 39);
      EXPECT_EQ(first_text(v.node().children[1]), c.title);
      EXPECT_EQ(v.node().children[2].background, p.edge);
    }
    EXPECT_EQ(v.node().children.back().background, p.panel_background);
  }
}

TEST(RagDrawer, LayoutCardGroupsAndChoices) {
  const RagPalette p = palette();
  RagSidebarState s;
  s.fixed = true;
  // An empty group list leaves only the heading.
  auto none = unified::rag_multiselect_view<Msg>(s, {}, identity_map(), p);
  ASSERT_EQ(none.node().children.size(), 1u);
  EXPECT_EQ(none.node().children[0].text->text, "Disposición");

  // Five enabled groups give the heading plus one row per group. Each row holds its title first,
  // then its choices.
  auto all = unified::rag_multiselect_view<Msg>(s, {true, true, true, true, true}, identity_map(), p);
  const auto& rows = all.node().children;
  ASSERT_EQ(rows.size(), 6u);
  const char* titles[] = {"Rail", "Espacio", "Ocultar", "Dientes", "Fondo"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i + 1].children[0].text->text, titles[i]);
  const ViewNode& espacio = rows[2].children[1];
  ASSERT_EQ(espacio.children.size(), 2u);
  EXPECT_EQ(espacio.children[0].text->text, "Flota");
  EXPECT_EQ(espacio.children[1].text->text, "Fijo");
  // "Fijo" is pressed because s.fixed is true. Each choice sends the Set message for its own
  // value, so clicking the pressed one resends SetFixed(true).
  EXPECT_EQ(espacio.children[1].semantics->pressed, true);  // fixed is set
  EXPECT_EQ(rag(espacio.children[1].on_click), M::SetFixed(true));
  EXPECT_EQ(rag(espacio.children[0].on_click), M::SetFixed(false));
  EXPECT_EQ(rag(rows[3].children[1].children[1].on_click), M::SetAutoHide(true));
  EXPECT_EQ(rag(rows[5].children[1].children[0].on_click), M::SetGlass(false));

  // The host's four groups: no "Fondo".
  auto host = unified::rag_multiselect_view<Msg>(s, {true, true, true, true, false}, identity_map(), p);
  EXPECT_EQ(host.node().children.size(), 5u);
  // Turning off the fifth group drops one row, and the card is 238 wide.
  EXPECT_EQ(host.node().style.size.width.value, 238);
}

TEST(RagDrawer, GumPill) {
  const RagPalette p = palette();
  // The gum pill is 30 × 18, uses its label for both the accessible label and the tooltip, and has
  // muted text with a control_hover fill.
  auto v = rag_encia_view<Msg>("+", "Añadir", Msg("add"), p);
  const ViewNode& n = v.node();
  EXPECT_EQ(n.style.size.width.value, 30);
  EXPECT_EQ(n.style.size.height.value, 18);
  EXPECT_EQ(*n.semantics->label, "Añadir");
  EXPECT_EQ(*n.rare_or_default().tooltip, "Añadir");
  EXPECT_EQ(std::get<std::string>(msg(n.on_click)), "add");
  EXPECT_EQ(n.hover_fill, p.control_hover);
  EXPECT_EQ(n.children.at(0).text->color, p.muted_text);
}

TEST(RagPainters, PulseHaloBreathes) {
  struct Case {
    double t, k;
    int alpha;
  };
  // The 30 × 20 rectangle is centred at x 25, so the radius is 10k. For t = 1.5, sin = −1, so k =
  // 0.35 and alpha = int(31.5) = 31. t = 2 repeats t = 0.
  for (const Case& c : {Case{0, 0.55, 49}, Case{0.5, 0.75, 67}, Case{1.5, 0.35, 31}, Case{2, 0.55, 49}}) {
    const PaintProbe probe([&](scene2d::Scene& s) { paint_pulse_halo(s, {10, 10, 30, 20}, c.t, 1, 0, 0); });
    ASSERT_EQ(probe.items.size(), 1u);
    EXPECT_FLOAT_EQ(probe.items[0].brush.color.a, c.alpha / 255.0f) << c.t;
    const auto path = probe.items[0].path.to_bez_path();
    double x_max = 0;
    for (const auto& el : path.elements())
      if (el.verb != scene2d::PathVerb::ClosePath)
        x_max = std::max(x_max, el.p[el.verb == scene2d::PathVerb::CurveTo ? 2 : 0].x);
    EXPECT_NEAR(x_max, 25 + 20 * 0.5 * c.k, 1e-4) << c.t;
  }
  // The sine of infinity is NaN, so both phases make k non-finite and nothing is drawn.
  for (double t : {std::nan(""), HUGE_VAL}) {
    const PaintProbe none([&](scene2d::Scene& s) { paint_pulse_halo(s, {0, 0, 30, 20}, t, 1, 0, 0); });
    EXPECT_TRUE(none.items.empty());
  }
}

TEST(RagPainters, DottedLine) {
  const auto lefts = [](float w) {
    const PaintProbe probe([&](scene2d::Scene& s) { unified::paint_dotted_line(s, {100, 0, w, 11}, {1, 1, 1, 1}); });
    std::vector<double> out;
    for (const auto& it : probe.items) {
      const auto path = it.path.to_bez_path();
      double lo = 1e9;
      for (const auto& el : path.elements())
        if (el.verb != scene2d::PathVerb::ClosePath)
          lo = std::min(lo, el.p[el.verb == scene2d::PathVerb::CurveTo ? 2 : 0].x);
      out.push_back(lo - 100);
    }
    return out;
  };
  // Left edges are measured from x 100. floor((40 − 14) / 5) + 1 = 6 dots starting 6 in; a width
  // of 14 fits one dot and 13.5 fits none.
  EXPECT_EQ(lefts(40), (std::vector<double>{6, 11, 16, 21, 26, 31}));
  EXPECT_EQ(lefts(14), (std::vector<double>{6}));
  EXPECT_TRUE(lefts(13.5f).empty());
  EXPECT_TRUE(lefts(0).empty());
  EXPECT_EQ(lefts(1e30f).size(), 100000u);  // a runaway width is capped, never a stall
}

TEST(RagPainters, SheenStops) {
  // A radius of −100 exercises the sign removal and the clamp. The gradient ends at the
  // rectangle's bottom, 10 + 20 = 30.
  const PaintProbe probe([&](scene2d::Scene& s) { paint_sheen(s, {0, 10, 50, 20}, -100, 10, 12); });
  ASSERT_EQ(probe.items.size(), 1u);
  const auto& b = probe.items[0].brush;
  ASSERT_EQ(b.stops.size(), 3u);
  EXPECT_FLOAT_EQ(b.stops[0].color.a, 10 / 255.0f);
  EXPECT_EQ(b.stops[1].color.a, 0);
  EXPECT_EQ(b.stops[2].color.r, 0);
  EXPECT_FLOAT_EQ(b.stops[2].color.a, 12 / 255.0f);
  EXPECT_DOUBLE_EQ(b.p1.y, 30);
}

}  // namespace
