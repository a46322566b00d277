/*
 * Tests the repaint cache through paint_cached, comparing its output with uncached paint_range and
 * checking the cache's hit, miss and size counters. In scene_with, node 0 is the root, 1 the
 * spacer, 2 boundary 7, 3 its red square and 4 its label. The boundary's range therefore starts at
 * 2, and hovering node 3 lands inside it. The tests also check that boundary_hash changes with
 * each painted attribute and with changes anywhere in a large boundary.
 */
#include "glimra_compositor/cache.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;
using scene2d::DrawTag;

// Packs (hits, misses) so both compare in one expectation.
std::pair<std::uint64_t, std::uint64_t> counts(std::uint64_t a, std::uint64_t b) { return {a, b}; }

// One laid-out frame of a tree, painted through a cache.
struct Frame : Laid {
  using Laid::Laid;
  scene2d::Scene paint(RepaintCache& cache, std::optional<std::size_t> hovered = {}) const {
    scene2d::Scene s;
    // No drop target is passed.
    paint_cached(s, mounted.nodes, layout, &typesetter(), hovered, std::nullopt, cache);
    return s;
  }
};

// A spacer of `shift` pixels, then boundary 7 (a box holding a red square and a label).
V scene_with(float shift, const std::function<void(V&)>& tweak_square = {}) {
  // The tweak touches only the red square, node 3.
  V square = boxed(20, 20).background(kRed);
  if (tweak_square) tweak_square(square);
  return V{}
      .child(boxed(shift, 10))
      .child(boxed(100, 60).repaint_boundary(7).child(std::move(square)).child(V{}.text("hola", 12, kBlue)));
}

// The x of the first filled path, under its transform.
double first_fill_x(const scene2d::Scene& s) {
  scene2d::Decoder d(s.encoding());
  while (auto it = d.next()) {
    if (it->tag != DrawTag::Path) continue;
    const auto data = it->path.data();
    // Path data holds float bits. The first pair is the first point, mapped through the item's
    // transform into scene coordinates.
    return (it->transform * scene2d::Point{std::bit_cast<float>(data[0]), std::bit_cast<float>(data[1])}).x;
  }
  // Returns -1 when the scene holds no filled path.
  return -1;
}

TEST(RepaintCache, WithoutBoundariesItPaintsLikeTheRangeAndDropsOldFragments) {
  RepaintCache cache;
  Frame(scene_with(10)).paint(cache);
  // One fragment, for boundary 7.
  ASSERT_EQ(cache.len(), 1u);

  Frame plain(V{}.child(boxed(20, 20).background(kRed)).child(V{}.text("hola", 12, kBlue)));
  const scene2d::Scene cached = plain.paint(cache);
  scene2d::Scene direct;
  paint_range(direct, plain.mounted.nodes, plain.layout, &typesetter(), {}, {}, 0, plain.mounted.nodes.size(), {});
  // Without boundaries, cached painting matches paint_range's encoding exactly, and the now unused
  // fragment is dropped.
  EXPECT_EQ(cached.encoding().draw_tags, direct.encoding().draw_tags);
  EXPECT_EQ(cached.encoding().draw_data, direct.encoding().draw_data);
  EXPECT_EQ(cached.encoding().path_data, direct.encoding().path_data);
  EXPECT_EQ(cache.len(), 0u);
}

TEST(RepaintCache, AMovedBoundaryHitsAndIsDrawnAtItsNewPlace) {
  RepaintCache cache;
  const scene2d::Scene first = Frame(scene_with(10)).paint(cache);
  // The first frame misses and stores the fragment.
  EXPECT_EQ(counts(cache.hits(), cache.misses()), counts(0, 1));
  const scene2d::Scene moved = Frame(scene_with(50)).paint(cache);
  // Widening the spacer from 10 to 50 moves the boundary without changing its hash, so it hits.
  EXPECT_EQ(counts(cache.hits(), cache.misses()), counts(1, 1));
  // The red square's first point follows the spacer width: 10, then 50.
  EXPECT_DOUBLE_EQ(first_fill_x(first), 10);
  EXPECT_DOUBLE_EQ(first_fill_x(moved), 50);
  // The same frame drawn without the cache.
  Frame again(scene_with(50));
  scene2d::Scene direct;
  paint_range(direct, again.mounted.nodes, again.layout, &typesetter(), {}, {}, 0, again.mounted.nodes.size(), {});
  EXPECT_EQ(moved.encoding().draw_tags, direct.encoding().draw_tags);
}

TEST(RepaintCache, EveryPaintedAttributeEntersTheHash) {
  const auto hash_of = [](const std::function<void(V&)>& tweak) {
    Frame f(scene_with(10, tweak));
    // Hashes boundary 7, from node 2 through its subtree end, at its origin (10, 0).
    return boundary_hash(f.mounted.nodes, f.layout, 2, f.mounted.nodes[2].subtree_end, 10, 0);
  };
  const std::uint64_t base = hash_of({});
  // Equal trees hash equally.
  EXPECT_EQ(base, hash_of({}));
  const auto text = [](V& v, const std::function<void(TextSpec&)>& f) {
    v.text("x", 12, kBlue);
    f(*v.text_spec());
  };
  const std::vector<std::pair<const char*, std::function<void(V&)>>> changes = {
      {"rect", [](V& v) { v.style().size.width = px(21); }},
      {"background", [](V& v) { v.background() = kBlue; }},
      {"radius", [](V& v) { v.radius() = 3; }},
      {"radius_corners", [](V& v) { v.radius_corners(1, 2, 3, 4); }},
      {"border", [](V& v) { v.border(2, kBlue); }},
      {"shadow", [](V& v) { v.rare().shadow = Shadow{kBlue, 4, 0, 2, 0}; }},
      {"opacity", [](V& v) { v.opacity() = 0.5f; }},
      {"clip", [](V& v) { v.clip() = true; }},
      {"transform", [](V& v) { v.rare().transform = scene2d::Affine::scale(2); }},
      {"translate_frac", [](V& v) { v.rare().translate_frac = std::pair{0.5, 0.0}; }},
      {"gradient",
       [](V& v) { v.rare().gradient = scene2d::Gradient::linear({0, 0}, {1, 0}, {{0, kRed}, {1, kBlue}}); }},
      {"image", [](V& v) { v.rare().image = scene2d::Image::from_rgba8(1, 1, {0, 0, 0, 255}); }},
      {"image_fit", [](V& v) { v.rare().image_fit = 1; }},
      {"text", [&](V& v) { text(v, [](TextSpec&) {}); }},
      {"shadows", [](V& v) { v.rare().shadows = {{ShadowKind::Outer, kBlue, 4, 0, 2, 0}}; }},
      {"blend", [](V& v) { v.rare().blend = scene2d::BlendMode{scene2d::Mix::Multiply}; }},
      {"transform_origin", [](V& v) { v.rare().transform_origin = std::array<double, 4>{0, 0, 0, 0}; }},
      {"clip_margin", [](V& v) { v.rare().clip_margin = Insets{1, 1, 1, 1}; }},
  };
  for (const auto& [name, change] : changes) EXPECT_NE(hash_of(change), base) << name;

  // Every text setting, against the same text without it.
  const std::uint64_t plain_text = hash_of([&](V& v) { text(v, [](TextSpec&) {}); });
  const std::vector<std::pair<const char*, std::function<void(TextSpec&)>>> text_changes = {
      {"string", [](TextSpec& t) { t.text = "y"; }},
      {"size", [](TextSpec& t) { t.size = 13; }},
      {"colour", [](TextSpec& t) { t.color = kRed; }},
      {"weight", [](TextSpec& t) { t.weight = 700; }},
      {"line height", [](TextSpec& t) { t.line_height = 1.5f; }},
      {"italic", [](TextSpec& t) { t.italic = true; }},
      {"align", [](TextSpec& t) { t.align = 2; }},
      {"family", [](TextSpec& t) { t.family = "Inter"; }},
      {"runs", [](TextSpec& t) { t.runs = std::vector<TextRun>{{0, 1, kRed}}; }},
      {"underline", [](TextSpec& t) { t.underline = true; }},
      {"strikethrough", [](TextSpec& t) { t.strikethrough = true; }},
      {"ellipsis", [](TextSpec& t) { t.ellipsis = true; }},
      {"no wrap", [](TextSpec& t) { t.no_wrap = true; }},
      {"break anywhere", [](TextSpec& t) { t.break_anywhere = true; }},
      {"max lines", [](TextSpec& t) { t.max_lines = 2; }},
      {"letter spacing", [](TextSpec& t) { t.letter_spacing = 1; }},
      {"word spacing", [](TextSpec& t) { t.word_spacing = 1; }},
      {"stretch", [](TextSpec& t) { t.stretch = 90; }},
      {"features", [](TextSpec& t) { t.features = "smcp"; }},
      {"variations", [](TextSpec& t) { t.variations = "wght=500"; }},
      {"spans",
       [](TextSpec& t) {
         glimra_text::TextSpan span;
         span.end = 1;
         span.italic = true;
         t.spans = std::vector<glimra_text::TextSpan>{span};
       }},
  };
  for (const auto& [name, change] : text_changes)
    EXPECT_NE(hash_of([&](V& v) { text(v, change); }), plain_text) << name;
}

// A boundary whose attributes outgrow the hash's gathering buffer, with a text longer than what
// it copies: a change at either end, or at the end of the long text, still changes the hash.
TEST(RepaintCache, ALargeBoundaryHashesAllOfItsAttributes) {
  const auto hash_of = [](const std::string& first, const std::string& last, char tail) {
    V box;
    box.child(V{}.text(first, 12, kBlue));
    // 400 more rows make the attribute data large.
    for (int i = 0; i < 400; ++i) box.child(V{}.text("fila " + std::to_string(i), 12, kBlue));
    std::string long_text(6000, 'a');
    long_text.back() = tail;
    box.child(V{}.text(std::move(long_text), 12, kBlue));
    box.child(V{}.text(last, 12, kBlue));
    Laid l(std::move(box));
    // The range covers the whole tree, from node 0 to the end.
    return boundary_hash(l.mounted.nodes, l.layout, 0, l.mounted.nodes.size(), 0, 0);
  };
  const std::uint64_t base = hash_of("a", "z", 'x');
  EXPECT_EQ(hash_of("a", "z", 'x'), base);
  // Changing the first text, the last text, or the long text's last character each changes the
  // hash.
  EXPECT_NE(hash_of("b", "z", 'x'), base);
  EXPECT_NE(hash_of("a", "y", 'x'), base);
  EXPECT_NE(hash_of("a", "z", 'y'), base);
}

TEST(RepaintCache, AChangedShadowMissesInTheNextFrame) {
  RepaintCache cache;
  Frame(scene_with(10)).paint(cache);
  Frame(scene_with(10, [](V& v) { v.rare().shadows = {{ShadowKind::Outer, kBlue, 4, 0, 2, 0}}; })).paint(cache);
  // Both frames miss, because the new shadow changed the hash.
  EXPECT_EQ(counts(cache.hits(), cache.misses()), counts(0, 2));
}

TEST(RepaintCache, AHoveredBoundaryIsPaintedDirectlyAndMissesOnceLeft) {
  RepaintCache cache;
  Frame(scene_with(10)).paint(cache);
  Frame hovered(scene_with(10));
  // Hovering inside the boundary paints it directly: its fragment is dropped and no hit or miss is
  // counted.
  hovered.paint(cache, 3);  // the red square
  EXPECT_EQ(cache.len(), 0u);
  EXPECT_EQ(counts(cache.hits(), cache.misses()), counts(0, 1));
  Frame(scene_with(10)).paint(cache);
  // Leaving hover misses again, since no fragment was kept.
  EXPECT_EQ(counts(cache.hits(), cache.misses()), counts(0, 2));
}

TEST(RepaintCache, BoundariesUnderScopesOrHoldingCallbacksAreNeverCached) {
  V under_opacity = V{}.child(scene_with(10));
  // Opacity on a wrapping node puts boundary 7 under a scope.
  under_opacity.opacity() = 0.5f;
  // Adds a paint callback to the red square.
  V with_callback = scene_with(10, [](V& v) { v.paint_with([](auto&, auto&, LayoutRect) {}); });
  for (V* tree : {&under_opacity, &with_callback}) {
    RepaintCache cache;
    Frame f(std::move(*tree));
    f.paint(cache);
    f.paint(cache);
    EXPECT_EQ(cache.len(), 0u);
    // Neither case touches the counters.
    EXPECT_EQ(cache.hits() + cache.misses(), 0u);
  }
}

TEST(RepaintCache, NestedBoundariesKeepOnlyTheOuterFragmentAndVanishedKeysAreCollected) {
  RepaintCache cache;
  Frame(V{}.child(scene_with(10).repaint_boundary(1))).paint(cache);
  EXPECT_EQ(cache.len(), 1u);
  // Only the outer boundary 1 keeps a fragment; the inner boundary 7 gets none.
  EXPECT_NE(cache.fragment(1), nullptr);
  EXPECT_EQ(cache.fragment(7), nullptr);
  Frame(V{}.child(boxed(10, 10))).paint(cache);
  // Once no boundary key appears, the old fragment is collected.
  EXPECT_EQ(cache.len(), 0u);
}

}  // namespace
