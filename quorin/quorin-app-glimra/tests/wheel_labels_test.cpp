// The sample chart's wheel painted on the CPU, one label or symbol at a time, as the chart view
// and the print draw it: every label's letters stay inside the box the wheel keeps clear for it,
// and no two painted labels, nor a label and a symbol, overlap by more than a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/model/enums.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_canvas_glimra/canvas.hpp"
#include "quorin_render/wheel.hpp"
#include "scene2d/raster.hpp"

namespace wheel_labels_test {

using namespace quorin_app_glimra;
using quorin_render::draw::DrawCommand;
using quorin_render::draw::WheelBox;

struct Ink {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // pixel columns and rows, inclusive
  bool empty() const { return x1 < x0; }
};

// The pixels that the commands [first, first + count) cover, painted alone; with `text_only` the
// label's background is left out.
Ink ink_of(const std::vector<DrawCommand>& cmds, const WheelBox& b, float size, bool text_only) {
  scene2d::Scene scene;
  for (std::size_t i = b.first; i < b.first + b.count; ++i)
    if (!text_only || cmds[i].get_if<DrawCommand::Text>())
      quorin_canvas_glimra::paint_command(scene, chrome_probe::typesetter(), cmds[i], scene2d::Affine::identity(), 0, 0,
                                          1);
  scene2d::RasterTarget t;
  t.resize(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
  scene2d::rasterize(scene, t, scene2d::Color{0, 0, 0, 0});
  Ink ink;
  for (std::uint32_t y = 0; y < t.height; ++y)
    for (std::uint32_t x = 0; x < t.width; ++x)
      if ((t.at(x, y) >> 24) > 64) {  // faint edge shading does not count
        ink.x0 = std::min(ink.x0, static_cast<int>(x));
        ink.y0 = std::min(ink.y0, static_cast<int>(y));
        ink.x1 = std::max(ink.x1, static_cast<int>(x));
        ink.y1 = std::max(ink.y1, static_cast<int>(y));
      }
  return ink;
}

// Pixels shared in the narrower direction (0 when apart).
int shared(const Ink& a, const Ink& b) {
  const int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) + 1;
  const int h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) + 1;
  return std::max(0, std::min(w, h));
}

TEST(WheelLabels, PaintedLabelsStayInTheirBoxesAndApart) {
  const auto chart = engine::sample_chart();
  // With the overlay the program starts with (topocentric: its labels lie on the same wheel).
  const auto render = engine::compute(chart, model::default_overlays(), 1, false, 0, false).model;
  struct Case {
    quorin_render::palette::Palette palette;
    float size;
    bool rim;
  };
  // The chart view at two window sizes, and the print sheet's wheel.
  for (const Case& c : {Case{quorin_render::palette::Palette::dark(), 600, true},
                        Case{quorin_render::palette::Palette::dark(), 430, true},
                        Case{quorin_render::palette::Palette::print(), 528, false}}) {
    SCOPED_TRACE(c.size);
    quorin_render::draw::CompositionOpts o;
    o.palette = c.palette;
    o.size = c.size;
    o.show_rim = c.rim;
    const auto [cmds, layout] = quorin_render::draw::compose_wheel_layout(render, o);
    EXPECT_EQ(layout.unplaced, 0u);
    ASSERT_GE(layout.labels.size(), 20u);  // coordinates, house numbers and the angles' names

    std::vector<Ink> labels, symbols;
    for (const WheelBox& b : layout.labels) {
      const Ink text = ink_of(cmds, b, c.size, true);
      ASSERT_FALSE(text.empty());
      // The letters inside the box, give or take the pixel their edges fall on.
      EXPECT_GE(text.x0 + 1, b.x0);
      EXPECT_LE(text.x1, b.x1 + 1);
      EXPECT_GE(text.y0 + 1, b.y0);
      EXPECT_LE(text.y1, b.y1 + 1);
      labels.push_back(ink_of(cmds, b, c.size, false));
    }
    for (const WheelBox& b : layout.symbols) symbols.push_back(ink_of(cmds, b, c.size, false));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      for (std::size_t j = i + 1; j < labels.size(); ++j) EXPECT_LE(shared(labels[i], labels[j]), 1) << i << " " << j;
      for (std::size_t j = 0; j < symbols.size(); ++j) EXPECT_LE(shared(labels[i], symbols[j]), 1) << i << " s" << j;
    }
  }
}

}  // namespace wheel_labels_test
