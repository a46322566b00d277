// The eleven themes as swatches (one row per theme, slots 0 to 15, then the sunken colour),
// rasterised to a PNG in the test's temporary folder to be looked at.
#include <gtest/gtest.h>

#include <string>

#include "glimra_theme/theme.hpp"
#include "scene2d/raster.hpp"

namespace {

scene2d::Color to_scene(glimra_theme::Color c) { return {c.r, c.g, c.b, c.a}; }

TEST(ThemeSheet, ElevenThemesAsSwatches) {
  const char* names[] = {"Brim",  "Dark",  "Light",  "Aurora", "Sunset", "Print",
                         "WinXP", "macOS", "Breeze", "Win3.1", "CDE"};
  constexpr double kCell = 24, kGap = 4;
  scene2d::Scene s;
  for (int row = 0; row < 11; ++row) {
    const auto theme = glimra_theme::Theme::by_name(names[row]);
    ASSERT_TRUE(theme.has_value());
    const double y = kGap + row * (kCell + kGap);
    // Each row sits on its own slot 0, so translucent slots show over the theme's background.
    s.fill(scene2d::Fill::NonZero, scene2d::Affine::identity(), to_scene(theme->colors[0]), std::nullopt,
           scene2d::Rect{0, y - kGap / 2, 18 * (kCell + kGap) + kGap, y + kCell + kGap / 2});
    for (int slot = 0; slot < 17; ++slot) {
      const double x = kGap + slot * (kCell + kGap) + (slot == 16 ? kCell / 2 : 0);
      const auto c = slot < 16 ? theme->colors[slot] : theme->sunken();
      s.fill(scene2d::Fill::NonZero, scene2d::Affine::identity(), to_scene(c), std::nullopt,
             scene2d::RoundedRect(scene2d::Rect{x, y, x + kCell, y + kCell}, 4));
    }
  }
  scene2d::RasterTarget t;
  t.resize(static_cast<std::uint32_t>(18 * (kCell + kGap) + kGap),
           static_cast<std::uint32_t>(11 * (kCell + kGap) + kGap));
  scene2d::rasterize(s, t, {0.5f, 0.5f, 0.5f, 1});
  ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "glimra-theme-swatches.png").has_value());

  // Probes: Dark's accent (row 1, slot 14) and Win3.1's teal background (row 9, slot 0).
  auto probe = [&](int row, int slot) {
    const std::uint32_t x = static_cast<std::uint32_t>(kGap + slot * (kCell + kGap) + kCell / 2);
    const std::uint32_t y = static_cast<std::uint32_t>(kGap + row * (kCell + kGap) + kCell / 2);
    return t.at(x, y) & 0xFFFFFF;
  };
  EXPECT_EQ(probe(1, 14), 0x6E8CDCu);
  EXPECT_EQ(probe(9, 0), 0x008080u);
  EXPECT_EQ(probe(7, 7), 0x0A84FFu);
}

}  // namespace
