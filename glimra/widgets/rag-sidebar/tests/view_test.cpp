/*
 * Tests the views built from a RagSidebarState and its props, reading node styles, colours,
 * semantics and handler messages straight from the built tree. Most tests go through sidebar()
 * with a pinned host state and five teeth. Rail details use unified::build_rail directly, passing
 * the drop handlers and footer that the sidebar test leaves out. A final test mounts the sidebar
 * in a window and checks its computed layout box.
 */
#include <gtest/gtest.h>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "support.hpp"

namespace {

using namespace rag_test;
using glimra_compositor::PaintProbe;

// Each glyph is a plain square of the requested size filled with the requested colour, so tests
// read a tooth's glyph colour from its background and its size from its style.
GlyphFn<Msg> glyph() {
  return glyph_fn<Msg>([](float size, Color c) {
    View<Msg> v;
    v.style().size = {glimra_layout::Dimension::length(size), glimra_layout::Dimension::length(size)};
    return std::move(v).background(c);
  });
}

// Each tooth's id is its index, 0 to 4, so a click on child i is expected to send Tooth(i).
std::vector<RagTooth<Msg>> five_teeth() {
  std::vector<RagTooth<Msg>> t;
  for (const char* label : {"Biblioteca", "Principal", "Análisis", "Astronomía", "Sistema"}) {
    RagTooth<Msg> tooth;
    tooth.id = t.size();
    tooth.label = label;
    tooth.glyph = glyph();
    t.push_back(std::move(tooth));
  }
  return t;
}

RagSidebarState host_state(float width = 232) {
  RagSidebarState s;
  s.fixed = true;
  s.width = width;
  return s;
}

// identity_map wraps sidebar messages unchanged in Msg, so rag() can unwrap them for comparison.
View<Msg> sidebar(const RagSidebarState& s, std::uint8_t side, std::vector<RagTooth<Msg>> teeth = five_teeth()) {
  RagSidebarProps<Msg> props;
  props.teeth = std::move(teeth);
  props.map = identity_map();
  return unified::rag_sidebar_view<Msg>(s, std::move(props), side, palette());
}

// Auto-hiding with nothing revealed or open, the sidebar shrinks to a 5-wide, full-height,
// non-shrinking edge strip that sends Reveal(true) on pointer enter.
TEST(RagView, HiddenIsAFiveWideStripThatRevealsOnEnter) {
  RagSidebarState s = host_state();
  s.auto_hide = true;
  auto v = sidebar(s, kLeft);
  const ViewNode& n = v.node();
  EXPECT_EQ(n.style.size.width.value, 5);
  EXPECT_EQ(n.style.size.height, glimra_layout::Dimension::percent(100));
  EXPECT_EQ(n.style.flex_shrink, 0);
  EXPECT_EQ(n.background, palette().edge);
  EXPECT_EQ(n.hover_fill, palette().accent);
  EXPECT_EQ(rag(n.rare_or_default().on_pointer_enter), M::Reveal(true));
  EXPECT_TRUE(n.children.empty());

  // Revealed, or with a panel open, it is no longer hidden.
  s.revealed = true;
  // Once revealed it is the 40-wide rail; with a panel open it is 40 + 232 = 272.
  EXPECT_EQ(sidebar(s, kLeft).node().style.size.width.value, 40);
  s.revealed = false;
  s.active = 1;
  EXPECT_EQ(sidebar(s, kLeft).node().style.size.width.value, 272);
}

// Enter and leave send Reveal(true) and Reveal(false) unless the sidebar is pinned without
// auto-hide. Whether a panel is open does not change this.
TEST(RagView, HoverTrackingUnlessPinnedOpen) {
  struct Case {
    bool fixed, auto_hide, tracked;
  };
  for (const Case& c : {Case{true, false, false}, Case{false, false, true}, Case{true, true, true}}) {
    for (std::optional<std::size_t> active : {std::optional<std::size_t>{}, std::optional<std::size_t>{2}}) {
      RagSidebarState s = host_state();
      s.fixed = c.fixed;
      s.auto_hide = c.auto_hide;
      s.revealed = true;
      s.active = active;
      auto v = sidebar(s, kLeft);
      const auto& r = v.node().rare_or_default();
      EXPECT_EQ(bool(r.on_pointer_enter), c.tracked);
      EXPECT_EQ(bool(r.on_pointer_leave), c.tracked);
      if (c.tracked) {
        EXPECT_EQ(rag(r.on_pointer_enter), M::Reveal(true));
        EXPECT_EQ(rag(r.on_pointer_leave), M::Reveal(false));
      }
    }
  }
}

// With a panel open, the row holds drawer, rail strip and divider, and its width is 40 + drawer
// width. The drawer comes first on the left only when the rail is inside, and first on the right
// only when the rail is outside. Only the left drawer with an outside rail gets 6 px of right
// padding.
TEST(RagView, OpenShapeOrderWidthAndDivider) {
  struct Case {
    std::uint8_t side;
    bool rail_outside;
    bool drawer_first;
    float drawer_pad_right;
    float drag_dx, resize;
  };
  for (const Case& c : {Case{kLeft, false, true, 0, 10, 10}, Case{kLeft, true, false, 6, -4, -4},
                        Case{kRight, true, true, 0, -10, 10}, Case{kRight, false, false, 0, 10, -10}}) {
    RagSidebarState s = host_state(c.side == kLeft ? 232 : 360);
    s.active = 2;
    s.rail_outside = c.rail_outside;
    auto v = sidebar(s, c.side);
    const ViewNode& row = v.node();
    EXPECT_EQ(row.style.size.width.value, 40 + s.width);
    EXPECT_EQ(row.style.flex_shrink, 0);
    ASSERT_EQ(row.children.size(), 3u);
    const ViewNode& drawer = row.children[c.drawer_first ? 0 : 1];
    const ViewNode& strip = row.children[c.drawer_first ? 1 : 0];
    EXPECT_EQ(drawer.style.size.width.value, s.width);
    EXPECT_EQ(drawer.style.padding.right.value, c.drawer_pad_right);
    EXPECT_EQ(strip.style.size.width.value, 40);
    EXPECT_EQ(strip.background, palette().rail_background);

    // The divider is always the third child: absolute, 6 wide, pinned at inset 0 on the right edge
    // for a left sidebar and on the left edge for a right one.
    const ViewNode& divider = row.children[2];
    EXPECT_EQ(divider.style.position, glimra_layout::Position::Absolute);
    EXPECT_EQ(divider.style.size.width.value, 6);
    EXPECT_EQ((c.side == kLeft ? divider.style.inset.right : divider.style.inset.left),
              glimra_layout::Dimension::length(0));
    EXPECT_TRUE((c.side == kLeft ? divider.style.inset.left : divider.style.inset.right).is_auto());
    EXPECT_EQ(divider.hover_fill, palette().accent);
    const auto& drag = divider.rare_or_default().on_drag;
    // Drag deltas are negated on the right side: dx −10 sends Resize(10) and dx 10 sends
    // Resize(−10). On the left side dx passes through unchanged. A finished drag (done = true)
    // sends nothing.
    EXPECT_EQ(rag((*drag)(false, c.drag_dx, 3)), M::Resize(c.resize));
    EXPECT_FALSE((*drag)(true, c.drag_dx, 3));
  }
}

// Pinned with nothing open, the sidebar is the 40-wide rail strip. It holds a column with gap 4:
// first an 11-high layout button, then the rail.
TEST(RagView, CollapsedHasTheLayoutButtonAboveTheRail) {
  for (bool open : {false, true}) {
    RagSidebarState s = host_state();
    s.layout_open = open;
    auto v = sidebar(s, kLeft);
    const ViewNode& strip = v.node();
    EXPECT_EQ(strip.style.size.width.value, 40);
    const ViewNode& col = strip.children.at(0);
    EXPECT_EQ(col.style.gap.height.value, 4);
    ASSERT_EQ(col.children.size(), 2u);
    const ViewNode& button = col.children[0];
    EXPECT_EQ(button.style.size.height.value, 11);
    EXPECT_EQ(*button.semantics->label, "Opciones de disposición");
    EXPECT_EQ(*button.rare_or_default().tooltip, "Opciones de disposición");
    // The button's pressed state mirrors layout_open.
    EXPECT_EQ(button.semantics->pressed, open);
    EXPECT_EQ(rag(button.on_click), M::ToggleLayout());
    // The button paints six dots; the first is accent when the layout card is open and muted text
    // when it is closed.
    const PaintProbe dots(button.paint, {0, 0, 40, 11});
    ASSERT_EQ(dots.items.size(), 6u);
    EXPECT_EQ(dots.items[0].brush.color, open ? palette().accent : palette().muted_text);
    EXPECT_EQ(col.children[1].children.size(), 5u);  // the rail's five teeth
  }
}

// Tooth 2 is highlighted because it is last, and tooth 3 because of its highlight flag. Tooth 1,
// which is active, is not highlighted while last is set.
TEST(RagView, ToothLookFollowsLastThenActiveThenOverride) {
  const RagPalette p = palette();
  auto teeth = five_teeth();
  teeth[3].highlight = true;
  teeth[4].muted = true;
  teeth[4].level_bar = {1, 0.5f, Color{1, 0, 0, 1}};
  RagSidebarState s = host_state();
  s.active = 1;
  s.last = 2;  // `last` wins over `active`
  for (std::uint8_t side : {kLeft, kRight}) {
    auto rail = unified::build_rail<Msg>(s, teeth, 40, side, p, identity_map(), nullptr, nullptr, std::nullopt);
    ASSERT_EQ(rail.node().children.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      const ViewNode& b = rail.node().children[i];
      const bool hl = i == 2 || i == 3;
      EXPECT_EQ(b.semantics->pressed, hl) << i;
      EXPECT_EQ(b.semantics->role, glimra_compositor::semantics::Role::Tab);
      // The marker is the first child on the left and the third on the right, so it sits on the
      // edge next to the drawer; the glyph box is always in the middle.
      const ViewNode& marker = b.children[side == kLeft ? 0 : 2];
      const ViewNode& glyph_box = b.children[1];
      EXPECT_EQ(marker.style.size.width.value, 3);
      const Color g = glyph_box.children.at(0).background.value();
      if (hl) {
        EXPECT_EQ(b.background, p.highlight_background);
        const auto rc = *b.rare_or_default().radius_corners;
        // Rounded corners face away from the marker: {0, 8, 8, 0} on the left and {8, 0, 0, 8} on
        // the right.
        EXPECT_EQ(rc, (side == kLeft ? std::array<double, 4>{0, 8, 8, 0} : std::array<double, 4>{8, 0, 0, 8}));
        EXPECT_EQ(marker.background, p.highlight_glyph);
        EXPECT_EQ(g, p.highlight_glyph);
      } else if (i == 4) {
        // A muted tooth scales by 0.42. The marker alpha is 0.8 × 0.42, taken from
        // highlight_glyph's alpha. The glyph's red moves from idle 0 to 0.42 and its blue from 1
        // to 0.58, while its alpha stays at 0.6.
        EXPECT_FLOAT_EQ(marker.background->a, 0.8f * 0.42f);
        EXPECT_FLOAT_EQ(g.r, 0.42f);
        EXPECT_FLOAT_EQ(g.b, 1 - 0.42f);
        EXPECT_FLOAT_EQ(g.a, 0.6f);
        EXPECT_EQ(PaintProbe(marker.paint, {0, 0, 3, 40}).items.size(), 2u);  // the level bar
      } else {
        EXPECT_FALSE(b.background);
        EXPECT_FALSE(marker.background);
        EXPECT_EQ(g, p.idle_glyph);
      }
    }
  }
  // Nothing selected last: the open tooth is highlighted.
  s.last.reset();
  // With last cleared, the active tooth, 1, is the highlighted one.
  auto rail = unified::build_rail<Msg>(s, teeth, 40, kLeft, p, identity_map(), nullptr, nullptr, std::nullopt);
  EXPECT_EQ(rail.node().children[1].semantics->pressed, true);
}

TEST(RagView, GlassBorderAndGlowOnTheHighlightedTooth) {
  RagPalette p = palette();
  p.glass_blur = 12;
  p.highlight_border = {true, Color{1, 1, 1, 1}, 1.5f};
  p.tooth_glow = {true, 0.45f, 0};
  RagSidebarState s = host_state();
  s.last = 0;
  auto rail = unified::build_rail<Msg>(s, five_teeth(), 40, kLeft, p, identity_map(), nullptr, nullptr, std::nullopt);
  EXPECT_EQ(rail.node().background->a, 0);  // the rail lets the blur show through
  const ViewNode& hl = rail.node().children[0];
  EXPECT_FLOAT_EQ(hl.background->a, p.highlight_background.a * 0.55f);
  EXPECT_EQ(hl.rare_or_default().backdrop_blur, 12.0f);
  EXPECT_EQ(hl.rare_or_default().border->second, 1.5);
  EXPECT_EQ(PaintProbe(hl.paint, {0, 0, 40, 42}).items.size(), 1u);  // the glint at its peak
  const ViewNode& other = rail.node().children[1];
  EXPECT_FALSE(other.background);
  EXPECT_FALSE(other.paint);
  EXPECT_FALSE(other.rare_or_default().border);
}

// One tooth carries every optional handler. The rail itself takes drops through on_drop, with the
// key passed as received (5 gives "rail drop 5").
TEST(RagView, ToothMessagesDragAndDrop) {
  const RagPalette p = palette();
  auto teeth = five_teeth();
  RagTooth<Msg>& t = teeth[1];
  t.context_message = Msg("menu");
  t.hover_messages = std::pair{Msg("in"), Msg("out")};
  t.drag_key = 77;
  t.context_handler =
      glimra_compositor::make_shared_fn<std::optional<Msg>(float, float)>([](float x, float y) -> std::optional<Msg> {
        return Msg("at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
      });
  const auto on_drop = glimra_compositor::make_shared_fn<Msg(std::uint64_t)>(
      [](std::uint64_t k) { return Msg("rail drop " + std::to_string(k)); });
  const auto on_tooth = glimra_compositor::make_shared_fn<std::optional<Msg>(std::uint64_t, std::uint64_t)>(
      [](std::uint64_t pl, std::uint64_t k) -> std::optional<Msg> {
        return Msg(std::to_string(pl) + " on " + std::to_string(k));
      });
  auto rail =
      unified::build_rail<Msg>(host_state(), teeth, 40, kLeft, p, identity_map(), on_drop, on_tooth, std::nullopt);
  EXPECT_EQ(std::get<std::string>(msg((*rail.node().rare_or_default().on_drop)(5))), "rail drop 5");
  EXPECT_EQ(rail.node().rare_or_default().drop_hover_fill, p.tooth_hover);

  const ViewNode& b = rail.node().children[1];
  const auto& r = b.rare_or_default();
  // A click sends Tooth with the tooth's index, and a double tap, exclusive of the single click,
  // sends ToggleFixed.
  EXPECT_EQ(rag(b.on_click), M::Tooth(1));
  EXPECT_EQ(rag(r.on_double_tap), M::ToggleFixed());
  EXPECT_TRUE(r.double_tap_exclusive);
  // Right and middle click both send context_message; the screen-position right click goes to
  // context_handler with the pointer coordinates.
  EXPECT_EQ(std::get<std::string>(msg(r.on_right_click)), "menu");
  EXPECT_EQ(std::get<std::string>(msg(r.on_middle_click)), "menu");
  EXPECT_EQ(std::get<std::string>(msg((*r.on_right_click_screen)(300, 40))), "at 300,40");
  EXPECT_EQ(std::get<std::string>(msg(r.on_pointer_enter)), "in");
  EXPECT_EQ(std::get<std::string>(msg(r.on_pointer_leave)), "out");
  // A set drag_key becomes the drag payload. A drop on the tooth calls on_tooth with the dropped
  // payload and this key, so 3 dropped gives "3 on 77".
  EXPECT_EQ(r.drag_payload, 77u);
  EXPECT_EQ(std::get<std::string>(msg((*r.on_drop)(3))), "3 on 77");
  EXPECT_EQ(r.drop_hover_fill, p.tooth_hover);

  // A plain tooth: drag by id, no drop target without the second drop handler.
  auto plain = unified::build_rail<Msg>(host_state(), five_teeth(), 40, kLeft, p, identity_map(), nullptr, nullptr,
                                        std::nullopt);
  // A plain tooth drags by its id, 3. Without the drop handlers neither the tooth nor the rail
  // accepts drops, and without context_message there is no right-click message.
  const auto& pr = plain.node().children[3].rare_or_default();
  EXPECT_EQ(pr.drag_payload, 3u);
  EXPECT_FALSE(pr.on_drop);
  EXPECT_FALSE(pr.on_right_click);
  EXPECT_FALSE(plain.node().rare_or_default().on_drop);
}

// Rail children run in this order: each tooth, then its sub-teeth group, gum and caption, a
// separator child before a flagged tooth except the first, and the footer last.
TEST(RagView, BadgesSeparatorsSubTeethAndPills) {
  const RagPalette p = palette();
  auto teeth = five_teeth();
  teeth[0].separator = true;  // never before the first
  teeth[0].badge = {RagBadge::Tag::Count, glimra_widget_badge::BadgeKind::Red, 120};
  teeth[2].separator = true;
  teeth[2].badge = {RagBadge::Tag::Dot, glimra_widget_badge::BadgeKind::Green, 0};
  RagSubTooth<Msg> sub{Msg("sub"), Msg("sub menu"), glyph(), "Capa", true};
  teeth[1].sub_teeth = {sub, RagSubTooth<Msg>{Msg("sub2"), std::nullopt, glyph(), "Otra", false}};
  teeth[1].gum = RagPill<Msg>{"3", "Tres", Msg("gum")};
  teeth[1].caption = RagPill<Msg>{"Hoy", "Hoy mismo", Msg("caption")};
  const RagPill<Msg> footer{"+", "Más", Msg("footer")};
  for (std::uint8_t side : {kLeft, kRight}) {
    auto rail = unified::build_rail<Msg>(host_state(), teeth, 40, side, p, identity_map(), nullptr, nullptr, footer);
    const auto& kids = rail.node().children;
    // tooth 0, tooth 1, its sub-teeth, gum, caption, separator, teeth 2..4, footer
    ASSERT_EQ(kids.size(), 10u);
    // The badge is each tooth's fourth child, absolute at top 2 and 2 in from the outer side. A
    // count of 120 shows as "99+".
    const ViewNode& count_holder = kids[0].children.at(3);
    EXPECT_EQ(count_holder.style.position, glimra_layout::Position::Absolute);
    EXPECT_EQ(count_holder.style.inset.top.value, 2);
    EXPECT_EQ((side == kLeft ? count_holder.style.inset.right : count_holder.style.inset.left).value, 2);
    EXPECT_EQ(count_holder.children[0].text->text, "99+");
    // kids[6] is tooth 2, after its separator at kids[5]; its dot badge is 8 wide.
    EXPECT_EQ(kids[6].children.at(3).children[0].style.size.width.value, 8);  // the dot

    const ViewNode& subs = kids[2];
    ASSERT_EQ(subs.children.size(), 2u);
    // A selected sub-tooth is 22 wide with a 16-wide highlight-coloured glyph and highlight
    // background. It has a 1.5 border even though palette() sets no highlight_border.
    const ViewNode& s0 = subs.children[0];
    EXPECT_EQ(s0.style.size.width.value, 22);
    EXPECT_EQ(s0.semantics->pressed, true);
    EXPECT_EQ(s0.background, p.highlight_background);
    EXPECT_EQ(s0.rare_or_default().border->second, 1.5);
    EXPECT_EQ(s0.children[0].children[0].background, p.highlight_glyph);
    EXPECT_EQ(s0.children[0].children[0].style.size.width.value, 16);
    EXPECT_EQ(std::get<std::string>(msg(s0.on_click)), "sub");
    EXPECT_EQ(std::get<std::string>(msg(s0.rare_or_default().on_middle_click)), "sub menu");
    EXPECT_EQ(subs.children[1].children[0].children[0].background, p.idle_glyph);
    // A sub-tooth without a menu message gets no right-click handler.
    EXPECT_FALSE(subs.children[1].rare_or_default().on_right_click);

    EXPECT_EQ(*kids[3].semantics->label, "Tres");
    EXPECT_EQ(kids[4].style.size.width.value, 40);
    EXPECT_EQ(*kids[4].semantics->label, "Hoy mismo");
    // The caption pill is rail-wide, 40, with its text in highlight_glyph.
    EXPECT_EQ(kids[4].children[0].text->color, p.highlight_glyph);
    EXPECT_EQ(std::get<std::string>(msg(kids[4].on_click)), "caption");
    // The separator is 7 high.
    EXPECT_EQ(kids[5].style.size.height.value, 7);
    EXPECT_EQ(std::get<std::string>(msg(kids[9].on_click)), "footer");
  }
}

// Laid out in a window, the open left sidebar at the host's default width is 272 wide.
TEST(RagView, OpenLeftSidebarLaysOutAt272) {
  // The sidebar is the window's only child and is read back as m.nodes[1]. Its laid-out width, 40
  // + 232, matches the style widths checked above, and its height fills the 860-high window.
  RagSidebarState s = host_state();
  s.active = 0;
  glimra_layout::LayoutTree tree;
  View<Msg> window;
  window.style().size = {glimra_layout::Dimension::length(1200), glimra_layout::Dimension::length(860)};
  window.child(sidebar(s, kLeft));
  const auto m = glimra_compositor::mount(tree, std::move(window).into_node());
  const auto layout = *tree.compute_with_measure_reciclando(
      m.root, 1200, 860, glimra_compositor::medidor_de(m, &glimra_compositor::PaintProbe::typesetter()));
  const auto r = layout.get(m.nodes[1].layout_node);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 272);
  EXPECT_EQ(r->height, 860);
}

}  // namespace
