/*
 * These tests check the scene fingerprint. `paint` builds a scene from a `Knobs` set of values,
 * and `fp` reduces it to a 64-bit number through `huella_escena`. Each test changes one knob, one
 * image or one encoding field, then checks whether the whole value and the per-stream breakdown
 * from `huella_por_tramo` move. Two fixed constants pin the value for a small scene and for an
 * empty one, so any change to the hashing fails on a later run. `coords_de_paths` exposes the
 * stored path coordinates, so a single moved value can be traced.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "glimra_raster/huella.hpp"

namespace {

using glimra_raster::huella::coords_de_paths;
using glimra_raster::huella::huella_escena;
using glimra_raster::huella::huella_por_tramo;
using scene2d::Affine;
using scene2d::Circle;
using scene2d::Color;
using scene2d::Encoding;
using scene2d::Fill;
using scene2d::Font;
using scene2d::Glyph;
using scene2d::Gradient;
using scene2d::Image;
using scene2d::Line;
using scene2d::Rect;
using scene2d::RoundedRect;
using scene2d::Scene;
using scene2d::Stroke;

// Each field feeds one spot in `paint`, and the defaults give the base scene. A test changes
// exactly one field and compares the result with that base.
struct Knobs {
  double x = 10;
  Color color{0.2f, 0.4f, 0.6f, 1};
  Affine xf = Affine::translate(0, 5);
  bool swap = false;
  double width = 2;
  // When this is null, `paint` makes no image draw call at all.
  const Image* image = nullptr;
};

// One font for every paint: fonts count by identity, and a new Font is a new identity.
const Font& font() {
  static const Font f = Font::from_data(nullptr);
  return f;
}

// Calls are appended in a fixed order: the rect and circle fills (reversed by `swap`), the dashed
// gradient stroke, the optional image scaled by 2, then two glyphs at size 14. Draw order is part
// of the content.
Scene paint(const Knobs& k) {
  Scene s;
  auto rect = [&] { s.fill(Fill::NonZero, k.xf, k.color, std::nullopt, Rect{k.x, 0, 50, 40}); };
  auto circle = [&] {
    s.fill(Fill::EvenOdd, Affine::identity(), Color{1, 0, 0, 1}, std::nullopt, Circle{{30, 30}, 9});
  };
  // The comma operator runs both lambdas left to right, so `swap` only changes the order of the
  // two fills.
  if (k.swap)
    circle(), rect();
  else
    rect(), circle();
  s.stroke(Stroke(k.width).with_dashes(0, {4, 2}), Affine::identity(),
           Gradient::linear({0, 0}, {10, 0}, {{0, Color{0, 0, 0, 1}}, {1, Color{1, 1, 1, 1}}}), std::nullopt,
           Line{{0, 0}, {20, 20}});
  if (k.image) s.draw_image(*k.image, Affine::scale(2));
  const Glyph glyphs[] = {{36, 0, 10}, {72, 8, 10}};
  const std::int16_t coords[] = {-16384};
  s.draw_glyphs(font()).font_size(14).normalized_coords(coords).draw(Fill::NonZero, glyphs);
  return s;
}

std::uint64_t fp(const Scene& s) { return huella_escena(s).value(); }

TEST(Huella, StableAcrossPaintsAndRuns) {
  // The font identity comes from a process-wide counter, so the pinned scene has no glyphs.
  Scene a;
  a.fill(Fill::NonZero, Affine::translate(1, 2), Color{0.25f, 0.5f, 0.75f, 1}, std::nullopt,
         RoundedRect(Rect{0, 0, 40, 20}, 4));
  a.stroke(Stroke(1.5), Affine::identity(), Color{0, 0, 0, 1}, std::nullopt, Line{{0, 0}, {10, 10}});
  // A copy holds the same encoded content, so its fingerprint must match.
  Scene b = a;
  EXPECT_EQ(fp(a), fp(b));
  EXPECT_EQ(fp(a), 0xcb535392c9be7ec1ull);  // pinned: a new run must agree
  // Two separate paints agree because both share the one static `font()` identity.
  EXPECT_EQ(fp(paint({})), fp(paint({})));
}

TEST(Huella, EveryContentChangeShows) {
  const std::uint64_t base = fp(paint({}));
  struct Case {
    const char* what;
    std::function<void(Knobs&)> change;
  } cases[] = {
      {"one coordinate", [](Knobs& k) { k.x = 10.5; }},
      {"one colour", [](Knobs& k) { k.color.g = 0.41f; }},
      {"a transform entry 0.0 to -0.0", [](Knobs& k) { k.xf.b = -0.0; }},
      {"the order of two draw objects", [](Knobs& k) { k.swap = true; }},
      {"a stroke width", [](Knobs& k) { k.width = 3; }},
  };
  // A fresh `Knobs` per case keeps every other field at its default, so at most one input differs
  // from `base`.
  for (const auto& c : cases) {
    Knobs k;
    c.change(k);
    EXPECT_NE(fp(paint(k)), base) << c.what;
  }
}

TEST(Huella, ImagesCountByIdentity) {
  const std::vector<std::uint8_t> px{1, 2, 3, 255};
  const Image a = Image::from_rgba8(1, 1, px);
  const Image twin = Image::from_rgba8(1, 1, px);  // same pixels, new identity
  // `repainted` keeps `a`'s id with other pixels. An equal fingerprint for it, and an unequal one
  // for `twin`, show that the id is hashed and the pixels are not.
  const Image repainted = Image::with_identity_for_tests(a.id(), 1, 1, {9, 9, 9, 9});
  Knobs k;
  k.image = &a;
  const std::uint64_t with_a = fp(paint(k));
  k.image = &twin;
  EXPECT_NE(fp(paint(k)), with_a);
  k.image = &repainted;
  EXPECT_EQ(fp(paint(k)), with_a);
}

TEST(Huella, EmptySceneIsFixedAndEachStreamIsAFreshState) {
  const Scene empty;
  EXPECT_EQ(fp(empty), 0x70ea22225b9f7df2ull);
  // A hasher fed nothing. Every stream of the empty scene must equal it, so each stream starts
  // from its own new state.
  const std::uint64_t fresh = base::StableHasher().finish();
  // Entries come back in this order, so later indices mean: 0 is path_tags, 1 is path_data, 5 is
  // resources.
  const char* names[] = {"path_tags", "path_data", "draw_tags", "draw_data", "transforms", "resources"};
  const auto parts = huella_por_tramo(empty);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(parts[i].first, names[i]);
    EXPECT_EQ(parts[i].second, fresh) << names[i];
  }
  EXPECT_TRUE(coords_de_paths(empty).empty());
  Scene layers_only;
  // A blurred rounded rect stores no path coordinates, so the list stays empty.
  layers_only.draw_blurred_rounded_rect(Affine::identity(), Rect{0, 0, 4, 4}, Color{}, 1, 1);
  EXPECT_TRUE(coords_de_paths(layers_only).empty());
}

// Styles and counters have no stream of their own: the breakdown cannot see them, the whole
// fingerprint does.
TEST(Huella, StylesAndCountersShowOnlyInTheWhole) {
  Knobs wide;
  wide.width = 3;
  const Scene a = paint({}), b = paint(wide);
  Encoding counted = a.encoding();
  counted.counters.flags = 1;
  // Two pairs are checked: a wider stroke (a style) and a set counter flag. Neither has its own
  // stream.
  for (const auto& [x, y] : {std::pair{a.encoding(), b.encoding()}, std::pair{a.encoding(), counted}}) {
    EXPECT_EQ(huella_por_tramo(x), huella_por_tramo(y));
    EXPECT_NE(huella_escena(x), huella_escena(y));
  }
  // A changed stream shows in its own entry only.
  Knobs moved;
  moved.x = 11;
  const auto p = huella_por_tramo(a), q = huella_por_tramo(paint(moved));
  EXPECT_NE(p[1].second, q[1].second);
  EXPECT_EQ(p[0].second, q[0].second);
  EXPECT_EQ(p[5].second, q[5].second);
  // The rect is drawn first and its first stored coordinate is x0, here 11. The translate only
  // moves y, and `paint` passes it as a separate transform anyway.
  EXPECT_EQ(coords_de_paths(paint(moved))[0], 11.0f);
}

}  // namespace
