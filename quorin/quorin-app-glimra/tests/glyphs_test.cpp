/*
 * Drives the glyph builders with cell sizes and colours and checks the draw commands they return:
 * stroke widths that follow the cell size, icons kept inside their cell in the caller's colour,
 * icons that share or extend each other, chart-kind icons and body cells. The widths helper
 * gathers the stroke widths of a command list so tests can check which parts are drawn thinner.
 */
#include "quorin_app_glimra/view/glyphs.hpp"

#include <gtest/gtest.h>

#include "chrome_probe.hpp"

namespace glyphs_test {

using namespace quorin_app_glimra::glyphs;
using quorin_render::draw::DrawCommand;

// Every stroke width of a command list, in order.
std::vector<float> widths(const std::vector<DrawCommand>& cmds) {
  std::vector<float> out;
  // Only stroked shapes count: a polygon, circle or path with no stroke adds nothing, and order
  // follows the command list.
  for (const auto& c : cmds) {
    if (auto* l = c.get_if<DrawCommand::Line>()) out.push_back(l->width);
    if (auto* p = c.get_if<DrawCommand::Polygon>(); p && p->stroke) out.push_back(p->stroke_width);
    if (auto* k = c.get_if<DrawCommand::Circle>(); k && k->stroke) out.push_back(k->stroke_width);
    if (auto* p = c.get_if<DrawCommand::Path>(); p && p->stroke) out.push_back(p->stroke_width);
  }
  return out;
}

TEST(Glyphs, LineWidthFollowsTheCellSizeAndCoordinatesScale) {
  // Size 10 gives 1.1 and 20 gives 1.7, while 40 and 200 both give 3.0, so the width stops
  // growing. The Add icon's first line carries that width and spans 0.2 to 0.8 of the size at half
  // height: 4 to 16 at y 10 for size 20.
  for (auto [s, w] : {std::pair{20.0f, 1.7f}, {40.0f, 3.0f}, {10.0f, 1.1f}, {200.0f, 3.0f}}) {
    EXPECT_FLOAT_EQ(stroke_width(s), w) << s;
    const auto add = icon_commands(GlyphIcon::Add, s, Rgba{1, 1, 1, 1});
    ASSERT_EQ(add.size(), 2u);
    const auto& l = *add[0].get_if<DrawCommand::Line>();
    EXPECT_FLOAT_EQ(l.width, w);
    EXPECT_FLOAT_EQ(l.x1, 0.2f * s);
    EXPECT_FLOAT_EQ(l.x2, 0.8f * s);
    EXPECT_FLOAT_EQ(l.y1, 0.5f * s);
  }
}

TEST(Glyphs, EveryIconDrawsInsideItsCellInTheCallersColour) {
  const Rgba red{1, 0, 0, 1};
  // Casting each index relies on GlyphIcon values running from 0 to kGlyphIconCount - 1.
  for (std::size_t k = 0; k < kGlyphIconCount; ++k) {
    const auto kind = static_cast<GlyphIcon>(k);
    const auto cmds = icon_commands(kind, 20, red);
    ASSERT_FALSE(cmds.empty()) << k;
    for (const auto& c : cmds) {
      if (auto* l = c.get_if<DrawCommand::Line>()) {
        for (float v : {l->x1, l->y1, l->x2, l->y2}) EXPECT_TRUE(v >= 0 && v <= 20) << k;
        EXPECT_EQ(l->color, red) << k;
      }
      if (auto* p = c.get_if<DrawCommand::Polygon>()) {
        for (auto [x, y] : p->points) EXPECT_TRUE(x >= 0 && x <= 20 && y >= 0 && y <= 20) << k;
        // value_or(red) lets a polygon with no fill or no stroke pass.
        EXPECT_EQ(p->fill.value_or(red), red) << k;
        EXPECT_EQ(p->stroke.value_or(red), red) << k;
      }
    }
  }
  // The cut icon's rings and the save icon's inner box are drawn thinner.
  const auto cut = widths(icon_commands(GlyphIcon::Cut, 20, red));
  ASSERT_EQ(cut.size(), 4u);
  // The first two stroked commands use 1.36, which is 0.8 of the regular 1.7 at size 20.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(cut[i], i < 2 ? 1.36f : 1.7f) << i;
  EXPECT_FLOAT_EQ(widths(icon_commands(GlyphIcon::Save, 20, red)).back(), 1.36f);
}

TEST(Glyphs, ResetArcSeparatingArrowAndZoomOut) {
  // The arc starts at (s/2, s/4) with radius s/4 and ends at (3s/4, s/2); size 13 gives 6.5, 3.25
  // and 9.75, printed without trailing zeros.
  EXPECT_EQ(reset_arc_path(20), "M 10 5 A 5 5 0 1 1 15 10");
  EXPECT_EQ(reset_arc_path(13), "M 6.5 3.25 A 3.25 3.25 0 1 1 9.75 6.5");
  const Rgba c{0.2f, 0.4f, 0.6f, 1};
  EXPECT_EQ(icon_commands(GlyphIcon::ArrowRight, 17, c), icon_commands(GlyphIcon::Separating, 17, c));
  // ZoomIn is ZoomOut plus one trailing command.
  auto in = icon_commands(GlyphIcon::ZoomIn, 20, c);
  in.pop_back();
  EXPECT_EQ(in, icon_commands(GlyphIcon::ZoomOut, 20, c));
  // Eight spokes of the settings wheel, the first pointing right, the second down-right.
  const auto gear = icon_commands(GlyphIcon::Settings, 20, c);
  // Ten commands with the spokes starting at index 2; y grows downward, so a y2 past the centre 10
  // points down.
  ASSERT_EQ(gear.size(), 10u);
  EXPECT_GT(gear[2].get_if<DrawCommand::Line>()->x2, 10.0f);
  EXPECT_GT(gear[3].get_if<DrawCommand::Line>()->y2, 10.0f);
}

TEST(Glyphs, SolarReturnCandlesAndChartKinds) {
  // The candle lines at 3, 5 and 7 are 12 wide at size 200, well above the 3.0 that icon strokes
  // stop at.
  for (auto [s, w] : {std::pair{20.0f, 1.4f}, {200.0f, 12.0f}}) {
    const auto cake = chart_kind_commands(quorin_model::ChartKind::SolarReturn, s);
    ASSERT_EQ(cake.size(), 9u);
    for (std::size_t i : {3u, 5u, 7u}) EXPECT_FLOAT_EQ(cake[i].get_if<DrawCommand::Line>()->width, w) << s;
  }
  // Every one of the 14 chart kinds, cast from 0 to 13, draws something.
  for (std::uint8_t k = 0; k < 14; ++k)
    EXPECT_FALSE(chart_kind_commands(static_cast<quorin_model::ChartKind>(k), 17).empty()) << int(k);
  EXPECT_EQ(group_icon_commands(17).size(), 2u);
  EXPECT_EQ(contact_icon_commands(17).size(), 2u);
}

TEST(Glyphs, BodyCellsAreSymbolsOrShortTexts) {
  for (const char* k : {"mean_node", "ascending_node", "north_node"}) EXPECT_EQ(normalize_body_key(k), "north_node");
  EXPECT_EQ(normalize_body_key("descending_node"), "south_node");
  struct Case {
    const char* key;
    float size;
    const char* text;
    float text_size;
  };
  // The expected text sizes fit 0.62 of the cell size kept within 9..12: 16 gives 9.92, 10 gives
  // 9, and 20 and 30 give 12. "dsc" is not the descendant and shows the same dot as an unknown
  // body, while "desc" shows Dsc.
  for (const Case& c : {Case{"asc", 10, "Asc", 9}, Case{"asc", 30, "Asc", 12}, Case{"dsc", 20, "·", 12},
                        Case{"desc", 20, "Dsc", 12}, Case{"ceres", 16, "·", 9.92f}}) {
    chrome_probe::Laid l(body_view(c.key, c.size, Rgba{1, 1, 1, 1}));
    const auto* t = l.text(c.text);
    ASSERT_TRUE(t) << c.key;
    EXPECT_FLOAT_EQ(t->text->size, c.text_size) << c.key;
    EXPECT_NEAR(l.rect(l.mounted.nodes[0]).width, 1.3f * c.size, 0.5f) << c.key;  // laid out on whole pixels
  }
  // A symbol cell is the painted square and has no text.
  chrome_probe::Laid sun(body_view("sun", 20, Rgba{1, 1, 1, 1}));
  EXPECT_EQ(sun.count([](const auto& n) { return n.text != nullptr; }), 0u);
  EXPECT_EQ(sun.rect(sun.mounted.nodes[0]).width, 20.0f);
  EXPECT_TRUE(sun.mounted.nodes[1].paint);
}

}  // namespace glyphs_test
