/*
 * Checks over layers (their region bounds, origin-relative painting, single painting of nested
 * layers and debug output) and the boundary detector that suggests a large subtree once it has
 * stayed unchanged long enough. Each test mounts and lays out a tree, then queries the mounted
 * nodes and layout. The detector keeps its counts between observar calls, so those tests feed
 * frames in order.
 */
#include "glimra_compositor/capas.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "glimra_compositor/sugerencia.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;

TEST(OverLayers, RegionsCoverContentShadowsAndAMargin) {
  // A child that is not an over layer gives no region at all.
  EXPECT_FALSE(over_bbox(Laid(V{}.child(placed(100, 100, 50, 20))).mounted.nodes, Laid(V{}).layout));
  {
    V layer = placed(100, 100, 50, 20);
    layer.over_layer() = true;
    Laid l(V{}.child(std::move(layer)));
    // The region is the rectangle grown by 8 on every side: 100 − 8 = 92, 100 + 50 + 8 = 158, 100
    // + 20 + 8 = 128.
    EXPECT_EQ(over_bbox(l.mounted.nodes, l.layout), (OverRegion{92, 92, 158, 128}));
  }
  {
    V painter = placed(10, 10, 20, 20).paint_over([](auto&, auto&, LayoutRect) {});
    painter.rare().shadow = Shadow{kRed, 6, 0, 4, 0};
    Laid l(V{}.child(std::move(painter)));
    const MountedNode& n = l.mounted.nodes[1];
    // The shadow widens the 10..30 square by 18 left and right and shifts that growth 4 down: 14
    // above (10 − 14 = −4) and 22 below (30 + 22 = 52).
    EXPECT_EQ(node_extent(n, *l.layout.get(n.layout_node)), (OverRegion{-8, -4, 48, 52}));
    // over_bbox adds its 8 margin on top of the shadowed extent: −8 − 8 = −16, 48 + 8 = 56.
    EXPECT_EQ(over_bbox(l.mounted.nodes, l.layout), (OverRegion{-16, -12, 56, 60}));
  }
}

TEST(OverLayers, PaintersGetTheirRectangleRelativeToTheOrigin) {
  std::vector<LayoutRect> got;
  Laid l(V{}.child(placed(300, 200, 40, 30).paint_over([&](auto&, auto&, LayoutRect r) { got.push_back(r); })));
  scene2d::Scene over;
  // The origin is subtracted from the painter's rectangle: 300 − 288 = 12, 200 − 192 = 8.
  EXPECT_TRUE(paint_over_at(over, l.mounted.nodes, l.layout, typesetter(), 288, 192));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (LayoutRect{12, 8, 40, 30}));
  // A tree without a painter paints nothing and reports false.
  EXPECT_FALSE(paint_over_at(over, Laid(V{}.child(boxed(5, 5))).mounted.nodes, l.layout, typesetter(), 0, 0));
}

// The painter skips an over layer met inside a range, so a nested one is painted on its own,
// once, above the outer one.
TEST(OverLayers, NestedLayersArePaintedOnceEach) {
  V inner = placed(10, 10, 20, 20).background(kBlue);
  inner.over_layer() = true;
  V outer = placed(0, 0, 100, 100).background(kRed).child(std::move(inner));
  outer.over_layer() = true;
  Laid l(V{}.child(std::move(outer)));
  scene2d::Scene over;
  EXPECT_TRUE(paint_over_layers_at(over, l.mounted.nodes, l.layout, &typesetter(), {}, {}, 0, 0));
  scene2d::Decoder d(over.encoding());
  std::vector<scene2d::Color> fills;
  while (auto it = d.next()) fills.push_back(it->brush.color);
  // One fill per layer, outer first; painting the inner layer again inside the outer range would
  // add a second blue.
  EXPECT_EQ(fills, (std::vector<scene2d::Color>{kRed, kBlue}));
}

// GLIMRA_DEBUG_OVER is read once per process: CTest runs this with the variable empty and unset.
TEST(OverLayers, DebugLinesFollowTheSwitch) {
  V layer = placed(100, 100, 50, 20);
  layer.over_layer() = true;
  Laid l(V{}.child(std::move(layer)));
  scene2d::Scene over;
  testing::internal::CaptureStderr();
  paint_over_layers_at(over, l.mounted.nodes, l.layout, &typesetter(), {}, {}, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  if (std::getenv("GLIMRA_DEBUG_OVER") != nullptr) {
    EXPECT_TRUE(debug_over_enabled());
    EXPECT_EQ(err,
              "[over] capa #0 idx=1 subtree_end=2 rect=Some(Rect { x: 100.0, y: 100.0, width: 50.0, height: 20.0 })\n"
              "[over] total capas over pintadas: 1 (nodos=2)\n");
  } else {
    EXPECT_FALSE(debug_over_enabled());
    EXPECT_EQ(err, "");
  }
}

// A still subtree of `size` nodes beside a hovered leaf (so that the root is no candidate).
V still_tree(std::size_t size) {
  V sub = boxed(300, 40).text("Carta natal", 12, kBlue);
  for (std::size_t i = 1; i < size; ++i) sub.child(boxed(2, 2).background(kRed));
  return V{}.child(boxed(5, 5)).child(std::move(sub));
}

TEST(Suggestions, AStillSubtreeOfSixteenNodesIsSuggestedFromItsThirtiethFrame) {
  // Sixteen nodes pass the size threshold; fifteen are never suggested however long they stay
  // still.
  for (std::size_t size : {16u, 15u}) {
    Laid l(still_tree(size));
    DetectorBoundaries d;
    std::vector<std::uint32_t> frames;
    for (int f = 1; f <= 31; ++f)
      for (const SugerenciaBoundary& s : d.observar(l.mounted.nodes, l.layout, 1, std::nullopt)) {
        EXPECT_EQ(s.index, 2u);
        EXPECT_EQ(s.nodes, size);
        EXPECT_EQ(s.label, "Carta natal");
        frames.push_back(s.still_frames);
      }
    const std::vector<std::uint32_t> want =
        size == 16 ? std::vector<std::uint32_t>{30, 31} : std::vector<std::uint32_t>{};
    EXPECT_EQ(frames, want) << size;
  }
}

TEST(Suggestions, AChangeOrAHoverRestartsTheCount) {
  Laid still(still_tree(16));
  V changed_tree = still_tree(16);
  changed_tree.node().children[1].children[0].background = kBlue;
  Laid changed(std::move(changed_tree));
  DetectorBoundaries d = DetectorBoundaries::con(16, 3);
  EXPECT_TRUE(d.observar(still.mounted.nodes, still.layout, 1, {}).empty());
  EXPECT_TRUE(d.observar(changed.mounted.nodes, changed.layout, 1, {}).empty());
  EXPECT_TRUE(d.observar(changed.mounted.nodes, changed.layout, 1, {}).empty());
  // The change restarts the count at 1, so the third identical frame of the changed tree is the
  // first suggested.
  EXPECT_EQ(d.observar(changed.mounted.nodes, changed.layout, 1, {}).size(), 1u);
  // Index 3 is the recoloured box inside the subtree, so hovering it suppresses the suggestion.
  EXPECT_TRUE(d.observar(changed.mounted.nodes, changed.layout, 3, {}).empty());  // hovered inside
  EXPECT_TRUE(d.observar(changed.mounted.nodes, changed.layout, 1, {}).empty());  // count 1 again
}

TEST(Suggestions, DescriptionsRoundTheRectangleAndQuoteTheLabel) {
  SugerenciaBoundary s{"Carta natal", 12, 40, {10.4f, 20.6f, 300.2f, 48.2f}, 31};
  // Rectangle values are rounded: 10.4 → 10, 20.6 → 21, 300.2 → 300, 48.2 → 48.
  EXPECT_EQ(describir(s), "  nodo 12 · 40 nodos · (10,21 300×48) · 31 cuadros quieto «Carta natal»");
  s.label = "abcdefghijklmnopqrstuvwxyz0123";
  // Labels are cut to 28 characters: this 30-character one loses its last two.
  EXPECT_TRUE(describir(s).ends_with("quieto «abcdefghijklmnopqrstuvwxyz01»"));
  s.label = "ñandú ñandú ñandú ñandú ñandú ñandú";
  // The cut counts characters, not bytes: four "ñandú " groups (24) plus "ñand" make 28.
  EXPECT_TRUE(describir(s).ends_with("«ñandú ñandú ñandú ñandú ñand»"));
  s.label.reset();
  EXPECT_TRUE(describir(s).ends_with("31 cuadros quieto"));
}

}  // namespace
