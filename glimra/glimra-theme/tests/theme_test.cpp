/*
 * Checks the palette table slot by slot, the cycle's order and wrap, sunken's two darkening
 * factors and the easings' clamping, all by exact float equality against hex, which decodes packed
 * RGBA the same way the library does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "glimra_theme/motion.hpp"
#include "glimra_theme/theme.hpp"

namespace {

using glimra_theme::Color;
using glimra_theme::Theme;

Color hex(std::uint32_t v) {
  constexpr float k = 1.0f / 255.0f;
  return {float(v >> 24 & 255) * k, float(v >> 16 & 255) * k, float(v >> 8 & 255) * k, float(v & 255) * k};
}

TEST(Theme, CycleAndLookupByExactName) {
  std::string names;
  for (const Theme& t : Theme::all()) names += std::string(t.name) + " ";
  EXPECT_EQ(names, "Brim Dark Light Aurora Sunset ");
  // A few slots of each palette against the table (slot 0, slot 9, slot 15, and macOS's
  // one translucent slot).
  struct Case {
    const char* name;
    std::uint32_t s0, s9, s15;
  } cases[] = {
      {"Brim", 0x141311FF, 0xE8E6E0FF, 0x2BD9A6FF},   {"Dark", 0x0E1016FF, 0xD6DEE8FF, 0x6E8CDCFF},
      {"Light", 0xF4F6FAFF, 0x18202DFF, 0x305CC4FF},  {"Aurora", 0x081216FF, 0xD6E8E8FF, 0x50C8C8FF},
      {"Sunset", 0x160E0EFF, 0xEEDCC8FF, 0xE88C46FF}, {"Print", 0xFFFFFFFF, 0x000000FF, 0x000000FF},
      {"WinXP", 0xECF0F9FF, 0x141E32FF, 0x245EDCFF},  {"macOS", 0xF6F6F8FF, 0x1C1C20FF, 0x0A84FFFF},
      {"Breeze", 0xEFF0F1FF, 0x232629FF, 0x3DAEE9FF}, {"Win3.1", 0x008080FF, 0x000000FF, 0x000080FF},
      {"CDE", 0x2D465AFF, 0x141820FF, 0x408484FF},
  };
  for (const auto& c : cases) {
    const auto t = Theme::by_name(c.name);
    ASSERT_TRUE(t.has_value()) << c.name;
    EXPECT_EQ(t->name, c.name);
    EXPECT_EQ(t->colors[0], hex(c.s0)) << c.name;
    EXPECT_EQ(t->colors[9], hex(c.s9)) << c.name;
    EXPECT_EQ(t->colors[15], hex(c.s15)) << c.name;
    // Every component of every slot is exactly a byte times f32(1/255).
    for (const Color& col : t->colors)
      for (float v : {col.r, col.g, col.b, col.a}) {
        // Rounding back to a byte and rescaling reproduces the value bit for bit only when the
        // component was built as byte × f32(1/255).
        const float byte = std::round(v * 255.0f);
        EXPECT_EQ(v, byte * (1.0f / 255.0f)) << c.name;
      }
  }
  EXPECT_EQ(Theme::by_name("macOS")->colors[2], hex(0xF2F2F5EB));
  // Lookup is case-sensitive and does not trim: wrong case, the empty name and a trailing space
  // all miss.
  EXPECT_FALSE(Theme::by_name("dark").has_value());
  EXPECT_FALSE(Theme::by_name("").has_value());
  EXPECT_FALSE(Theme::by_name("Dark ").has_value());
  EXPECT_EQ(Theme::default_theme().name, "Dark");
}

TEST(Theme, NextAfterWrapsAndFallsBackToBrim) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {{"Brim", "Dark"}, {"Light", "Aurora"}, {"Sunset", "Brim"}, {"Print", "Brim"}, {"nope", "Brim"}};
  // Print is reachable only by name, so like the unknown name it falls back to Brim; Sunset wraps
  // to Brim.
  for (const auto& c : cases) EXPECT_EQ(Theme::next_after(c.from).name, c.to) << c.from;
}

TEST(Theme, SunkenDarkensSlotZero) {
  // Dark's slot 0 bytes 14, 16 and 22 halve to 7, 8 and 11 after the half-and-truncate step.
  EXPECT_EQ(Theme::by_name("Dark")->sunken(), hex(0x07080BFF));   // halved, L < 0.5
  EXPECT_EQ(Theme::by_name("Light")->sunken(), hex(0xE3E5E9FF));  // × 0.93, L ≥ 0.5
  EXPECT_EQ(Theme::by_name("Print")->sunken(), hex(0xEDEDEDFF));  // 255 × 0.93 + 0.5 = 237.65
}

TEST(Motion, EasingsClampTheirInput) {
  using namespace glimra_theme::motion;
  EXPECT_EQ(ease_out_cubic(0.5f), 0.875f);
  EXPECT_EQ(ease_out_cubic(-1.0f), 0.0f);
  EXPECT_EQ(ease_out_cubic(2.0f), 1.0f);
  EXPECT_EQ(linear(1.5f), 1.0f);
  EXPECT_EQ(linear(0.25f), 0.25f);
  // NaN relies on linear's explicit check, since std::clamp would hand NaN back unchanged.
  EXPECT_EQ(linear(NAN), 0.0f);
}

}  // namespace
