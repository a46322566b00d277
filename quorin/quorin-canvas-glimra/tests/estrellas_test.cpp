#include "quorin_canvas_glimra/estrellas.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quorin_canvas_glimra::estrellas {
namespace {

struct Recorder {
  struct Rect {
    float x, y, w, h;
    std::array<float, 4> color;
  };
  std::vector<Rect> rects;
  void fill_rect(float x, float y, float w, float h, std::array<float, 4> color) {
    rects.push_back({x, y, w, h, color});
  }
};

TEST(Estrellas, SizeAndAlphaRunFromTheLimitToBrightStars) {
  struct Case {
    float mag, limit, size, alpha;
  };
  const Case cases[] = {
      {6, 6, 1, 0.28f},          // at the limit
      {-1.5f, 6, 4.2f, 1},       // 1.5 brighter than −1 … the top
      {-5, 6, 4.2f, 1},          // clamped
      {-1.5f, -2, 1 + 3.2f, 1},  // limit −2 counts as −1: t = (−1 + 1.5) / 0.5 = 1
      {-1.25f, -2, 1 + 3.2f * 0.25f, 0.28f + 0.72f * 0.5f},
  };
  for (const Case& c : cases) {
    const auto [size, alpha] = tamano_y_alfa(c.mag, c.limit);
    EXPECT_FLOAT_EQ(size, c.size) << c.mag << " " << c.limit;
    EXPECT_FLOAT_EQ(alpha, c.alpha) << c.mag << " " << c.limit;
  }
}

TEST(Estrellas, DomeProjectionSidesAndLimit) {
  const std::vector<Estrella> stars{
      {90, 0, 6},     // zenith: centre of the dome
      {0, 0, 1},      // on the horizon: neither dome
      {45, 90, 3},    // east, halfway out
      {-45, 90, 3},   // below the horizon
      {30, 0, 6.5f},  // fainter than the limit
  };
  const Domo dome{100, 100, 90, false};
  Recorder up;
  EXPECT_EQ(pintar_estrellas(up, dome, stars, 6), 2u);
  ASSERT_EQ(up.rects.size(), 2u);
  EXPECT_FLOAT_EQ(up.rects[0].x, 99.5f);  // size 1 centred on (100, 100)
  EXPECT_FLOAT_EQ(up.rects[0].y, 99.5f);
  EXPECT_EQ(up.rects[0].color, (std::array<float, 4>{0.86f, 0.89f, 1.0f, 0.28f}));
  EXPECT_NEAR(up.rects[1].x + up.rects[1].w / 2, 145, 1e-4);
  EXPECT_NEAR(up.rects[1].y + up.rects[1].h / 2, 100, 1e-4);

  Recorder down;
  EXPECT_EQ(pintar_estrellas(down, Domo{100, 100, 90, true}, stars, 6), 1u);
  ASSERT_EQ(down.rects.size(), 1u);
  EXPECT_NEAR(down.rects[0].x + down.rects[0].w / 2, 55, 1e-4);  // mirrored: east to the left
}

}  // namespace
}  // namespace quorin_canvas_glimra::estrellas
