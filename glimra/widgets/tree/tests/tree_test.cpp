/*
 * Checks the tree widget by building views and inspecting the resulting ViewNode tree: styles,
 * semantics, click messages and paint callbacks. It replays `paint_row` into a scene and decodes
 * the strokes it emits. The row tests use a row height of 26 and an indent of 16. Messages are
 * strings built from each row's label, so every assertion can name the row it came from.
 */
#include "glimra_widget_tree/tree.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace {

using namespace glimra_widget_tree;
using glimra_compositor::MsgBox;
using glimra_compositor::ViewNode;
using glimra_layout::Dimension;
using Msg = std::string;
using Kind = Fijada::Kind;

TreeRow<Msg> row(std::string label, std::uint32_t depth, bool children = false, bool expanded = false) {
  TreeRow<Msg> r;
  r.label = std::move(label);
  r.depth = depth;
  r.has_children = children;
  r.expanded = expanded;
  // Each message embeds the label, so a wrong wiring shows up as a wrong string.
  r.on_toggle = "toggle " + r.label;
  r.on_select = "select " + r.label;
  return r;
}

View<Msg> built(TreeRow<Msg> r, bool guides = true) {
  return tree_row_view_ancho(std::move(r), 26, 16, guides, TreePalette::defaults(), std::nullopt);
}

std::string msg(const MsgBox& b) { return b ? b.get<Msg>() : "<none>"; }

// The x ends of the lines a row strokes in a rectangle at (10, 20).
std::vector<std::pair<float, float>> strokes(std::uint32_t depth, std::optional<float> progress, float width,
                                             bool guides = true) {
  // Paints into a fresh scene so that each decoded item belongs to this one row.
  scene2d::Scene s;
  const TreePalette p = TreePalette::defaults();
  detail::paint_row(s, {10, 20, width, 26}, depth, 16, guides, progress, p.guide, p.bar);
  std::vector<std::pair<float, float>> out;
  scene2d::Decoder d(s.encoding());
  while (auto it = d.next()) {
    EXPECT_TRUE(it->is_stroke);
    const auto data = it->path.data();
    // Words 0 and 2 of each path hold the x of the line's two points.
    out.emplace_back(std::bit_cast<float>(data[0]), std::bit_cast<float>(data[2]));
  }
  return out;
}

TEST(TreeRow, IndentExpanderAndMessages) {
  const View<Msg> v = built(row("Mars", 2, true, false));
  const ViewNode& n = v.node();
  // 8 base plus 2 levels of 16 gives 40.
  EXPECT_EQ(n.style.padding.left, Dimension::length(40));
  // Depth 2 with guides on needs a paint callback.
  EXPECT_TRUE(n.paint);
  EXPECT_EQ(n.semantics->expanded, false);
  const ViewNode& exp = n.children.at(0);
  EXPECT_EQ(exp.children.at(0).text->text, ">");
  EXPECT_EQ(*exp.semantics->label, "Desplegar Mars");
  EXPECT_EQ(msg(exp.on_click), "toggle Mars");
  // Child 1 is the label, because this row has no leading slot.
  EXPECT_EQ(msg(n.children.at(1).on_click), "select Mars");

  const View<Msg> open = built(row("Mars", 0, true, true));
  EXPECT_EQ(open.node().children[0].children[0].text->text, "v");
  EXPECT_EQ(*open.node().children[0].semantics->label, "Plegar Mars");
  EXPECT_FALSE(open.node().paint);  // a root row with guides and no progress draws nothing

  const View<Msg> leaf = built(row("Moon", 1));
  EXPECT_EQ(leaf.node().children[0].children[0].text->text, " ");
  // A leaf's expander has no click handler, and its expanded state is left unset.
  EXPECT_FALSE(leaf.node().children[0].on_click);
  EXPECT_FALSE(leaf.node().semantics->expanded.has_value());
}

TEST(TreeRow, ContentReplacesTheLabelAndItsClick) {
  TreeRow<Msg> r = row("Chart", 0);
  r.content = View<Msg>{}.text("custom", 12, {});
  r.trailing = View<Msg>{}.text("3", 10, {});
  r.on_right_click = "menu";
  const View<Msg> v = built(std::move(r));
  // Expander, content box and trailing slot; the label is absent.
  ASSERT_EQ(v.node().children.size(), 3u);
  EXPECT_FALSE(v.node().children[1].on_click);
  EXPECT_EQ(v.node().children[1].children[0].text->text, "custom");
  EXPECT_EQ(msg(v.node().rare->on_right_click), "menu");
}

TEST(TreeRow, GuidesAndProgressUnderline) {
  auto guides = strokes(2, std::nullopt, 300);
  ASSERT_EQ(guides.size(), 2u);
  // 10 + 8 + 7 for the first level and 16 more for the second.
  EXPECT_FLOAT_EQ(guides[0].first, 10 + 15);
  EXPECT_FLOAT_EQ(guides[1].first, 10 + 31);

  struct Case {
    std::optional<float> progress;
    float width;
    std::optional<float> length;  // of the underline, none when absent
  };
  // At depth 1 and width 300 the space is 252 px: half gives 126, 1.5 clamps to the full 252, and
  // 0.001 is raised to the 2 px minimum. Width 49 leaves only 1 px, so nothing is drawn. Zero,
  // negative, NaN and infinite progress also draw nothing.
  for (const Case& c : {Case{0.5f, 300, 126}, Case{0.001f, 300, 2}, Case{1.5f, 300, 252}, Case{0.5f, 49, std::nullopt},
                        Case{0, 300, std::nullopt}, Case{-1, 300, std::nullopt},
                        Case{std::numeric_limits<float>::quiet_NaN(), 300, std::nullopt},
                        Case{std::numeric_limits<float>::infinity(), 300, std::nullopt}}) {
    const auto items = strokes(1, c.progress, c.width, false);
    if (!c.length) {
      EXPECT_TRUE(items.empty()) << c.progress.value_or(-9) << " " << c.width;
      continue;
    }
    ASSERT_EQ(items.size(), 1u);
    const auto [x0, x1] = items[0];
    // 10 + 8 + 16 + 16: base, one indent, expander.
    EXPECT_FLOAT_EQ(x0, 10 + 40);
    EXPECT_NEAR(x1 - x0, *c.length, 1e-3);
  }
  TreeRow<Msg> r = row("p", 0);
  r.progress = std::numeric_limits<float>::quiet_NaN();
  // A NaN progress on a root row attaches no paint at all.
  EXPECT_FALSE(built(std::move(r)).node().paint);
}

TEST(TreeView, ScrollBodyOnlyWithABindingAndTheDecoratorSeesOnSelect) {
  TreeSpec<Msg> spec;
  spec.palette = TreePalette::defaults();
  spec.rows.push_back(row("a", 0));
  spec.rows.push_back(row("b", 0));
  auto seen = std::make_shared<std::vector<std::string>>();
  RowDecorator<Msg> deco = std::make_shared<const std::function<View<Msg>(View<Msg>, std::size_t, Msg)>>(
      [seen](View<Msg> v, std::size_t i, Msg m) {
        seen->push_back(std::to_string(i) + ":" + m);
        return v;
      });
  const View<Msg> plain = tree_view_con(std::move(spec), deco, ScrollBinding<Msg>{});
  EXPECT_EQ(plain.node().children.size(), 2u);
  // The decorator sees each row's index and its on_select in order, even though the label already
  // holds the moved message.
  EXPECT_EQ(*seen, (std::vector<std::string>{"0:select a", "1:select b"}));

  TreeSpec<Msg> again;
  again.rows.push_back(row("a", 0));
  ScrollBinding<Msg> b;
  // Setting on_scroll is what switches tree_view_con to the scroll body.
  b.on_scroll = std::make_shared<const std::function<Msg(float)>>([](float d) { return std::to_string(d); });
  b.viewport = 10;
  const View<Msg> scrolled = tree_view_con(std::move(again), RowDecorator<Msg>{}, std::move(b));
  ASSERT_EQ(scrolled.node().children.size(), 1u);
  const ViewNode& body = scrolled.node().children[0].children.at(0);
  EXPECT_TRUE(body.rare && body.rare->on_scroll_take);
  EXPECT_EQ(body.children.size(), 2u);  // content and bar: 26 rows of content in a 10-high viewport
}

TEST(TreeHelpers, SteppingSelectionAndMixing) {
  // With no current row, -1 lands on the last of 5 and +1 on the first.
  EXPECT_EQ(step_visible(5, std::nullopt, -1), 4u);
  EXPECT_EQ(step_visible(5, std::nullopt, 1), 0u);
  // Stepping past either end clamps instead of wrapping.
  EXPECT_EQ(step_visible(5, 4, 1), 4u);
  EXPECT_EQ(step_visible(5, 0, -3), 0u);
  // An empty list returns 0 whatever the current index.
  EXPECT_EQ(step_visible(0, 2, 1), 0u);

  std::vector<std::uint64_t> sel{3, 7, 9};
  toggle_selection(sel, 7);
  EXPECT_EQ(sel, (std::vector<std::uint64_t>{3, 9}));
  toggle_selection(sel, 7);
  // Toggling 7 back in appends it after 9 rather than restoring its old place.
  EXPECT_EQ(sel, (std::vector<std::uint64_t>{3, 9, 7}));

  const Color a{0, 0, 0, 0}, b{1, 0.5f, 1, 1};
  // t beyond [0, 1] clamps to the endpoints.
  EXPECT_EQ(mezclar(a, b, 1.5f), b);
  EXPECT_EQ(mezclar(a, b, -1), a);
  EXPECT_EQ(mezclar(a, b, 0.5f), (Color{0.5f, 0.25f, 0.5f, 0.5f}));
}

TEST(TreeHelpers, PinnedRows) {
  EXPECT_EQ(cupo_de_pila(400, 26), 5u);
  // 50 / 26 / 3 is about 0.64, which is raised to the minimum of 1.
  EXPECT_EQ(cupo_de_pila(50, 26), 1u);
  EXPECT_EQ(cupo_de_pila(400, 0), 1u);
  EXPECT_EQ(cupo_de_pila(-400, 26), 1u);
  EXPECT_EQ(cupo_de_pila(std::numeric_limits<float>::quiet_NaN(), 26), 1u);

  // At offset 120, 0 < 120 and 100 < 146 pin the first two on top. 500 is not above 172, so it
  // stops the top run. Its bottom 526 lies below 420, so it goes to the bottom stack.
  EXPECT_EQ(reparto_fijadas({{0, false}, {100, false}, {500, false}}, 120, 300, 26, 3),
            (std::vector<Fijada>{{Kind::Top, 0}, {Kind::Top, 1}, {Kind::Bottom, 0}}));
  // Nothing has scrolled past at offset 0, and 250 + 26 fits in 300. The keep row at 200 lies
  // below the midline at 150, so it takes bottom slot 0.
  EXPECT_EQ(reparto_fijadas({{0, false}, {200, true}, {250, false}}, 0, 300, 26, 2),
            (std::vector<Fijada>{{}, {Kind::Bottom, 0}, {}}));
  // A zero row height leaves every candidate unpinned.
  EXPECT_EQ(reparto_fijadas({{0, false}}, 120, 300, 0, 3), (std::vector<Fijada>{{}}));
  // A quota of 0 counts as 1.
  EXPECT_EQ(reparto_fijadas({{0, false}, {10, false}}, 120, 300, 26, 0), (std::vector<Fijada>{{Kind::Top, 0}, {}}));
}

}  // namespace
