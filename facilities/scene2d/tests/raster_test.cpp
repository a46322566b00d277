#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "scene2d/raster.hpp"

namespace scene2d {
namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 0.5f, 0, 1};
constexpr Color kInk{0.1f, 0.1f, 0.15f, 1};

// Straight RGBA of one pixel.
std::array<int, 4> rgba(const RasterTarget& t, int x, int y) {
  const std::uint32_t p = t.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  const int a = p >> 24;
  auto un = [&](int c) { return a == 0 ? 0 : (c * 255 + a / 2) / a; };
  return {un(p >> 16 & 255), un(p >> 8 & 255), un(p & 255), a};
}

#define EXPECT_PIXEL(t, x, y, r, g, b, a)                                                          \
  do {                                                                                             \
    const auto px_ = rgba(t, x, y);                                                                \
    const std::array<int, 4> want_{r, g, b, a};                                                    \
    for (int i_ = 0; i_ < 4; ++i_)                                                                 \
      EXPECT_NEAR(px_[i_], want_[i_], 2) << "pixel (" << (x) << ", " << (y) << ") channel " << i_; \
  } while (0)

BezPath star(double cx, double cy, double r) {
  BezPath p;
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    const Point q{cx + r * std::cos(a), cy + r * std::sin(a)};
    i == 0 ? p.move_to(q) : p.line_to(q);
  }
  p.close_path();
  return p;
}

std::string png_path(const char* name) { return ::testing::TempDir() + name; }

// The sheet: every kind of object the scene can hold, with probes on a few pixels of each.
// The PNG is left in the test's temporary folder to be looked at.
TEST(Raster, SheetOfEveryObject) {
  Scene s;
  const Affine id = Affine::identity();
  // Row 1: fill rules. The pentagram's centre has winding number 2: filled only by non-zero.
  s.fill(Fill::NonZero, id, kBlue, std::nullopt, star(60, 60, 50));
  s.fill(Fill::EvenOdd, id, kBlue, std::nullopt, star(180, 60, 50));

  // Row 1, right: dashed zig-zags with every cap (columns) and join (rows).
  const Cap caps[] = {Cap::Butt, Cap::Square, Cap::Round};
  const Join joins[] = {Join::Miter, Join::Bevel, Join::Round};
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 3; ++j) {
      BezPath z;
      const double x = 260 + c * 110, y = 20 + j * 35;
      z.move_to({x, y + 25});
      z.line_to({x + 30, y});
      z.line_to({x + 60, y + 25});
      z.line_to({x + 90, y});
      s.stroke(Stroke(6).with_caps(caps[c]).with_join(joins[j]).with_dashes(0, {18, 8}), id, kInk, std::nullopt, z);
    }

  // Row 2: a red-to-blue ramp over the middle third of each band, pad / repeat / reflect.
  const Extend extends[] = {Extend::Pad, Extend::Repeat, Extend::Reflect};
  for (int i = 0; i < 3; ++i) {
    const double y = 140 + i * 30;
    s.fill(Fill::NonZero, id, Gradient::linear({100, 0}, {200, 0}, {{0, kRed}, {1, kBlue}}, extends[i]), std::nullopt,
           Rect{0, y, 300, y + 24});
  }
  // Radial with a brush transform: an ellipse of colour.
  s.fill(Fill::NonZero, id, Gradient::radial({0, 0}, 0, {0, 0}, 1, {{0, kWhite}, {1, kGreen}}, Extend::Pad),
         Affine::translate(400, 180) * Affine::scale_non_uniform(80, 40), Rect{320, 140, 480, 220});

  // Row 3: a 2 × 2 checker image scaled ×20 (nearest) and ×20 smooth, one at half opacity.
  const Image checker = Image::from_rgba8(2, 2, {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255});
  s.draw_image(ImageBrush(checker).with_quality(ImageQuality::Low), Affine::translate(10, 250) * Affine::scale(20));
  s.draw_image(ImageBrush(checker), Affine::translate(70, 250) * Affine::scale(20));
  s.draw_image(ImageBrush(checker).with_quality(ImageQuality::Low).with_alpha(0.5f),
               Affine::translate(130, 250) * Affine::scale(20));

  // Row 3, right: nested layers. Outer at alpha 0.5 clipped to a rectangle; inner clipped to a
  // circle; red drawn over both.
  s.push_layer({}, 0.5f, id, Rect{200, 250, 320, 330});
  s.fill(Fill::NonZero, id, kBlue, std::nullopt, Rect{180, 240, 340, 340});
  s.push_layer({}, 1.0f, id, Circle{{260, 290}, 30});
  s.fill(Fill::NonZero, id, kRed, std::nullopt, Rect{180, 240, 340, 340});
  s.pop_layer();
  s.pop_layer();
  // A multiply layer over a yellow square.
  s.fill(Fill::NonZero, id, Color{1, 1, 0, 1}, std::nullopt, Rect{350, 250, 410, 310});
  s.push_layer({Mix::Multiply, Compose::SrcOver}, 1.0f, id, Rect{380, 250, 440, 310});
  s.fill(Fill::NonZero, id, Color{0, 1, 1, 1}, std::nullopt, Rect{350, 250, 440, 310});
  s.pop_layer();

  // Row 4: blurred rounded rectangles (shadows) with a panel on top of one.
  s.draw_blurred_rounded_rect(id, Rect{20, 370, 140, 430}, Color{0, 0, 0, 1}, 10, 6);
  s.draw_blurred_rounded_rect(Affine::translate(170, 370), Rect{0, 0, 120, 60}, Color{0, 0, 0, 0.6f}, 12, 10);
  s.fill(Fill::NonZero, id, kWhite, std::nullopt, RoundedRect(Rect{165, 362, 285, 422}, 12));
  s.stroke(Stroke(1), id, Color{0.7f, 0.7f, 0.7f, 1}, std::nullopt, RoundedRect(Rect{165.5, 362.5, 284.5, 421.5}, 12));
  s.draw_blurred_rounded_rect(id, Rect{330, 380, 430, 420}, kRed, 0, 0);  // σ 0: a sharp rectangle

  RasterTarget t;
  t.resize(600, 460);
  rasterize(s, t, kWhite);
  const auto written = write_png(t, png_path("scene2d-sheet.png"));
  ASSERT_TRUE(written.has_value()) << written.error();

  // Fill rules.
  EXPECT_PIXEL(t, 60, 62, 0, 0, 255, 255);
  EXPECT_PIXEL(t, 180, 62, 255, 255, 255, 255);
  EXPECT_PIXEL(t, 180, 20, 0, 0, 255, 255);  // a point of the star: filled by both
  // Dashes: the first dash covers the start of the first segment; a gap follows after 18 px.
  EXPECT_PIXEL(t, 265, 42, 26, 26, 38, 255);
  EXPECT_PIXEL(t, 260 + 30 * 20.0 / 39.05 + 0.5, 45 - 25 * 20.0 / 39.05 - 0.5, 255, 255, 255, 255);
  // Extend modes: left of the ramp pad keeps red, repeat shows the ramp's end (blue), reflect
  // mirrors it back towards red; inside the ramp all three agree.
  EXPECT_PIXEL(t, 20, 152, 255, 0, 0, 255);
  EXPECT_PIXEL(t, 98, 182, 5, 0, 250, 255);
  EXPECT_PIXEL(t, 98, 212, 250, 0, 5, 255);
  EXPECT_PIXEL(t, 150, 152, 127, 0, 128, 255);
  EXPECT_PIXEL(t, 150, 182, 127, 0, 128, 255);
  EXPECT_PIXEL(t, 290, 152, 0, 0, 255, 255);
  EXPECT_PIXEL(t, 250, 182, 127, 0, 128, 255);
  EXPECT_PIXEL(t, 250, 212, 128, 0, 127, 255);
  // Radial: white at the centre, green at and beyond the ellipse.
  EXPECT_PIXEL(t, 400, 180, 251, 253, 251, 255);  // the pixel's centre is 0.014 out
  EXPECT_PIXEL(t, 325, 145, 0, 128, 0, 255);
  // Images: nearest sampling keeps the checker's cells; half opacity over white.
  EXPECT_PIXEL(t, 15, 255, 255, 0, 0, 255);
  EXPECT_PIXEL(t, 45, 255, 0, 0, 255, 255);
  EXPECT_PIXEL(t, 45, 285, 255, 0, 0, 255);
  EXPECT_PIXEL(t, 135, 255, 255, 128, 128, 255);
  // Layers: both clips → red at half alpha; outer clip only → blue at half; outside → white.
  EXPECT_PIXEL(t, 260, 290, 255, 128, 128, 255);
  EXPECT_PIXEL(t, 205, 255, 128, 128, 255, 255);
  EXPECT_PIXEL(t, 190, 290, 255, 255, 255, 255);
  EXPECT_PIXEL(t, 395, 280, 0, 255, 0, 255);    // yellow × cyan
  EXPECT_PIXEL(t, 365, 280, 255, 255, 0, 255);  // outside the multiply layer's clip
  // Shadows: dark in the middle, fading at the edge, gone far away; σ 0 is a sharp rectangle.
  EXPECT_PIXEL(t, 80, 400, 0, 0, 0, 255);
  EXPECT_PIXEL(t, 80, 460 - 2, 255, 255, 255, 255);
  {
    const auto edge = rgba(t, 20, 400);  // on the rectangle's edge: about half covered
    EXPECT_NEAR(edge[0], 128, 12);
  }
  EXPECT_PIXEL(t, 331, 381, 255, 0, 0, 255);
  EXPECT_PIXEL(t, 329, 381, 255, 255, 255, 255);
}

Scene wheel_fragment(double dx) {
  Scene s;
  const Affine id = Affine::identity();
  s.fill(Fill::NonZero, id,
         Gradient::radial({60 + dx, 60}, 0, {60 + dx, 60}, 50, {{0, kWhite}, {1, kBlue}}, Extend::Reflect),
         std::nullopt, Circle{{60 + dx, 60}, 50});
  s.stroke(Stroke(3).with_dashes(2, {6, 3}), id, kRed, std::nullopt, Line{{10 + dx, 10}, {110 + dx, 110}});
  s.push_layer({}, 0.7f, id, Rect{20 + dx, 20, 100 + dx, 100});
  s.fill(Fill::NonZero, id, kGreen, std::nullopt, RoundedRect(Rect{30 + dx, 30, 90 + dx, 70}, 8));
  s.pop_layer();
  s.draw_blurred_rounded_rect(id, Rect{20 + dx, 80, 100 + dx, 110}, Color{0, 0, 0, 0.5f}, 6, 4);
  s.draw_image(ImageBrush(Image::from_rgba8(1, 1, {0, 0, 0, 255})), Affine::translate(5 + dx, 5) * Affine::scale(4));
  return s;
}

TEST(Raster, FragmentAppendedUnderTranslationMatchesDrawingItThere) {
  Scene host;
  host.fill(Fill::NonZero, Affine::identity(), Color{0.9f, 0.9f, 0.9f, 1}, std::nullopt, Rect{0, 0, 200, 130});
  Scene appended = host;
  appended.append(wheel_fragment(0), Affine::translate(40, 0));
  Scene direct = host;
  direct.append(wheel_fragment(40));

  RasterTarget a, b;
  a.resize(200, 130);
  b.resize(200, 130);
  rasterize(appended, a, kWhite);
  rasterize(direct, b, kWhite);
  ASSERT_TRUE(write_png(a, png_path("scene2d-appended.png")).has_value());
  ASSERT_TRUE(write_png(b, png_path("scene2d-direct.png")).has_value());
  int worst = 0;
  for (std::uint32_t y = 0; y < 130; ++y)
    for (std::uint32_t x = 0; x < 200; ++x) {
      const auto p = rgba(a, x, y), q = rgba(b, x, y);
      for (int i = 0; i < 4; ++i) worst = std::max(worst, std::abs(p[i] - q[i]));
    }
  EXPECT_LE(worst, 2);
  EXPECT_PIXEL(a, 47, 7, 0, 0, 0, 255);  // the 1 × 1 image scaled ×4, moved 40 to the right
}

// Each broken object is skipped by itself: the frame around it comes out exactly as without it.
TEST(Raster, BrokenObjectsAreSkippedOneByOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const Affine id = Affine::identity();
  auto frame = [&](bool with_broken) {
    Scene s;
    s.fill(Fill::NonZero, id, kRed, std::nullopt, Rect{0, 0, 20, 20});
    if (with_broken) {
      s.fill(Fill::NonZero, id, kBlue, std::nullopt, Rect{nan, 0, 30, 30});
      s.fill(Fill::NonZero, id, kBlue, std::nullopt, Rect{0, 0, inf, 30});
      s.fill(Fill::NonZero, Affine::scale(0), kBlue, std::nullopt, Rect{0, 0, 30, 30});
      s.fill(Fill::NonZero, Affine{1, 0, 0, nan, 0, 0}, kBlue, std::nullopt, Rect{0, 0, 30, 30});
      s.stroke(Stroke(4).with_dashes(0, {0, 0}), id, kBlue, std::nullopt, Line{{0, 5}, {40, 5}});
      s.stroke(Stroke(4).with_dashes(0, {3, -1}), id, kBlue, std::nullopt, Line{{0, 5}, {40, 5}});
      s.stroke(Stroke(nan), id, kBlue, std::nullopt, Line{{0, 5}, {40, 5}});
      s.draw_image(ImageBrush(Image::from_rgba8(0, 0, {})), Affine::scale(10));
      s.draw_blurred_rounded_rect(id, Rect{0, 0, 30, 30}, kBlue, 4, 1e9);
      s.draw_blurred_rounded_rect(id, Rect{0, 0, 30, 30}, kBlue, 4, nan);
      s.fill(Fill::NonZero, id, Gradient::radial({0, 0}, -5, {0, 0}, 10, {{0, kBlue}}), std::nullopt,
             Rect{0, 0, 30, 30});
      s.fill(Fill::NonZero, id, Color{0, 0, static_cast<float>(nan), 1}, std::nullopt, Rect{0, 0, 30, 30});
      // A layer that cannot clip hides its contents and still pairs with its pop.
      s.push_layer({}, 1.0f, Affine::scale(0), Rect{0, 0, 40, 40});
      s.fill(Fill::NonZero, id, kBlue, std::nullopt, Rect{0, 0, 40, 40});
      s.pop_layer();
    }
    s.fill(Fill::NonZero, id, kGreen, std::nullopt, Rect{20, 20, 40, 40});
    return s;
  };
  RasterTarget a, b;
  a.resize(40, 40);
  b.resize(40, 40);
  rasterize(frame(true), a, kWhite);
  rasterize(frame(false), b, kWhite);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_PIXEL(a, 10, 10, 255, 0, 0, 255);
  EXPECT_PIXEL(a, 30, 30, 0, 128, 0, 255);
}

// Images are converted once per identity and reused; masks once per size and deviation.
TEST(Raster, CachesKeyOnIdentityAndMaskParameters) {
  const Image img = Image::from_rgba8(1, 1, {0, 0, 255, 255});
  Scene s;
  s.draw_image(img, Affine::scale(5));
  s.draw_image(img, Affine::translate(10, 0) * Affine::scale(5));
  s.draw_blurred_rounded_rect(Affine::identity(), Rect{0, 0, 10, 10}, kRed, 2, 2);
  s.draw_blurred_rounded_rect(Affine::translate(10, 0), Rect{0, 0, 10, 10}, kRed, 2, 2);
  RasterCaches caches;
  RasterTarget t;
  t.resize(30, 30);
  rasterize(s, t, kWhite, caches);
  EXPECT_EQ(caches.image_count(), 1u);
  EXPECT_EQ(caches.blur_mask_count(), 1u);
  // Same identity, different pixels (tests only): the cached conversion is what shows.
  Scene same_id;
  same_id.draw_image(Image::with_identity_for_tests(img.id(), 1, 1, {255, 0, 0, 255}), Affine::scale(5));
  rasterize(same_id, t, kWhite, caches);
  EXPECT_PIXEL(t, 2, 2, 0, 0, 255, 255);
}

TEST(Raster, WritePngReportsFailure) {
  RasterTarget t;
  t.resize(2, 2);
  EXPECT_FALSE(write_png(t, "/nonexistent-dir/x.png").has_value());
  EXPECT_FALSE(write_png(RasterTarget{}, png_path("empty.png")).has_value());
}

// Luminance masks, sweep gradients and even-odd layer clips, on pixels.
TEST(Raster, LuminanceMaskSweepAndEvenOddClip) {
  Scene s;
  const Affine id = Affine::identity();
  // Left block: red content masked by white on its top half and black on its bottom half, over a
  // green backdrop that the mask must leave alone.
  s.fill(Fill::NonZero, id, kGreen, std::nullopt, Rect{0, 0, 40, 40});
  s.push_layer({}, 1, id, Rect{0, 0, 40, 40});
  s.fill(Fill::NonZero, id, kRed, std::nullopt, Rect{0, 0, 40, 40});
  s.push_luminance_mask_layer(1, id, Rect{0, 0, 40, 40});
  s.fill(Fill::NonZero, id, kWhite, std::nullopt, Rect{0, 0, 40, 20});
  s.fill(Fill::NonZero, id, Color{0, 0, 0, 1}, std::nullopt, Rect{0, 20, 40, 40});
  s.pop_layer();
  s.pop_layer();
  // Middle: a sweep about (70, 20), red for the first half turn (clockwise from +x), blue after.
  const Gradient sweep = Gradient::sweep({70, 20}, 0, 2 * M_PI, {{0, kRed}, {0.5f, kRed}, {0.5f, kBlue}, {1, kBlue}});
  s.fill(Fill::NonZero, id, sweep, std::nullopt, Rect{50, 0, 90, 40});
  // Right: a frame as an even-odd clip; its hole stays empty.
  BezPath frame = to_path(Rect{100, 0, 140, 40});
  const BezPath hole = to_path(Rect{110, 10, 130, 30});
  for (const PathEl& e : hole.elements()) {
    if (e.verb == PathVerb::MoveTo)
      frame.move_to(e.p[0]);
    else if (e.verb == PathVerb::LineTo)
      frame.line_to(e.p[0]);
    else
      frame.close_path();
  }
  s.push_layer({}, 1, id, frame, Fill::EvenOdd);
  s.fill(Fill::NonZero, id, kBlue, std::nullopt, Rect{100, 0, 140, 40});
  s.pop_layer();

  RasterTarget t;
  t.resize(150, 40);
  rasterize(s, t, Color{0, 0, 0, 0});
  EXPECT_PIXEL(t, 20, 10, 255, 0, 0, 255);
  EXPECT_PIXEL(t, 20, 30, 0, 128, 0, 255);
  EXPECT_PIXEL(t, 85, 25, 255, 0, 0, 255);  // below-right of the centre: early in the turn
  EXPECT_PIXEL(t, 55, 12, 0, 0, 255, 255);  // above-left: past half a turn
  EXPECT_PIXEL(t, 70, 3, 0, 0, 255, 255);   // above: three quarters
  EXPECT_PIXEL(t, 105, 5, 0, 0, 255, 255);
  EXPECT_PIXEL(t, 120, 20, 0, 0, 0, 0);

  Decoder d(s.encoding());
  std::optional<DrawItem> it = d.next();
  ASSERT_TRUE(it);
  EXPECT_FALSE(it->luminance_mask);
  d.next();
  d.next();
  it = d.next();
  EXPECT_TRUE(it && it->luminance_mask);
}

}  // namespace
}  // namespace scene2d

#undef EXPECT_PIXEL
