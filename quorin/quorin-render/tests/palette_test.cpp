#include <gtest/gtest.h>

#include <cmath>

#include "quorin_render/palette.hpp"

using quorin_render::draw::Rgba;
using quorin_render::palette::Palette;

namespace {
// WCAG 2 relative luminance of an sRGB colour and the contrast ratio of two colours.
double luminance(const Rgba& c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast(const Rgba& a, const Rgba& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::fmax(la, lb) + 0.05) / (std::fmin(la, lb) + 0.05);
}

void expect_rgba4(const Rgba& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 5e-5);
  EXPECT_NEAR(c.g, g, 5e-5);
  EXPECT_NEAR(c.b, b, 5e-5);
  EXPECT_NEAR(c.a, a, 5e-5);
}
}  // namespace

TEST(Palette, SignColoursFromHueSaturationLightness) {
  expect_rgba4(Palette::dark().sign("aries"), 0.912f, 0.3088f, 0.288f, 1);
  expect_rgba4(Palette::light().sign("aries"), 0.8188f, 0.1251f, 0.1012f, 1);
  expect_rgba4(Palette::print().sign("aries"), 0.5077f, 0.0776f, 0.0627f, 1);
  // Another sector of the hue circle: cancer (205°, sector 3), light lightness 0.52.
  const Rgba cancer = Palette::light().sign("cancer");
  EXPECT_LT(cancer.r, cancer.g);
  EXPECT_LT(cancer.g, cancer.b);
  // Print lightness never drops below 0.18 (capricorn: 0.32 × 0.62 = 0.198).
  const Rgba cap = Palette::print().sign("capricorn");
  EXPECT_NEAR((std::fmax(cap.r, std::fmax(cap.g, cap.b)) + std::fmin(cap.r, std::fmin(cap.g, cap.b))) / 2, 0.1984f,
              1e-4);
}

TEST(Palette, UnknownKeysFallBack) {
  for (const Palette& p : {Palette::dark(), Palette::light(), Palette::print()}) {
    EXPECT_EQ(p.sign("Aries"), p.muted);
    EXPECT_EQ(p.sign(""), p.muted);
    EXPECT_EQ(p.sign("ophiuchus"), p.muted);
    EXPECT_EQ(p.planet("ceres"), p.muted);
    EXPECT_EQ(p.planet("Sun"), p.muted);
    EXPECT_EQ(p.planet("sun"), p.sun);
    EXPECT_EQ(p.planet("south_node"), p.south_node);
    EXPECT_EQ(p.aspect("quincunx"), p.minor_aspect);
    EXPECT_EQ(p.aspect("semisquare"), p.minor_aspect);
    EXPECT_EQ(p.aspect("trine"), p.trine);
    EXPECT_EQ(p.house(12), p.sign("aries"));
    EXPECT_EQ(p.house(13), p.sign("taurus"));
    EXPECT_EQ(p.house(11), p.sign("pisces"));
  }
}

// The literal values below pin the table on purpose (a changed colour must be a deliberate edit
// here too); the test after it is the one with an outside yardstick.
TEST(Palette, ModesAndFlags) {
  const Palette d = Palette::dark(), l = Palette::light(), p = Palette::print();
  EXPECT_TRUE(d.is_dark);
  EXPECT_FALSE(d.is_print);
  EXPECT_FALSE(l.is_dark || l.is_print);
  EXPECT_TRUE(p.is_print && !p.is_dark);
  EXPECT_EQ(Palette::defaults(), d);

  // Print differs from light in text colours, darker inks and higher opacities only.
  EXPECT_EQ(p.background, (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(p.foreground, (Rgba{0, 0, 0, 1}));
  EXPECT_EQ(p.muted, (Rgba{0.3f, 0.3f, 0.3f, 1}));
  EXPECT_EQ(p.sextile.a, 0.92f);
  EXPECT_EQ(l.sextile.a, 0.90f);
  EXPECT_EQ(p.ring_line.a, 0.92f);
  EXPECT_LT(p.air.r, l.air.r);
  EXPECT_EQ(p.mars, l.mars);
  EXPECT_EQ(p.conjunction.a, 0.95f);
  EXPECT_EQ(d.minor_aspect.a, 0.55f);

  EXPECT_EQ(d.house_ring(), (Rgba{0.415f, 0.685f, 0.64f, 0.6f}));
  EXPECT_EQ(l.house_ring().a, 0.8f);
  EXPECT_EQ(p.house_ring().a, 0.92f);
  EXPECT_NEAR(l.house_ring().b, 0.405333f, 1e-6);
}

// Text stays readable in every mode (WCAG AAA for the foreground, AA for muted text), and no ink
// of the print palette is lighter than its light-palette twin: paper shows dark inks best.
TEST(Palette, TextIsReadableAndPrintInksAreNoLighter) {
  for (const Palette& p : {Palette::dark(), Palette::light(), Palette::print()}) {
    EXPECT_GE(contrast(p.foreground, p.background), 7.0) << p.is_dark << p.is_print;
    EXPECT_GE(contrast(p.muted, p.background), 4.5) << p.is_dark << p.is_print;
  }
  const Palette l = Palette::light(), p = Palette::print();
  const Rgba Palette::* inks[] = {
      &Palette::fire,       &Palette::earth,      &Palette::air,        &Palette::water,        &Palette::sun,
      &Palette::moon,       &Palette::mercury,    &Palette::venus,      &Palette::mars,         &Palette::jupiter,
      &Palette::saturn,     &Palette::uranus,     &Palette::neptune,    &Palette::pluto,        &Palette::chiron,
      &Palette::north_node, &Palette::south_node, &Palette::lilith,     &Palette::conjunction,  &Palette::sextile,
      &Palette::square,     &Palette::trine,      &Palette::opposition, &Palette::minor_aspect, &Palette::ornament,
      &Palette::ring_line,  &Palette::angles,     &Palette::foreground, &Palette::muted};
  for (std::size_t i = 0; i < std::size(inks); ++i) EXPECT_LE(luminance(p.*inks[i]), luminance(l.*inks[i])) << i;
  for (const char* sign : {"aries", "taurus", "gemini", "cancer", "leo", "virgo", "libra", "scorpio", "sagittarius",
                           "capricorn", "aquarius", "pisces"})
    EXPECT_LT(luminance(p.sign(sign)), luminance(l.sign(sign))) << sign;
}
