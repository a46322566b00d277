/*
 * Checks the badge builders by reading the view nodes they return and by running their paint
 * callbacks through PaintProbe, which records the items they would draw for a given rect. It
 * covers pill width, text, label, role, colour and radius at the 99/100 boundary and at the
 * largest count, and the dot's size, lack of semantics and highlight.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "glimra_compositor/paint_probe.hpp"
#include "glimra_widget_badge/badge.hpp"

namespace {

using namespace glimra_widget_badge;
using glimra_compositor::PaintProbe;
using glimra_compositor::ViewNode;

TEST(Badge, CountPillWidthTextAndLabel) {
  struct Case {
    std::uint32_t count;
    const char* shown;
    float width;
  };
  // 99 still shows digits, 100 and the largest uint32 show "99+", and each width follows 6.5 per
  // character plus 10.
  for (const Case& c : {Case{7, "7", 16.5f}, Case{42, "42", 23}, Case{99, "99", 23}, Case{100, "99+", 29.5f},
                        Case{4294967295u, "99+", 29.5f}}) {
    auto v = count_badge_view<int>(c.count, BadgeKind::Red);
    const ViewNode& n = v.node();
    EXPECT_FLOAT_EQ(n.style.size.width.value, c.width) << c.count;
    EXPECT_EQ(n.style.size.height.value, 16);
    EXPECT_EQ(n.text->text, c.shown);
    EXPECT_EQ(n.text->size, 10);
    EXPECT_EQ(n.text->color, glimra_compositor::Color::rgba8(248, 248, 250));
    // The label keeps the real count even where the text is capped.
    EXPECT_EQ(*n.semantics->label, std::to_string(c.count));
    EXPECT_EQ(n.semantics->role, glimra_compositor::semantics::Role::Status);
    EXPECT_EQ(n.background, glimra_compositor::Color::rgba8(0xDC, 0x50, 0x50));
    EXPECT_EQ(n.radius, 8);
  }
}

TEST(Badge, KindColoursAndPaint) {
  EXPECT_EQ(badge_color(BadgeKind::Blue), glimra_compositor::Color::rgba8(0x3C, 0x82, 0xDC));
  EXPECT_EQ(badge_color(BadgeKind::Grey), glimra_compositor::Color::rgba8(0x78, 0x82, 0x96));

  auto dot = dot_badge_view<int>(BadgeKind::Green);
  EXPECT_EQ(dot.node().style.size.width.value, 8);
  EXPECT_EQ(dot.node().radius, 4);
  EXPECT_FALSE(dot.node().semantics);
  // Probing an 8 × 8 rect gives one highlight item with alpha 90/255.
  const PaintProbe hl(dot.node().paint, {0, 0, 8, 8});
  ASSERT_EQ(hl.items.size(), 1u);
  EXPECT_FLOAT_EQ(hl.items[0].brush.color.a, 90.0f / 255);
  // A zero-height rect paints nothing.
  EXPECT_TRUE(PaintProbe(dot.node().paint, {0, 0, 8, 0}).items.empty());

  auto pill = count_badge_view<int>(5, BadgeKind::Blue);
  const PaintProbe gloss(pill.node().paint, {0, 10, 16, 16});
  ASSERT_EQ(gloss.items.size(), 1u);
  // 18 is the rect's top, 10, plus half its height of 16.
  EXPECT_DOUBLE_EQ(gloss.items[0].brush.p1.y, 18);
  EXPECT_FLOAT_EQ(gloss.items[0].brush.stops[0].color.a, 35.0f / 255);
}

}  // namespace
