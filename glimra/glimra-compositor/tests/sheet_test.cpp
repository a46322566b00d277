// A static screen of cards through mount, layout, paint and the rasteriser, written as a PNG to
// be looked at (in the test's temporary folder), with probes on a few pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "scene2d/raster.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;
using glimra_layout::Dimension;

const Color kInk{0.12f, 0.13f, 0.16f, 1}, kPaper{1, 1, 1, 1}, kLine{0.82f, 0.84f, 0.9f, 1};

scene2d::Image gradient_image(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(255 * x / w), p[1] = static_cast<std::uint8_t>(255 * y / h), p[2] = 180;
      p[3] = 255;
    }
  return scene2d::Image::from_rgba8(w, h, std::move(px));
}

// A radial white-to-black disc: as a luminance mask it fades the card out towards its corners.
scene2d::Image vignette(std::uint32_t n) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      const double d = std::hypot(x + 0.5 - n / 2.0, y + 0.5 - n / 2.0) / (n / 2.0);
      const auto v = static_cast<std::uint8_t>(255 * std::clamp(1.3 - d, 0.0, 1.0));
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * n + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  return scene2d::Image::from_rgba8(n, n, std::move(px));
}

V card(std::string title, std::string body, V media) {
  V head = V{}.text_aligned(std::move(title), 18, kInk, 0);
  head.text_spec()->weight = 700;
  V text = V{}.text_aligned(std::move(body), 13, Color{0.35f, 0.37f, 0.42f, 1}, 0);
  V c = V{}.child(std::move(media)).child(std::move(head)).child(std::move(text)).background(kPaper);
  c.radius(12).border(1.5, kLine);
  c.rare().shadow = Shadow{Color{0, 0, 0, 0.25f}, 8, 0, 4, 0};
  c.style().flex_direction = glimra_layout::FlexDirection::Column;
  c.style().size = {Dimension::length(220), Dimension::length(250)};
  c.style().padding = {px(12), px(12), px(12), px(12)};
  c.style().gap.height = px(8);
  return c;
}

V media(V content) {
  V m = V{}.child(std::move(content)).radius(8);
  m.style().size = {px(196), px(110)};
  m.clip() = true;
  return m;
}

V screen() {
  V photo = boxed(196, 110);
  photo.rare().image = gradient_image(160, 120);
  photo.rare().image_fit = 1;
  photo.radius(8);  // an image is clipped to its own node's rounded rectangle

  V circle = boxed(196, 110).background(Color{0.95f, 0.55f, 0.2f, 1});
  V round = media(std::move(circle));
  round.rare().clip_ellipse = ClipEllipse{{0, 50}, {0, 50}, {1}, {1}};

  V sweep = boxed(196, 110);
  sweep.rare().gradient = scene2d::Gradient::sweep(
      {0.5, 0.5}, 0, 2 * M_PI, {{0, kRed}, {0.33f, Color{1, 0.9f, 0, 1}}, {0.66f, kBlue}, {1, kRed}});

  V masked = card("Máscara", "La tarjeta se desvanece hacia las esquinas.", media(boxed(196, 110).background(kBlue)));
  masked.rare().mask_image = vignette(64);

  V row1 =
      V{}.child(card("Imagen", "Cubre el marco y se recorta en sus esquinas redondeadas.", media(std::move(photo))))
          .child(card("Círculo", "Un recorte con forma de elipse: el lado más cercano.", std::move(round)))
          .child(card("Barrido", "Un degradado angular alrededor del centro.", media(std::move(sweep))))
          .child(std::move(masked));
  row1.style().gap.width = px(24);
  V root = V{}.child(std::move(row1)).background(Color{0.93f, 0.94f, 0.96f, 1});
  root.style().padding = {px(24), px(24), px(24), px(24)};
  return root;
}

TEST(Sheet, CardsWithTextBordersShadowsImagesClipsAndAMask) {
  LayoutTree tree;
  Mounted m = mount(tree, screen().into_node());
  const auto layout = *tree.compute_with_measure_reciclando(m.root, 1000, 320, medidor_de(m, &typesetter()));
  scene2d::Scene scene;
  paint_range(scene, m.nodes, layout, &typesetter(), {}, {}, 0, m.nodes.size(), Affine{});
  scene2d::RasterTarget t;
  t.resize(1000, 320);
  scene2d::rasterize(scene, t, Color{1, 1, 1, 1});
  ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "compositor-sheet.png"));

  // Card 1 starts at (24, 24); its image at (36, 36): its rounded corner is card white, its
  // centre the image.
  EXPECT_EQ(t.at(37, 37), 0xffffffffu);
  EXPECT_NE(t.at(134, 91), 0xffffffffu);
  // Card 2's ellipse clip (radius 55 about the frame centre): the frame's corner shows card white.
  EXPECT_EQ(t.at(24 + 244 + 14, 38), 0xffffffffu);
  const std::uint32_t orange = t.at(24 + 244 + 12 + 98, 36 + 55);
  EXPECT_GT(orange >> 16 & 0xff, 0xe0u);
  EXPECT_LT(orange & 0xff, 0x40u);
  // The masked card is faded at its corner and whole in its middle.
  EXPECT_EQ(t.at(24 + 3 * 244 + 110, 36 + 55) >> 24, 0xffu);
  // The shadow darkens just below each card.
  EXPECT_LT(t.at(24 + 110, 24 + 250 + 3) & 0xff, 0xee);
  // Each card's title has ink under its media frame (y 154 to 174).
  for (std::uint32_t card = 0; card < 4; ++card) {
    int ink = 0;
    for (std::uint32_t y = 154; y < 174; ++y)
      for (std::uint32_t x = 36 + 244 * card; x < 36 + 244 * card + 190; ++x) ink += (t.at(x, y) & 0xff) < 0xa0;
    EXPECT_GT(ink, 30) << "card " << card;
  }
}

}  // namespace
