/*
 * These tests check PanelSignaturePainter and the PanelStyle colour helpers. They check that
 * gradient ends are shaded and clamped per channel with alpha kept, that the accent line appears
 * only when enabled and wide enough, and that a negative radius still insets the line.
 */
#include <gtest/gtest.h>

#include <memory>

#include <bit>
#include "glimra_compositor/paint_probe.hpp"
#include "glimra_widget_panel/panel.hpp"

namespace {

using namespace glimra_widget_panel;

// What the panel painter draws over `r`.
glimra_compositor::PaintProbe paint(const PanelStyle& s, glimra_layout::LayoutRect r) {
  return glimra_compositor::PaintProbe([&](scene2d::Scene& scene) {
    panel_signature_painter(s)(scene, glimra_compositor::PaintProbe::typesetter(), r);
  });
}

void expect_color(Color got, Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-6);
  EXPECT_NEAR(got.g, want.g, 1e-6);
  EXPECT_NEAR(got.b, want.b, 1e-6);
  EXPECT_NEAR(got.a, want.a, 1e-6);
}

TEST(Panel, GradientColoursClampButKeepAlpha) {
  PanelStyle s{{0.1f, 0.1f, 0.1f, 1}, {1, 0, 0, 1}, 6, 1, 0.05f};
  // A base of 0.1 with a shade of 0.05 gives 0.15 at the top and 0.05 at the bottom.
  expect_color(s.bg_top(), {0.15f, 0.15f, 0.15f, 1});
  expect_color(s.bg_bot(), {0.05f, 0.05f, 0.05f, 1});
  s.bg = {0.02f, 0.98f, 0.5f, 0.4f};
  // 0.98 + 0.05 clamps to 1 and 0.02 - 0.05 clamps to 0. Alpha 0.4 is untouched in both.
  expect_color(s.bg_top(), {0.07f, 1, 0.55f, 0.4f});
  expect_color(s.bg_bot(), {0, 0.93f, 0.45f, 0.4f});
}

TEST(Panel, AccentLineOnlyWhenItFits) {
  const PanelStyle s{{0.1f, 0.1f, 0.1f, 1}, {1, 0, 0, 0.8f}, 14, 0.5f, 0.05f};
  const auto p = paint(s, {10, 20, 100, 50});
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].brush.kind, scene2d::BrushKind::Linear);
  // The gradient runs down to y + h = 20 + 50 = 70.
  EXPECT_DOUBLE_EQ(p.items[0].brush.p1.y, 70);
  EXPECT_EQ(p.items[1].brush.kind, scene2d::BrushKind::Solid);
  // The accent alpha is 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(p.items[1].brush.color.a, 0.4f);

  EXPECT_EQ(paint(s, {0, 0, 32, 50}).items.size(), 1u);  // 32 is not more than 2 × 14 + 4
  PanelStyle off = s;
  off.signature_alpha = 0;
  EXPECT_EQ(paint(off, {0, 0, 100, 50}).items.size(), 1u);
  // A zero-height rect draws nothing.
  EXPECT_TRUE(paint(s, {0, 0, 100, 0}).items.empty());
}

TEST(Panel, NegativeRadiusKeepsTheLineInside) {
  const PanelStyle s{{0.1f, 0.1f, 0.1f, 1}, {1, 0, 0, 1}, -10, 1, 0};
  const auto p = paint(s, {0, 0, 100, 50});
  ASSERT_EQ(p.items.size(), 2u);
  double lo = 1e9, hi = -1e9;
  const auto data = p.items[1].path.data();
  // The path data is read as interleaved float x, y words, and each even word is taken as an x.
  for (std::size_t k = 0; k + 1 < data.size(); k += 2) {
    const double x = std::bit_cast<float>(data[k]);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  // With radius -10 and width 100, the line spans x from 10 to 90.
  EXPECT_DOUBLE_EQ(lo, 10);
  EXPECT_DOUBLE_EQ(hi, 90);
}

}  // namespace
