/*
 * Builds a toolkit theme from the shared configuration. It starts from the fallback and replaces
 * it with the built-in theme when the variant has a canonical name that by_name finds. If the
 * accent word equals an entry of the five-row table, that entry's colour goes into slots 14 and
 * 15.
 */
#include "vuxo_config_glimra/theme.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vuxo_config_glimra {

namespace {

struct Accent {
  std::string_view word;
  std::uint8_t r, g, b;
};
constexpr std::array<Accent, 5> kAccents{{
    {"miltor", 232, 155, 110},
    {"corvane", 232, 201, 122},
    {"brimvale", 110, 140, 220},
    {"pelvoc", 185, 201, 232},
    {"sanvek", 143, 181, 140},
}};

// Each channel is its byte times the single-precision 1/255 (not divided by 255).
constexpr float kByte = 1.0f / 255.0f;

}  // namespace

glimra_theme::Theme theme_from_vuxo(const vuxo_config::VuxoConfig& config, glimra_theme::Theme fallback) {
  glimra_theme::Theme theme = std::move(fallback);
  if (auto name = vuxo_config::canonical_theme_name(config.theme_variant)) {
    if (auto found = glimra_theme::Theme::by_name(*name)) theme = *found;
  }
  for (const Accent& a : kAccents) {
    // Exact, case-sensitive match; an unmatched word leaves the base theme's own pair.
    if (config.accent != a.word) continue;
    const glimra_theme::Color c{float(a.r) * kByte, float(a.g) * kByte, float(a.b) * kByte, 1.0f};
    theme.colors[14] = c;
    theme.colors[15] = c;
    // Words in the table are distinct, so the first match is the only one.
    break;
  }
  return theme;
}

}  // namespace vuxo_config_glimra
