/*
 * Checks the shimmer's phase and band arithmetic and the single gradient fill painted for a
 * placeholder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glimra_widget_skeleton/skeleton.hpp"

namespace {

using namespace glimra_widget_skeleton;

TEST(Skeleton, PhaseAndBand) {
  const float inf = std::numeric_limits<float>::infinity();
  // 0.7 s is half of a 1.4 s sweep, while whole sweeps and invalid times give 0.
  for (auto [t, phase] :
       {std::pair{0.7f, 0.5}, {1.4f, 0.0}, {2.1f, 0.5}, {-1.0f, 0.0}, {0.0f, 0.0}, {inf, 0.0}, {std::nanf(""), 0.0}}) {
    EXPECT_NEAR(progreso_shimmer(t), phase, 1e-6) << t;
  }
  struct Case {
    double w, phase, start, end;
  };
  // The band is max(w/2, 40), so width 200 gives 100 and phase 0 spans −100..0. Width 60 gives a
  // band of 40 and a start of 100·0.5 − 40 = 10. Phase 3 clamps to 1.
  for (const Case& c : {Case{200, 0, -100, 0}, Case{200, 1, 200, 300}, Case{60, 0.5, 10, 50}, Case{200, 3, 200, 300},
                        Case{200, std::nan(""), -100, 0}}) {
    auto [s, e] = banda_shimmer(c.w, c.phase);
    EXPECT_DOUBLE_EQ(s, c.start) << c.w << " " << c.phase;
    EXPECT_DOUBLE_EQ(e, c.end);
  }
}

TEST(Skeleton, FillsItsParentWithTheSweep) {
  const SkeletonPalette pal{{0.1f, 0.1f, 0.1f, 1}, {0.3f, 0.3f, 0.3f, 1}};
  auto v = skeleton_view<int>(pal);
  EXPECT_EQ(v.node().style.position, glimra_layout::Position::Absolute);
  EXPECT_EQ(v.node().style.size.width.value, 100);

  scene2d::Scene scene;
  // Phase 0.5 on width 60 puts the band at 10..50, shifted by x = 10 to 20..60, on the row's
  // middle y of 35.
  paint_skeleton(scene, {10, 20, 60, 30}, pal, 0.7f);
  scene2d::Decoder d(scene.encoding());
  auto it = d.next();
  ASSERT_TRUE(it);
  EXPECT_EQ(it->brush.kind, scene2d::BrushKind::Linear);
  EXPECT_DOUBLE_EQ(it->brush.p0.x, 20);
  EXPECT_DOUBLE_EQ(it->brush.p1.x, 60);
  EXPECT_DOUBLE_EQ(it->brush.p0.y, 35);
  ASSERT_EQ(it->brush.stops.size(), 3u);
  EXPECT_EQ(it->brush.stops[1].color, pal.highlight);
  EXPECT_FALSE(d.next());

  scene2d::Scene none;
  // Zero width paints nothing.
  paint_skeleton(none, {0, 0, 0, 30}, pal, 0.7f);
  EXPECT_FALSE(scene2d::Decoder(none.encoding()).next());
}

}  // namespace
