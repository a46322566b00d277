/*
 * Checks theme_from_vuxo against a fallback that can be told apart from every built-in theme.
 * Variant words pick a theme in any ASCII case, and empty or unknown words keep the fallback.
 * Accent words must match exactly and then set only slots 14 and 15, on a built-in base or on the
 * fallback.
 */
#include "vuxo_config_glimra/theme.hpp"

#include <gtest/gtest.h>

namespace {

using glimra_theme::Color;
using glimra_theme::Theme;

vuxo_config::VuxoConfig config(std::string variant, std::string accent) {
  vuxo_config::VuxoConfig c;
  c.theme_variant = std::move(variant);
  c.accent = std::move(accent);
  return c;
}

// A fallback that no built-in theme equals.
Theme fallback() {
  // Starts from Print so the fallback's name reads "Print", which is what the empty and unknown
  // variants expect.
  Theme t = *Theme::by_name("Print");
  t.colors[0] = {0.25f, 0.5f, 0.75f, 1.0f};
  return t;
}

// Built the same way as the code's byte scale, so EXPECT_EQ can compare floats exactly.
const Color kCorvane{232 * (1.0f / 255.0f), 201 * (1.0f / 255.0f), 122 * (1.0f / 255.0f), 1.0f};

TEST(ThemeFromVuxo, VariantInAnyCasePicksTheCanonicalThemeElseTheFallback) {
  struct Case {
    const char* variant;
    const char* want;  // name of the result
  };
  for (const Case& c :
       {Case{"aurora", "Aurora"}, Case{"AURORA", "Aurora"}, Case{"aUrOrA", "Aurora"}, Case{"bRIM", "Brim"},
        Case{"Print", "Print"}, Case{"print", "Print"}, Case{"", "Print"}, Case{"solarized", "Print"}}) {
    const Theme t = vuxo_config_glimra::theme_from_vuxo(config(c.variant, "none"), fallback());
    EXPECT_EQ(t.name, c.want) << c.variant;
    // The base theme's own colours, accent pair included, when the accent word matches nothing.
    const Theme base = std::string_view(c.want) == "Print" ? fallback() : *Theme::by_name(c.want);
    EXPECT_EQ(t.colors, base.colors) << c.variant;
  }
}

TEST(ThemeFromVuxo, AccentIsExactAndSetsBothColoursOfThePairOnAnyBase) {
  for (const char* variant : {"dark", "Print"}) {
    const Theme t = vuxo_config_glimra::theme_from_vuxo(config(variant, "corvane"), fallback());
    EXPECT_EQ(t.colors[14], kCorvane) << variant;
    EXPECT_EQ(t.colors[15], kCorvane) << variant;
    // The same colour as decimals within 1e-6, in case kCorvane and the code share an error.
    EXPECT_NEAR(t.colors[14].r, 0.909804, 1e-6);
    EXPECT_NEAR(t.colors[14].g, 0.788235, 1e-6);
    EXPECT_NEAR(t.colors[14].b, 0.478431, 1e-6);
    const Theme base = std::string_view(variant) == "dark" ? *Theme::by_name("Dark") : fallback();
    // Slots 0 to 13 stay those of the base theme.
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(t.colors[i], base.colors[i]) << variant << " " << i;
  }
  // A case difference, a trailing space or an empty word matches no entry, so Dark's colours stay
  // whole.
  for (const char* accent : {"Corvane", "corvane ", ""}) {
    const Theme t = vuxo_config_glimra::theme_from_vuxo(config("dark", accent), fallback());
    EXPECT_EQ(t.colors, Theme::by_name("Dark")->colors) << '"' << accent << '"';
  }
  const Theme s = vuxo_config_glimra::theme_from_vuxo(config("dark", "sanvek"), fallback());
  // A second table entry, to check that the lookup finds rows other than the first match tried.
  EXPECT_EQ(s.colors[15], (Color{143 * (1.0f / 255.0f), 181 * (1.0f / 255.0f), 140 * (1.0f / 255.0f), 1.0f}));
}

}  // namespace
