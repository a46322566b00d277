/*
 * Checks the compositor's painting by building view trees with the shared builders, mounting them,
 * laying them out in a 400 × 300 window, painting them into a scene and decoding the scene back
 * into draw items. Most tests count items by tag and compare colours, layer alpha or path bounds
 * under each item's transform. Helpers such as node_rrect, resolve_node_transform, clip_shape and
 * mask_tile_positions are also called directly with numbers worked out by hand. The last tests run
 * the scene through the rasteriser and probe single pixels, for nested clips and for combined
 * masks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "scene2d/raster.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;
using scene2d::DrawItem;
using scene2d::DrawTag;

// A laid-out tree and what painting it records.
struct Painted {
  LayoutTree tree;
  Mounted mounted;
  glimra_layout::ComputedLayout layout;
  scene2d::Scene scene;
  // Every item decoded from the scene's encoding, in painting order; of() filters this list by
  // tag.
  std::vector<DrawItem> items;

  // Mounts, lays out and paints in one go. hovered and drop are node indices passed through to
  // painting, and start and end bound the range of nodes painted; end defaults to the number of
  // mounted nodes.
  explicit Painted(V root, std::optional<std::size_t> hovered = {}, std::optional<std::size_t> drop = {},
                   std::size_t start = 0, std::optional<std::size_t> end = {}) {
    mounted = mount(tree, std::move(root).into_node());
    layout = *tree.compute_with_measure_reciclando(mounted.root, 400, 300, medidor_de(mounted, nullptr));
    // The identity transform leaves coordinates in layout space, so bounds can be compared with
    // layout numbers directly.
    paint_range(scene, mounted.nodes, layout, nullptr, hovered, drop, start, end.value_or(mounted.nodes.size()),
                Affine{});
    scene2d::Decoder d(scene.encoding());
    while (auto it = d.next()) items.push_back(*it);
  }
  // The pointers point into items, so they are valid only while this Painted lives and items is
  // unchanged.
  std::vector<const DrawItem*> of(DrawTag tag) const {
    std::vector<const DrawItem*> out;
    for (const DrawItem& i : items)
      if (i.tag == tag) out.push_back(&i);
    return out;
  }
};

// The bounding box of a decoded path under its transform.
scene2d::Rect bounds(const DrawItem& it) {
  // Starts inverted so that the first point sets every side; a path with no points comes back with
  // x0 > x1.
  scene2d::Rect r{1e9, 1e9, -1e9, -1e9};
  const auto data = it.path.data();
  // Path data is a run of 32-bit words read in pairs as x and y floats, and the k + 1 bound skips
  // a trailing odd word. Each point goes through the item's transform, so a scaled or rotated item
  // gives the box of its transformed points.
  for (std::size_t k = 0; k + 1 < data.size(); k += 2) {
    const scene2d::Point p =
        it.transform * scene2d::Point{std::bit_cast<float>(data[k]), std::bit_cast<float>(data[k + 1])};
    r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
  }
  return r;
}

void expect_rect_near(scene2d::Rect got, scene2d::Rect want, double tol = 1e-3) {
  EXPECT_NEAR(got.x0, want.x0, tol);
  EXPECT_NEAR(got.y0, want.y0, tol);
  EXPECT_NEAR(got.x1, want.x1, tol);
  EXPECT_NEAR(got.y1, want.y1, tol);
}

// Opaque white (all four bytes 255) where on(x, y) is true, and all-zero, fully transparent,
// everywhere else.
scene2d::Image solid_image(std::uint32_t w, std::uint32_t h, std::function<bool(std::uint32_t, std::uint32_t)> on) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (on(x, y)) std::fill_n(px.begin() + (static_cast<std::size_t>(y) * w + x) * 4, 4, 255);
  return scene2d::Image::from_rgba8(w, h, std::move(px));
}

TEST(Paint, OpacityIsClampedIntoTheLayerAlpha) {
  // Opacity 1.7 is expected as layer alpha 1, −0.2 as 0, and 0.4 unchanged; each node opens
  // exactly one layer and closes it once.
  for (auto [opacity, alpha] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
    V v = boxed(10, 10);
    v.opacity() = opacity;
    Painted p(std::move(v));
    ASSERT_EQ(p.of(DrawTag::BeginLayer).size(), 1u);
    EXPECT_FLOAT_EQ(p.of(DrawTag::BeginLayer)[0]->alpha, alpha);
    EXPECT_EQ(p.of(DrawTag::EndLayer).size(), 1u);
  }
}

TEST(Paint, RoundedRectanglesShrinkTheirRadii) {
  // The radius 12 is capped at half the shorter side: 10 / 2 = 5.
  const scene2d::RoundedRect fill = node_rrect({0, 0, 20, 10}, 12, std::nullopt, 0);
  EXPECT_EQ(fill.radii, scene2d::RoundedRectRadii::all(5));
  // The last argument insets the rectangle by 2 on each side and takes 2 off the radius: 10 − 2 =
  // 8.
  const scene2d::RoundedRect border = node_rrect({0, 0, 100, 50}, 10, std::nullopt, 2);
  EXPECT_EQ(border.rect, (scene2d::Rect{2, 2, 98, 48}));
  EXPECT_EQ(border.radii, scene2d::RoundedRectRadii::all(8));
  // Per-corner radii lose the inset too, clamped at zero (1 − 2 → 0, 0 − 2 → 0). The others are
  // capped at half the shorter side of the inset rectangle, so 28 and 38 both become 46 / 2 = 23.
  const scene2d::RoundedRect corners = node_rrect({0, 0, 100, 50}, 3, std::array<double, 4>{1, 30, 40, 0}, 2);
  EXPECT_EQ(corners.radii, (scene2d::RoundedRectRadii{0, 23, 23, 0}));

  // The border is stroked along the inset rectangle, with its width.
  Painted p(boxed(100, 50).radius(10).border(4, kRed));
  // A border of width 4 is inset by half its width, 2, so the centre line of the stroke lies on
  // {2, 2, 98, 48}.
  const auto strokes = p.of(DrawTag::Path);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_TRUE(strokes[0]->is_stroke);
  EXPECT_DOUBLE_EQ(strokes[0]->line_width, 4);
  expect_rect_near(bounds(*strokes[0]), {2, 2, 98, 48});
}

TEST(Paint, ImagesFitTheirNode) {
  const scene2d::Image img = solid_image(200, 100, [](auto, auto) { return true; });
  struct Case {
    std::uint8_t fit;
    scene2d::Rect drawn;
  };
  // A 200 × 100 image in a 100 × 100 node. Fit 4 scales it by 0.5 to 100 × 50, centred at y 25.
  // Fits 1 and 3 leave it 200 × 100 and centred, so it spills 50 past each side. Fit 2 stretches
  // it to the node box. In every case one layer bounded by the node clips the overflow.
  for (const Case& c : {Case{4, {0, 25, 100, 75}}, Case{1, {-50, 0, 150, 100}}, Case{2, {0, 0, 100, 100}},
                        Case{3, {-50, 0, 150, 100}}}) {
    V v = boxed(100, 100);
    v.rare().image = img;
    v.rare().image_fit = c.fit;
    Painted p(std::move(v));
    const auto paths = p.of(DrawTag::Path);
    ASSERT_EQ(paths.size(), 1u) << int(c.fit);
    expect_rect_near(bounds(*paths[0]), c.drawn);
    ASSERT_EQ(p.of(DrawTag::BeginLayer).size(), 1u);  // clipped to the node
    expect_rect_near(bounds(*p.of(DrawTag::BeginLayer)[0]), {0, 0, 100, 100});
  }
}

TEST(Paint, NodeTransformsTurnAboutTheirOrigin) {
  const LayoutRect r{10, 10, 20, 20};
  // With no transform, translation or origin there is nothing to resolve, and the result is empty.
  EXPECT_FALSE(resolve_node_transform({}, {}, {}, r));
  // Scaled by 2 about the centre (20, 20): the top-left corner goes to (0, 0).
  const scene2d::Point corner_pt{10, 10};
  // r is at x 10, y 10 and is 20 × 20, so its centre is (20, 20); (10, 10) maps to 20 + 2 × (10 −
  // 20) = 0 on each axis.
  EXPECT_EQ(*resolve_node_transform(Affine::scale(2), {}, {}, r) * corner_pt, (scene2d::Point{0, 0}));
  // About the top-left corner it stays; a translation by half the width moves everything by 10.
  const std::array<double, 4> corner{0, 0, 0, 0};
  EXPECT_EQ(*resolve_node_transform(Affine::scale(2), {}, corner, r) * corner_pt, corner_pt);
  // The pair is a fraction of the box size: 0.5 × 20 = 10 along x.
  EXPECT_EQ(*resolve_node_transform({}, std::pair{0.5, 0.0}, {}, r) * corner_pt, (scene2d::Point{20, 10}));
  // Painting uses it: the fill of a node rotated half a turn covers the same box.
  V v = V{}.child(boxed(10, 10)).child(boxed(20, 20).background(kRed));
  v.node().children[1].rare_mut().transform = Affine::scale(-1);
  Painted p(std::move(v));
  expect_rect_near(bounds(*p.of(DrawTag::Path).at(0)), {10, 0, 30, 20});
}

TEST(Paint, ExtraShadowsAreDrawnLastFirstAndOnlyOuterOnes) {
  V v = boxed(50, 50);
  v.rare().shadows = {{ShadowKind::Outer, kRed, 4, 0, 2, 0},
                      {ShadowKind::Inner, kRed, 4, 0, 2, 0},
                      {ShadowKind::Outer, kBlue, 8, 3, 3, 2}};
  v.rare().shadow = Shadow{Color{0, 1, 0, 1}, 1, 0, 0, 0};
  Painted p(std::move(v).radius(6));
  const auto blurs = p.of(DrawTag::BlurredRoundedRect);
  // Expected order: the single shadow field first, then the shadow list from its last entry back
  // to its first, with the inner entry left out. With 8, 3, 3 and 2, the blue entry's 50 × 50 box
  // moves to {3, 3, 53, 53} and grows by 2 to {1, 1, 55, 55}. Its corner radius becomes 6 + 2 = 8,
  // and its standard deviation equals the 8.
  ASSERT_EQ(blurs.size(), 3u);
  EXPECT_EQ(blurs[0]->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(blurs[1]->color, kBlue);
  EXPECT_EQ(blurs[2]->color, kRed);
  EXPECT_EQ(blurs[1]->rect, (scene2d::Rect{1, 1, 55, 55}));  // moved by (3, 3), grown by 2
  EXPECT_DOUBLE_EQ(blurs[1]->radius, 8);
  EXPECT_DOUBLE_EQ(blurs[1]->std_dev, 8);
}

TEST(Paint, FillPrecedence) {
  const Color hover{0, 1, 0, 1};
  const auto node = [&](bool with_hover) {
    V v = boxed(20, 20).background(kRed);
    if (with_hover) v.hover_fill() = hover;
    v.rare().gradient = scene2d::Gradient::linear({0, 0}, {1, 0}, {{0, kRed}, {1, kBlue}});
    return v;
  };
  const auto fill_of = [](const Painted& p) { return p.of(DrawTag::Path).at(0)->brush; };
  // Hovered index 0 is this node, so its hover colour wins over the gradient; without a hover
  // index the gradient is used.
  EXPECT_EQ(fill_of(Painted(node(true), 0)).color, hover);  // hover beats the gradient
  EXPECT_EQ(fill_of(Painted(node(true))).kind, scene2d::BrushKind::Linear);
  // The gradient spans the node box: its start maps to the node's left edge.
  const scene2d::DecodedBrush g = fill_of(Painted(V{}.child(boxed(5, 5)).child(node(false))));
  // The node follows a 5-wide sibling and is 20 wide, so the gradient's unit points x 0 and x 1
  // map to 5 and 5 + 20 = 25.
  EXPECT_EQ(g.transform * g.p0, (scene2d::Point{5, 0}));
  EXPECT_EQ(g.transform * g.p1, (scene2d::Point{25, 0}));
  // A drop target without its own fills takes the background.
  V plain = boxed(20, 20).background(kRed);
  // Drop index 0 on a node that has only a background still yields the red background.
  EXPECT_EQ(fill_of(Painted(std::move(plain), std::nullopt, 0)).color, kRed);
}

TEST(Paint, OverLayerSubtreesArePaintedOnlyByTheirOwnRange) {
  const auto tree = [] {
    V over = boxed(10, 10).background(kBlue).child(boxed(5, 5).background(kBlue));
    over.over_layer() = true;
    return V{}.child(boxed(10, 10).background(kRed)).child(std::move(over)).child(boxed(10, 10).background(kRed));
  };
  Painted whole(tree());
  ASSERT_EQ(whole.of(DrawTag::Path).size(), 2u);
  for (const DrawItem* i : whole.of(DrawTag::Path)) EXPECT_EQ(i->brush.color, kRed);
  // Range [2, 4) holds only the over-layer node and its child, which come right after the first
  // red box. A full paint skips that subtree and leaves just the two red boxes.
  Painted own(tree(), {}, {}, 2, 4);
  ASSERT_EQ(own.of(DrawTag::Path).size(), 2u);
  for (const DrawItem* i : own.of(DrawTag::Path)) EXPECT_EQ(i->brush.color, kBlue);
}

TEST(Paint, StickyNodesStayInsideTheirClippingContainer) {
  // A clipping container at y 100 whose content is scrolled up by 50: the sticky header sits at
  // y 70, 30 above the container's top, and is drawn 30 lower.
  const auto tree = [](bool container_clips) {
    V header = boxed(50, 20).background(kRed);
    header.rare().sticky = Sticky{0.0f, {}, {}, {}};
    V content = V{}.child(boxed(50, 20)).child(std::move(header));
    content.style().flex_direction = glimra_layout::FlexDirection::Column;
    // The container starts at y 100, below the 100-high first child. Margin −50 pulls the content
    // up to 50, and the header, after a 20-high box, starts at 70.
    content.style().margin.top = px(-50);
    V container = boxed(100, 100).child(std::move(content));
    container.style().flex_direction = glimra_layout::FlexDirection::Column;
    container.clip() = container_clips;
    V root = V{}.child(boxed(10, 100)).child(std::move(container));
    root.style().flex_direction = glimra_layout::FlexDirection::Column;
    return root;
  };
  Painted clipped(tree(true));
  expect_rect_near(bounds(*clipped.of(DrawTag::Path).at(0)), {0, 100, 50, 120});
  // Without a clipping ancestor the header is measured against y = 0 and stays where it is.
  Painted free(tree(false));
  expect_rect_near(bounds(*free.of(DrawTag::Path).at(0)), {0, 70, 50, 90});
}

TEST(ClipShapes, FromTheClipBox) {
  // Builds a clip shape from the rare fields set by set, pushes it as a layer's clip path and
  // returns the bounds of the decoded item. value() throws if no shape came back.
  const auto box_of = [](LayoutRect r, auto set) {
    ViewRare rare;
    set(rare);
    const std::optional<ClipShape> s = clip_shape(r, rare);
    DrawItem it;
    scene2d::Scene scene;
    scene.push_layer({}, 1, Affine{}, s.value().path);
    return bounds(*scene2d::Decoder(scene.encoding()).next());
  };
  expect_rect_near(box_of({0, 0, 100, 50}, [](ViewRare& r) { r.clip_margin = Insets{4, 4, 4, 4}; }), {4, 4, 96, 46});
  // Insets are read top, right, bottom, left: 1 off the top, 2 off the right (98), 3 off the
  // bottom (47) and 4 off the left.
  expect_rect_near(box_of({0, 0, 100, 50}, [](ViewRare& r) { r.clip_inset = Insets{1, 2, 3, 4}; }), {4, 1, 98, 47});
  // Ellipses centred at 50 % / 50 % of a 200 × 100 box: closest side, farthest side, own axes.
  struct EllipseCase {
    std::uint8_t kx, ky;
    double rx, ry;
  };
  // For the 200 × 100 box centred at (100, 50), kinds 1, 1 give a radius of 50 on both axes, kinds
  // 2, 2 give 100 on both, and kinds 3, 4 give 100 across and 50 down.
  for (const EllipseCase& c : {EllipseCase{1, 1, 50, 50}, EllipseCase{2, 2, 100, 100}, EllipseCase{3, 4, 100, 50}}) {
    const scene2d::Rect b =
        box_of({0, 0, 200, 100}, [&](ViewRare& r) { r.clip_ellipse = ClipEllipse{{0, 50}, {0, 50}, {c.kx}, {c.ky}}; });
    EXPECT_NEAR(b.width() / 2, c.rx, 1e-3);
    EXPECT_NEAR(b.height() / 2, c.ry, 1e-3);
    EXPECT_NEAR(b.x0 + b.width() / 2, 100, 1e-3);
  }
  const scene2d::Rect diag = box_of({0, 0, 300, 400}, [](ViewRare& r) {
    ShapeRadius half_diagonal{0, 0, 0, 0, 50};
    r.clip_ellipse = ClipEllipse{{0, 50}, {0, 50}, half_diagonal, half_diagonal};
  });
  // The 300 × 400 box has a diagonal of 500, and the expected radius is 0.5 × 500 / √2 = 176.7767.
  EXPECT_NEAR(diag.width() / 2, 176.7767, 1e-3);
  // The polygon of (50 %, 0), (100 %, 100 %), (0, 100 %) and the SVG triangle moved to the box.
  ViewRare poly;
  poly.clip_polygon = ClipPolygon{scene2d::Fill::EvenOdd, {{0, 50, 0, 0}, {0, 100, 0, 100}, {0, 0, 0, 100}}};
  // The box is at x 10, y 20 and is 100 × 40, so (50 %, 0) → (60, 20), (100 %, 100 %) → (110, 60)
  // and (0, 100 %) → (10, 60); four path elements are expected for the three points.
  const ClipShape tri = *clip_shape({10, 20, 100, 40}, poly);
  ASSERT_EQ(tri.path.elements().size(), 4u);
  EXPECT_EQ(tri.path.elements()[0].p[0], (scene2d::Point{60, 20}));
  EXPECT_EQ(tri.path.elements()[1].p[0], (scene2d::Point{110, 60}));
  EXPECT_EQ(tri.path.elements()[2].p[0], (scene2d::Point{10, 60}));
  EXPECT_EQ(tri.rule, scene2d::Fill::EvenOdd);
  ViewRare svg;
  svg.clip_svg = ClipSvg{scene2d::Fill::NonZero, "M0 0 L10 0 L10 10 Z"};
  // SVG coordinates are offset by the box origin (100, 100), so L10 0 lands at (110, 100).
  const ClipShape moved = *clip_shape({100, 100, 50, 50}, svg);
  EXPECT_EQ(moved.path.elements()[1].p[0], (scene2d::Point{110, 100}));
  EXPECT_EQ(moved.path.elements()[2].p[0], (scene2d::Point{110, 110}));
  svg.clip_svg->data = "M0 0 L10 banana";
  // Data that fails to parse yields no shape at all, not a partial path.
  EXPECT_FALSE(clip_shape({0, 0, 50, 50}, svg));
}

TEST(ClipShapes, BadSvgDataLeavesTheChildrenUnclipped) {
  V v = boxed(50, 50).child(boxed(10, 10).background(kRed));
  // With clip set but an unparsable clip path, no clipping layer is pushed and the red child is
  // still painted.
  v.clip() = true;
  v.rare().clip_svg = ClipSvg{scene2d::Fill::NonZero, "Q 1"};
  Painted p(std::move(v));
  EXPECT_TRUE(p.of(DrawTag::BeginLayer).empty());
  EXPECT_EQ(p.of(DrawTag::Path).size(), 1u);
}

TEST(Masks, TilesRepeatFromTheirOffset) {
  // From offset 35 the positions step back by 30 until one starts at or before 0 (5, then −25),
  // then step forward while they stay below 100.
  EXPECT_EQ(mask_tile_positions(35, 30, 100, true), (std::vector<double>{-25, 5, 35, 65, 95}));
  EXPECT_EQ(mask_tile_positions(0, 16, 40, true), (std::vector<double>{0, 16, 32}));
  // Without repeating, only the offset itself is returned.
  EXPECT_EQ(mask_tile_positions(35, 30, 100, false), (std::vector<double>{35}));
  // A 0.01 step across 1e9 is expected to stop at 4096 positions.
  EXPECT_EQ(mask_tile_positions(0, 0.01, 1e9, true).size(), 4096u);

  // 16 × 16 at natural size, repeated both ways over 100 × 40: 7 × 3 tiles from (0, 0).
  MaskPlacement place;
  place.repeat_x = place.repeat_y = true;
  scene2d::Scene s;
  draw_mask_layer(s, solid_image(16, 16, [](auto, auto) { return true; }), {0, 0, 100, 40}, Affine{}, place);
  std::vector<scene2d::Rect> tiles;
  scene2d::Decoder d(s.encoding());
  while (auto it = d.next()) tiles.push_back(bounds(*it));
  // ceil(100 / 16) = 7 columns times ceil(40 / 16) = 3 rows gives 21 tiles.
  ASSERT_EQ(tiles.size(), 21u);
  EXPECT_EQ(tiles[0], (scene2d::Rect{0, 0, 16, 16}));
  EXPECT_EQ(tiles[1], (scene2d::Rect{0, 16, 16, 32}));  // y inside x
  // Without a placement the image is stretched over the area.
  scene2d::Scene stretched;
  // An empty placement draws one item stretched over the whole area.
  draw_mask_layer(stretched, solid_image(16, 16, [](auto, auto) { return true; }), {5, 5, 105, 45}, Affine{}, {});
  expect_rect_near(bounds(*scene2d::Decoder(stretched.encoding()).next()), {5, 5, 105, 45});
}

// On pixels, through the rasteriser.
scene2d::RasterTarget raster(V root, std::uint32_t w, std::uint32_t h) {
  Painted p(std::move(root));
  scene2d::RasterTarget t;
  t.resize(w, h);
  // The clear colour is transparent black, so any pixel that no item covers keeps alpha 0.
  scene2d::rasterize(p.scene, t, Color{0, 0, 0, 0});
  return t;
}
// Pixels are packed with alpha in the top byte, so 0xffff0000 is opaque, full red, with no green
// or blue.
bool red_at(const scene2d::RasterTarget& t, std::uint32_t x, std::uint32_t y) { return t.at(x, y) == 0xffff0000u; }
bool empty_at(const scene2d::RasterTarget& t, std::uint32_t x, std::uint32_t y) { return t.at(x, y) >> 24 == 0; }

TEST(PaintPixels, OnlyThreeNestedClipsClip) {
  // Four nested 100 × 100 clipping nodes trimming the top, right, bottom and left by 20 in turn.
  V inner = boxed(100, 100).background(kRed);
  const Insets trims[] = {{20, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 20, 0}, {0, 0, 0, 20}};
  // Built inside out from k = 3, so the outermost wrapper trims the top and the innermost wrapper
  // trims the left.
  for (int k = 3; k >= 0; --k) {
    V wrap = boxed(100, 100).child(std::move(inner));
    wrap.clip() = true;
    wrap.rare().clip_inset = trims[k];
    inner = std::move(wrap);
  }
  const scene2d::RasterTarget t = raster(std::move(inner), 100, 100);
  // The top, right and bottom bands, trimmed by the outer three wrappers, stay empty.
  EXPECT_TRUE(empty_at(t, 50, 10));
  EXPECT_TRUE(empty_at(t, 90, 50));
  EXPECT_TRUE(empty_at(t, 50, 90));
  EXPECT_TRUE(red_at(t, 10, 50));  // the fourth clip has no effect
  EXPECT_TRUE(red_at(t, 50, 50));
}

TEST(PaintPixels, MaskListsCombine) {
  // A is opaque white on the left half, B on the top half: [A add, B subtract] keeps the
  // bottom-left quarter, in luminance and in alpha mode alike.
  const scene2d::Image a = solid_image(40, 40, [](auto x, auto) { return x < 20; });
  const scene2d::Image b = solid_image(40, 40, [](auto, auto y) { return y < 20; });
  for (bool alpha_mode : {false, true}) {
    V v = boxed(40, 40).background(kRed);
    v.rare().mask_image = a;
    v.rare().masks = {{a, MaskCompose::Add}, {b, MaskCompose::Subtract}};
    if (alpha_mode) {
      MaskPlacement place;
      // Cover on a 40 × 40 image over a 40 × 40 node scales by max(40 / 40, 40 / 40) = 1, so the
      // image's halves line up with the node's.
      place.size.kind = MaskSize::Kind::Cover;
      place.alpha_mode = true;
      v.rare().mask_placement = place;
    }
    const scene2d::RasterTarget t = raster(std::move(v), 40, 40);
    EXPECT_TRUE(red_at(t, 10, 30)) << alpha_mode;
    EXPECT_TRUE(empty_at(t, 10, 10)) << alpha_mode;
    EXPECT_TRUE(empty_at(t, 30, 30)) << alpha_mode;
    EXPECT_TRUE(empty_at(t, 30, 10)) << alpha_mode;
  }
}

}  // namespace
