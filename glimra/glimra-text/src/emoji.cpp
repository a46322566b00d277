/*
 * Finds the byte ranges of UTF-8 text that are shown as emoji. rangos_emoji walks the grapheme
 * clusters given by grapheme_boundaries and classifies each one by its code points. It uses ICU's
 * Emoji property, the two variation selectors and the kPresentation table, which
 * emoji::presentacion_emoji searches. Adjacent emoji graphemes are merged into one range.
 */
#include "glimra_text/emoji.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/text.hpp"
#include "breaks.hpp"

namespace glimra_text {

namespace {

struct Range {
  char32_t first, last;
};

// Code points shown as emoji by default (the Unicode property Emoji_Presentation), inclusive.
constexpr std::array<Range, 81> kPresentation{{
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9AF}, {0x1F9B4, 0x1F9FF},
    {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA89}, {0x1FA8F, 0x1FAC6}, {0x1FACE, 0x1FADC}, {0x1FADF, 0x1FAE9},
    {0x1FAF0, 0x1FAF8},
}};

enum class EmojiClass : std::uint8_t { None, Emoji, Text, EmojiPresentation };

}  // namespace

namespace emoji {

// The upper_bound finds the first range starting after c; c is inside exactly when it is not past
// the end of the range before it. With ranges {10,12},{20,20}: 11 gives true, 15 gives false (past
// 12), and 5 gives false (no range before). The table must stay sorted by first and must not
// overlap.
bool presentacion_emoji(char32_t c) {
  auto it = std::upper_bound(kPresentation.begin(), kPresentation.end(), c,
                             [](char32_t v, const Range& r) { return v < r.first; });
  return it != kPresentation.begin() && c <= std::prev(it)->last;
}

std::size_t presentation_range_count() { return kPresentation.size(); }

}  // namespace emoji

// A grapheme counts as emoji if it holds FE0F anywhere, even after an FE0E. Without a selector it
// needs an Emoji-property character plus at least one code point in the presentation table. An
// FE0E seen first makes it text, and a later plain emoji character does not change that.
std::vector<std::pair<std::size_t, std::size_t>> rangos_emoji(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::vector<std::size_t> bounds;
  grapheme_boundaries(text, bounds);
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    const std::size_t start = bounds[k], end = bounds[k + 1];
    EmojiClass cls = EmojiClass::None;
    bool any_in_table = false;
    for (std::size_t p = start; p < end;) {
      const char32_t c = base::next_code_point(text, p);
      if (c == 0xFE0F) {
        cls = EmojiClass::EmojiPresentation;
      } else if (c == 0xFE0E) {
        if (cls != EmojiClass::EmojiPresentation) cls = EmojiClass::Text;
      } else if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI)) {
        if (cls == EmojiClass::None) cls = EmojiClass::Emoji;
        any_in_table = any_in_table || emoji::presentacion_emoji(c);
      }
    }
    const bool is_range = cls == EmojiClass::EmojiPresentation || (cls == EmojiClass::Emoji && any_in_table);
    if (!is_range) continue;
    // Touching graphemes extend the previous range: emoji at [0,4) and [4,8) give (0,8), while a
    // space between them gives two ranges.
    if (!out.empty() && out.back().second == start)
      out.back().second = end;
    else
      out.emplace_back(start, end);
  }
  return out;
}

}  // namespace glimra_text
