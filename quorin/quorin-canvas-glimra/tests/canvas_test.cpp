/*
 * Tests the canvas painter: fitting a square design of a given size into a layout rectangle, glyph
 * substitution and text placement, hit testing that maps clicks back through fit and pan, shape
 * styling, colour quantisation, logging of bad paths, and the clickable view node. Painting tests
 * draw into a scene2d::Scene and read it back with items(), which decodes the scene's encoding
 * into DrawItems in paint order. One static Typesetter serves every test, and LogCapture redirects
 * the painter's log target while a test runs.
 */
#include "quorin_canvas_glimra/canvas.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "glimra_compositor/msg_box.hpp"

namespace quorin_canvas_glimra {
namespace {

using quorin_render::draw::TextAnchor;

glimra_text::Typesetter& typesetter() {
  static glimra_text::Typesetter ts;
  return ts;
}

std::vector<scene2d::DrawItem> items(const scene2d::Scene& scene) {
  std::vector<scene2d::DrawItem> out;
  scene2d::Decoder d(scene.encoding());
  while (auto it = d.next()) out.push_back(std::move(*it));
  return out;
}

// Records the log lines of the painter's target while alive.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    // Only the message text of each record is kept; the receiver captures this, which is why the
    // destructor resets it with an empty receiver.
    base::log::set_receiver("quorin-canvas", [this](const base::log::Record& r) { lines.emplace_back(r.message); });
  }
  ~LogCapture() { base::log::set_receiver("quorin-canvas", {}); }
};

TEST(Fit, ScalesToTheShorterSideCentresAndPans) {
  struct Case {
    glimra_layout::LayoutRect rect;
    float size;
    CanvasView view;
    double s, dx, dy;
  };
  // The scale is the rectangle's shorter side over the design size, times the zoom; the drawing is
  // centred, then shifted by the pan. First case: 600 / 600 · 1 = 1, so dx = (800 − 600) / 2 =
  // 100. Second: scale 0.01 draws 6 × 6, so dx = (800 − 6) / 2 = 397. Third: 300 / 600 · 2 = 1, so
  // the 600-wide drawing starts 150 left of the rectangle's x, plus the pan.
  const Case cases[] = {
      {{0, 0, 800, 600}, 600, {0, 0, 1}, 1.0, 100, 0},
      {{0, 0, 800, 600}, 600, {0, 0, 0}, 0.01, 397, 297},                    // zoom 0 counts as 0.01
      {{10, 20, 300, 600}, 600, {5, -7, 2}, 1.0, 10 - 150 + 5, 20 + 0 - 7},  // overflows the narrow side
      {{0, 0, 720, 720}, 360, {0, 0, 1}, 2.0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto f = fit(c.size, c.view, c.rect);
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->scale, c.s);
    EXPECT_DOUBLE_EQ(f->dx, c.dx);
    EXPECT_DOUBLE_EQ(f->dy, c.dy);
  }
  // A design size of zero or below yields no transform at all.
  EXPECT_FALSE(fit(0, {}, {0, 0, 100, 100}));
  EXPECT_FALSE(fit(-5, {}, {0, 0, 100, 100}));
}

TEST(Fit, ShapesGoThroughTheFitTransform) {
  scene2d::Scene scene;
  const std::vector<DrawCommand> cmds{DrawCommand::Circle{300, 300, 50, 1, Rgba{1, 0, 0, 1}, std::nullopt}};
  paint_fitted(scene, typesetter(), cmds, 600, {}, {0, 0, 800, 600});
  const auto it = items(scene);
  ASSERT_EQ(it.size(), 1u);
  EXPECT_EQ(it[0].transform, (scene2d::Affine{1, 0, 0, 1, 100, 0}));

  scene2d::Scene none;
  paint_fitted(none, typesetter(), cmds, 0, {}, {0, 0, 800, 600});
  paint_fitted(none, typesetter(), {}, 600, {}, {0, 0, 800, 600});
  EXPECT_TRUE(items(none).empty());
}

TEST(Text, GlyphSubstitutionIsExactAndCaseSensitive) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"sun", "\u2609"},          {"Sun", "Sun"},       {"moon", "\u263D"},
      {"earth", "\u2295"},        {"pisces", "\u2653"}, {"south_node", "\u260B"},
      {"lilith", "\u26B8"},       {"mc", "MC"},         {"desc", "Desc"},
      {"mean_node", "mean_node"}, {" sun", " sun"},     {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shown_text(in), out) << in;
}

TEST(Text, AnchorsPlaceTheBox) {
  DrawCommand::Text t{TextAnchor::Middle, 100, 50, 10, {}, "MC"};
  // Middle moves x left by half the box width, 100 − 40 / 2 = 80; in every anchor y is y · scale +
  // offset − font_size / 2.
  TextPlacement p = text_placement(t, "MC", 0, 0, 1);
  EXPECT_DOUBLE_EQ(p.x, 80);
  EXPECT_EQ(p.box_width, 40.0f);
  EXPECT_EQ(p.alignment, 1);
  EXPECT_DOUBLE_EQ(p.y, 45);  // centred vertically on y

  t.anchor = TextAnchor::End;
  // Scale 2 doubles the font size to 20; End puts the box's right edge on the anchor, so x = 205 −
  // 20 and y = 106 − 10.
  p = text_placement(t, "\u2609", 5, 6, 2);  // one character, scaled
  EXPECT_FLOAT_EQ(p.font_size, 20);
  EXPECT_DOUBLE_EQ(p.x, 100 * 2 + 5 - 20);
  EXPECT_EQ(p.box_width, 20.0f);
  EXPECT_EQ(p.alignment, 2);
  EXPECT_DOUBLE_EQ(p.y, 50 * 2 + 6 - 10);

  t.anchor = TextAnchor::Start;
  p = text_placement(t, "MC", 0, 0, 1);
  EXPECT_DOUBLE_EQ(p.x, 100);
  // Start leaves x on the anchor and sets no box width; the alignment codes run 0, 1, 2 for start,
  // middle, end.
  EXPECT_FALSE(p.box_width);
  EXPECT_EQ(p.alignment, 0);
}

TEST(Text, MiddleAnchoredTextIsDrawnCentredOnX) {
  scene2d::Scene scene;
  paint_command(scene, typesetter(), DrawCommand::Text{TextAnchor::Middle, 100, 50, 10, {1, 1, 1, 1}, "MC"},
                scene2d::Affine::identity(), 0, 0, 1);
  glimra_text::TextBlock block;
  block.text = "MC";
  block.size = 10;
  block.line_height = 1;
  const glimra_text::Layout l = glimra_text::layout_block(typesetter(), block);
  const auto& runs = scene.encoding().resources.glyph_runs;
  ASSERT_FALSE(runs.empty());
  const auto& glyphs = scene.encoding().resources.glyphs;
  // Screen x of the first glyph is the run's translation (m[4]) plus the glyph's own offset;
  // adding half the laid-out width must land within half a unit of the anchor x.
  const float first = runs.front().transform.m[4] + glyphs[runs.front().glyphs_begin].x;
  EXPECT_NEAR(first + l.width() / 2, 100.0f, 0.5f);
}

TEST(Hit, NearestTargetWinsRimCountsTiesGoFirst) {
  const std::vector<WheelHit> targets{{"a", 100, 100, 10}, {"b", 120, 100, 10}, {"c", 100, 100, 10}};
  struct Case {
    float px, py;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {90, 100, "a"},   // exactly on a's rim
      {110, 100, "a"},  // on both rims at equal distance: the earlier
      {100, 100, "a"},  // a and c share a centre: the earlier
      {117, 100, "b"},  // inside both, b nearer
      {100, 111, std::nullopt},
  };
  for (const Case& c : cases) {
    // Design size 200 in a 200 × 200 node with the default view gives scale 1 and no offset, so
    // click coordinates are design coordinates. At (100, 111) the nearest centres are 11 away,
    // past radius 10, so there is no key.
    const auto hit = hit_test(targets, 200, {}, c.px, c.py, 200, 200);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, c.key) << c.px << "," << c.py;
  }
  // The outer optional is present because a message can be formed; the inner one is empty because
  // nothing was hit.
  const auto empty = hit_test({}, 200, {}, 1, 1, 200, 200);  // a message with no key
  ASSERT_TRUE(empty);
  EXPECT_FALSE(*empty);
  EXPECT_FALSE(hit_test(targets, 0, {}, 100, 100, 200, 200));
}

TEST(Hit, ClickPointIsMappedBackThroughFitAndPan) {
  // 400 × 200 node, design 100, zoom 2: s = 4, drawing 400 wide, centred in x, offset −100 in y.
  const std::vector<WheelHit> targets{{"sun", 50, 50, 5}};
  const CanvasView view{10, 20, 2};
  // Inverse map: x = (210 − 0 − 10) / 4 = 50 and y = (120 + 100 − 20) / 4 = 50, sun's centre.
  EXPECT_EQ(**hit_test(targets, 100, view, 0 + 50 * 4 + 10, -100 + 50 * 4 + 20, 400, 200), "sun");
  // Without the pan the point maps to (47.5, 70), outside sun's radius of 5, so the message
  // carries no key.
  EXPECT_FALSE(*hit_test(targets, 100, view, 50 * 4, 50 * 4, 400, 200));
}

TEST(Shapes, StylesColoursAndOrder) {
  scene2d::Scene scene;
  const std::vector<DrawCommand> cmds{
      DrawCommand::Line{0, 0, 10, 10, {0.5f, -1, 2, 1}, 1.5f, std::pair{4.0f, 2.0f}},
      DrawCommand::Polygon{2, Rgba{0, 0, 1, 1}, Rgba{0, 1, 0, 1}, {{0, 0}, {5, 0}, {5, 5}}},
      DrawCommand::Polygon{2, Rgba{0, 0, 1, 1}, std::nullopt, {}},  // paints nothing
      DrawCommand::RadialGradient{5, 5, 4, {1, 1, 1, 1}, {0, 0, 0, 0}},
  };
  // Unfitted painting gives one item per stroke or fill in command order: the filled and stroked
  // polygon gives two items, fill first, and the empty polygon none, so four in all.
  paint_commands(scene, typesetter(), cmds);
  const auto it = items(scene);
  ASSERT_EQ(it.size(), 4u);
  EXPECT_TRUE(it[0].is_stroke);
  EXPECT_DOUBLE_EQ(it[0].line_width, 1.5);
  EXPECT_EQ(it[0].dashes, (std::vector<double>{4, 2}));
  EXPECT_EQ(it[0].join, scene2d::Join::Round);
  EXPECT_EQ(it[0].start_cap, scene2d::Cap::Round);
  EXPECT_EQ(it[0].end_cap, scene2d::Cap::Round);
  EXPECT_EQ(it[0].brush.color, (scene2d::Color{128 / 255.0f, 0, 1, 1}));
  EXPECT_FALSE(it[1].is_stroke);  // fill first
  EXPECT_TRUE(it[2].is_stroke);
  EXPECT_TRUE(it[2].dashes.empty());
  EXPECT_EQ(it[3].brush.kind, scene2d::BrushKind::Radial);
  ASSERT_EQ(it[3].brush.stops.size(), 2u);
  EXPECT_DOUBLE_EQ(it[3].brush.r0, 0);
  EXPECT_DOUBLE_EQ(it[3].brush.r1, 4);
}

TEST(Colour, QuantisedToEightBitsRoundingHalvesUp) {
  const std::pair<float, float> cases[] = {
      {0.5f, 128 / 255.0f}, {-3, 0}, {1.7f, 1}, {0.0019f, 0}, {0.002f, 1 / 255.0f}};
  // 0.002 · 255 = 0.51 rounds to 1, while 0.0019 · 255 ≈ 0.48 rounds to 0; out-of-range inputs are
  // clamped to 0..1 first.
  for (const auto& [in, out] : cases) EXPECT_FLOAT_EQ(convert_color({in, in, in, in}).r, out) << in;
}

TEST(Shapes, BadPathIsLoggedAndSkippedOthersPainted) {
  LogCapture log;
  scene2d::Scene scene;
  const std::vector<DrawCommand> cmds{
      DrawCommand::Path{1, Rgba{1, 1, 1, 1}, std::nullopt, "M 0 0 L 10"},
      DrawCommand::Path{1, Rgba{1, 1, 1, 1}, Rgba{0, 0, 0, 1}, "M 0 0 L 10 10 Z"},
  };
  // The first path's L lacks its y coordinate, so its data cannot be parsed; the second has fill
  // and stroke.
  paint_fitted(scene, typesetter(), cmds, 100, {}, {0, 0, 100, 100});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].starts_with("quorin-canvas: path SVG inválido: ")) << log.lines[0];
  EXPECT_GT(log.lines[0].size(), std::string_view("quorin-canvas: path SVG inválido: ").size());
  EXPECT_EQ(items(scene).size(), 2u);  // the good path, filled and stroked
}

struct Msg {
  std::optional<std::string> key;
};

TEST(CanvasView, ClickAfterPaintHitsWithTheNodeSize) {
  std::vector<WheelHit> targets{{"venus", 300, 300, 20}};
  auto v = canvas_view_clickable_ex<Msg>({DrawCommand::Circle{300, 300, 20, 1, Rgba{}, std::nullopt}}, 600,
                                         Rgba{0.2f, 0.3f, 0.4f, 1}, {}, std::move(targets),
                                         [](std::optional<std::string> k) { return Msg{std::move(k)}; });
  const auto& node = v.node();
  ASSERT_TRUE(node.paint && node.rare && node.rare->on_click_at);
  EXPECT_EQ(node.background, (scene2d::Color{0.2f, 0.3f, 0.4f, 1}));
  EXPECT_FALSE((*node.rare->on_click_at)(400, 300));  // not painted yet: no size, no message
  scene2d::Scene scene;
  (*node.paint)(scene, typesetter(), {50, 50, 800, 600});
  // With the 800 × 600 size from paint, design 600 fits at scale 1 and dx 100, so (400, 300) maps
  // to (300, 300), venus's centre.
  auto hit = (*node.rare->on_click_at)(400, 300);
  ASSERT_TRUE(hit);
  EXPECT_EQ(std::move(hit).take<Msg>().key, "venus");
  auto miss = (*node.rare->on_click_at)(10, 10);
  ASSERT_TRUE(miss);
  EXPECT_EQ(std::move(miss).take<Msg>().key, std::nullopt);
}

}  // namespace
}  // namespace quorin_canvas_glimra
