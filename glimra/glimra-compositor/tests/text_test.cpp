#include <gtest/gtest.h>

#include <set>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;
using glimra_layout::AvailableSpace;

TextMeasure measure_of(std::string text, bool no_wrap = false) {
  TextSpec t;
  t.text = std::move(text);
  t.size = 16;
  t.no_wrap = no_wrap;
  return TextMeasure::of(t);
}
SizeF measured(const TextMeasure& m, KnownSize known, AvailableSpace w) {
  return measure_text_node(typesetter(), m, known, {w, AvailableSpace::max_content()});
}

TEST(TextMeasure, LimitsComeFromTheKnownWidthOrTheSpace) {
  const TextMeasure m = measure_of("uno dos tres");
  const SizeF one_line = measured(m, {}, AvailableSpace::max_content());
  ASSERT_GT(one_line.width, 0);
  // A known width exactly as wide as the line keeps it on one line (the limit is W + 1).
  EXPECT_EQ(measured(m, {one_line.width, std::nullopt}, AvailableSpace::definite(1)).height, one_line.height);
  // Min-content breaks at every opportunity: the widest word.
  const SizeF widest = measured(measure_of("tres"), {}, AvailableSpace::max_content());
  const SizeF min = measured(m, {}, AvailableSpace::min_content());
  EXPECT_FLOAT_EQ(min.width, widest.width);
  EXPECT_FLOAT_EQ(min.height, 3 * one_line.height);
  // Without wrapping: one line, its trailing spaces counted, whatever the space.
  const SizeF trailing = measured(measure_of("uno dos tres   ", true), {}, AvailableSpace::definite(10));
  EXPECT_GT(trailing.width, one_line.width);
  EXPECT_EQ(trailing.height, one_line.height);
}

// Paints one text node of 200 × 50 and returns the glyph runs' transforms and glyph baselines.
struct PaintedText {
  std::vector<double> run_y;
  std::set<float> baselines;
};
PaintedText paint_text_node(V text, float width = 200) {
  LayoutTree tree;
  V root = V{}.child(boxed(width, 50).child(std::move(text)));
  Mounted m = mount(tree, std::move(root).into_node());
  const auto layout = *tree.compute_with_measure_reciclando(m.root, 400, 300, medidor_de(m, &typesetter()));
  scene2d::Scene scene;
  paint_range(scene, m.nodes, layout, &typesetter(), {}, {}, 0, m.nodes.size(), Affine{});
  PaintedText out;
  scene2d::Decoder d(scene.encoding());
  while (auto it = d.next())
    if (it->tag == scene2d::DrawTag::GlyphRun) out.run_y.push_back(it->transform.f);
  for (const scene2d::Glyph& g : scene.encoding().resources.glyphs) out.baselines.insert(g.y);
  return out;
}

TEST(TextPaint, CentredTextIsCentredVertically) {
  // Size 50/3 at line height 1.2: one line 20 high, in a node 50 high.
  const float size = 50.0f / 3.0f;
  const SizeF line = measured(measure_of("Hola"), {}, AvailableSpace::max_content());
  const auto node = [&](std::uint8_t align) {
    V t = V{}.text_aligned("Hola", size, kRed, align);
    t.style().size.height = px(50);
    t.style().size.width = px(200);
    return t;
  };
  const PaintedText centred = paint_text_node(node(1)), top = paint_text_node(node(0));
  ASSERT_EQ(centred.run_y.size(), 1u);
  ASSERT_EQ(top.run_y.size(), 1u);
  EXPECT_NEAR(line.height * size / 16, 20, 0.01);
  EXPECT_NEAR(centred.run_y[0] - top.run_y[0], 15, 0.01);
}

TEST(TextPaint, NoWrapKeepsOneLineInANarrowNode) {
  const auto node = [](bool no_wrap) {
    V t = V{}.text_aligned("una frase bastante larga", 16, kRed, 0);
    t.text_spec()->no_wrap = no_wrap;
    return t;
  };
  EXPECT_EQ(paint_text_node(node(true), 40).baselines.size(), 1u);
  EXPECT_GT(paint_text_node(node(false), 40).baselines.size(), 1u);
}

}  // namespace
