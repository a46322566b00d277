/*
 * Builds the colour themes from one constant table of packed RGBA words and serves them three
 * ways: the five-theme cycle, lookup by exact name across the whole table, and the step to the
 * next theme of the cycle. Each call decodes a palette afresh through make, so nothing is cached
 * or shared between calls. sunken derives a darker slot 0 from its luminance, and both easings
 * clamp progress through linear before shaping it.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "glimra_theme/motion.hpp"
#include "glimra_theme/theme.hpp"

namespace glimra_theme {

namespace {

// Every component is its byte times the single-precision 1/255, so the table is exact.
constexpr float kByte = 1.0f / 255.0f;

// Unpacks 0xRRGGBBAA with red in the top byte; 0xF2F2F5EB gives r = g = 242/255, b = 245/255 and a
// = 235/255.
constexpr Color from_rgba(std::uint32_t v) {
  return {float(v >> 24 & 255) * kByte, float(v >> 16 & 255) * kByte, float(v >> 8 & 255) * kByte,
          float(v & 255) * kByte};
}

struct Palette {
  std::string_view name;
  std::uint32_t slots[16];
};

// The five of the cycle first, then the palettes reachable only by name; lookups keep this order.
constexpr Palette kPalettes[] = {
    {"Brim",
     {0x141311FFU, 0x1E1C1AFFU, 0x191816FFU, 0x181715FFU, 0x201E1CFFU, 0x2A2825FFU, 0x383531FFU, 0x1A4A40FFU,
      0x282623FFU, 0xE8E6E0FFU, 0xA09A90FFU, 0x706B63FFU, 0xE87461FFU, 0x36332FFFU, 0x2BD9A6FFU, 0x2BD9A6FFU}},
    {"Dark",
     {0x0E1016FFU, 0x161A24FFU, 0x12161EFFU, 0x10141CFFU, 0x141A26FFU, 0x242A38FFU, 0x364056FFU, 0x3A4E80FFU,
      0x242C3CFFU, 0xD6DEE8FFU, 0x8C98AAFFU, 0x5F697AFFU, 0xDC6E6EFFU, 0x2E3646FFU, 0x6E8CDCFFU, 0x6E8CDCFFU}},
    {"Light",
     {0xF4F6FAFFU, 0xE8ECF2FFU, 0xE0E6F0FFU, 0xFFFFFFFFU, 0xFAFCFFFFU, 0xDCE2ECFFU, 0xC8D2E2FFU, 0xA0B4DCFFU,
      0xD6DEECFFU, 0x18202DFFU, 0x566274FFU, 0x8C96A8FFU, 0xA83030FFU, 0xBEC7D6FFU, 0x305CC4FFU, 0x305CC4FFU}},
    {"Aurora",
     {0x081216FFU, 0x0E1C22FFU, 0x0C181EFFU, 0x0A161CFFU, 0x0E1E26FFU, 0x142C34FFU, 0x1E424EFFU, 0x1E5A64FFU,
      0x142E38FFU, 0xD6E8E8FFU, 0x82A8A8FFU, 0x5A7878FFU, 0xDC6E6EFFU, 0x26464EFFU, 0x50C8C8FFU, 0x50C8C8FFU}},
    {"Sunset",
     {0x160E0EFFU, 0x221616FFU, 0x1C1212FFU, 0x1C1212FFU, 0x241816FFU, 0x36221CFFU, 0x4E3226FFU, 0x784026FFU,
      0x38241CFFU, 0xEEDCC8FFU, 0xAE8E78FFU, 0x786050FFU, 0xDC6464FFU, 0x462E24FFU, 0xE88C46FFU, 0xE88C46FFU}},
    {"Print",
     {0xFFFFFFFFU, 0xFFFFFFFFU, 0xF6F6F6FFU, 0xFFFFFFFFU, 0xF8F8F8FFU, 0xEEEEEEFFU, 0xE0E0E0FFU, 0xDCDCDCFFU,
      0xF0F0F0FFU, 0x000000FFU, 0x5A5A5AFFU, 0x8C8C8CFFU, 0x000000FFU, 0x000000FFU, 0x000000FFU, 0x000000FFU}},
    {"WinXP",
     {0xECF0F9FFU, 0xD6DFF7FFU, 0x3C64BEFFU, 0xFFFFFFFFU, 0xF8FAFFFFU, 0xDEE6F6FFU, 0xC6D6F4FFU, 0x316AC5FFU,
      0xD6E2F8FFU, 0x141E32FFU, 0x4E5C78FFU, 0x828EA8FFU, 0xB02020FFU, 0x7A98CEFFU, 0x316AC5FFU, 0x245EDCFFU}},
    {"macOS",
     {0xF6F6F8FFU, 0xECECF0FFU, 0xF2F2F5EBU, 0xFFFFFFFFU, 0xFCFCFFFFU, 0xE4E4E9FFU, 0xD6D6DDFFU, 0x0A84FFFFU,
      0xE8EAF0FFU, 0x1C1C20FFU, 0x6E6E78FFU, 0xA0A0AAFFU, 0xD73A32FFU, 0xD0D0D7FFU, 0x0A84FFFFU, 0x0A84FFFFU}},
    {"Breeze",
     {0xEFF0F1FFU, 0xFCFCFCFFU, 0x31363BFFU, 0xFFFFFFFFU, 0xF8FCFEFFU, 0xE0E2E4FFU, 0xD0D3D6FFU, 0x3DAEE9FFU,
      0xE3E5E7FFU, 0x232629FFU, 0x63686DFFU, 0x969BA0FFU, 0xDA4453FFU, 0xBCC0C4FFU, 0x3DAEE9FFU, 0x3DAEE9FFU}},
    {"Win3.1",
     {0x008080FFU, 0xC0C0C0FFU, 0x000080FFU, 0xFFFFFFFFU, 0xFFFFFFFFU, 0xC0C0C0FFU, 0xD0D0D0FFU, 0x000080FFU,
      0xC8C8C8FFU, 0x000000FFU, 0x404040FFU, 0x707070FFU, 0x800000FFU, 0x808080FFU, 0x000080FFU, 0x000080FFU}},
    {"CDE",
     {0x2D465AFFU, 0xAEB2C3FFU, 0x788296FFU, 0xDCDEE6FFU, 0xEBEDF4FFU, 0xA0A6B9FFU, 0xB0B6C8FFU, 0x5A8282FFU,
      0xA8AEC0FFU, 0x141820FFU, 0x404854FFU, 0x646C78FFU, 0x8C2828FFU, 0x6C7486FFU, 0x408484FFU, 0x408484FFU}},
};
// The first kCycle entries of kPalettes form the cycle; all and next_after read only these, while
// by_name searches every entry.
constexpr std::size_t kCycle = 5;

// The name views the table's string literal, which lives for the whole program, so a returned
// Theme's name stays valid.
Theme make(const Palette& p) {
  Theme t;
  t.name = p.name;
  for (std::size_t i = 0; i < 16; ++i) t.colors[i] = from_rgba(p.slots[i]);
  return t;
}

}  // namespace

std::vector<Theme> Theme::all() {
  std::vector<Theme> v;
  for (std::size_t i = 0; i < kCycle; ++i) v.push_back(make(kPalettes[i]));
  return v;
}

// A linear scan in table order; the first exact match wins, and a name absent from all eleven
// entries yields nullopt.
std::optional<Theme> Theme::by_name(std::string_view name) {
  for (const Palette& p : kPalettes)
    if (p.name == name) return make(p);
  return std::nullopt;
}

// Only the cycle is searched, so a name reachable only through by_name, such as Print, falls
// through to Brim like an unknown one; the modulo wraps Sunset at index 4 back to index 0.
Theme Theme::next_after(std::string_view name) {
  for (std::size_t i = 0; i < kCycle; ++i)
    if (kPalettes[i].name == name) return make(kPalettes[(i + 1) % kCycle]);
  return make(kPalettes[0]);
}

Color Theme::sunken() const {
  const Color c = colors[0];
  // Rec. 709 luminance weights applied to the stored components as they are, used only to pick the
  // factor; Dark's 0x0E1016 scores about 0.06 and is halved.
  const float l = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  const float k = l >= 0.5f ? 0.93f : 0.5f;
  const auto to8 = [&](float v) {
    // The clamp keeps the value in 0..255 so the uint8 cast is defined; for Dark's blue 22, 22 ×
    // 0.5 = 11, plus 0.5 is 11.5, stored as 11.
    const float s = std::clamp(v * k * 255.0f + 0.5f, 0.0f, 255.0f);
    return float(static_cast<std::uint8_t>(s)) * kByte;  // truncation after the half is added
  };
  // Alpha passes through unchanged.
  return {to8(c.r), to8(c.g), to8(c.b), c.a};
}

Theme Theme::default_theme() { return *by_name("Dark"); }

namespace motion {

// Computes 1 − (1 − t)³ on the clamped progress: 0.5 gives 1 − 0.125 = 0.875, and out-of-range or
// NaN input lands on 0 or 1.
float ease_out_cubic(float t) {
  const float c = linear(t);
  const float u = 1.0f - c;
  return 1.0f - u * u * u;
}

// A NaN progress counts as the start rather than spreading NaN into colours and positions.
float linear(float t) { return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f); }

}  // namespace motion

}  // namespace glimra_theme
