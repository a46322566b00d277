/*
 * Tests emoji detection in three ways: rangos_emoji turning UTF-8 text into byte ranges,
 * emoji::presentacion_emoji's presentation table, and a Typesetter giving those ranges a run of
 * family "emoji" even with no system faces at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "glimra_text/emoji.hpp"
#include "glimra_text/typesetter.hpp"
#include "test_fonts.hpp"

namespace glimra_text {
namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(Emoji, RangesFollowClusterClasses) {
  struct Case {
    std::string text;
    Ranges want;
  } cases[] = {
      {"hola \U0001F600 mundo", {{5, 9}}},                        // exactly the four bytes
      {"\u263A", {}},                                             // emoji, no selector, not in the table
      {"\u263A\uFE0F", {{0, 6}}},                                 // emoji presentation selector
      {"\u263A\uFE0E", {}},                                       // text presentation selector
      {"\u2648", {{0, 3}}},                                       // in the table
      {"\u2648\uFE0E", {}},                                       // the table does not override U+FE0E
      {"a\U0001F600\U0001F680b", {{1, 9}}},                       // adjacent emoji merge
      {"\U0001F1EA\U0001F1F8", {{0, 8}}},                         // a flag: two regional indicators
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", {{0, 18}}},  // a joiner sequence is one cluster
      {"1 # *", {}},                                              // keycap bases are emoji, not in the table
      {"1\uFE0F\u20E3", {{0, 7}}},
      {"\U0001F600 \U0001F600", {{0, 4}, {5, 9}}},
      {"", {}},
  };
  // Ranges are half-open UTF-8 byte offsets. U+1F600 is four bytes after the five of "hola ",
  // hence {5, 9}. The joiner family is 4+3+4+3+4 = 18 bytes, and the keycap is 1+3+3 = 7.
  for (const Case& c : cases) EXPECT_EQ(rangos_emoji(c.text), c.want) << c.text;
}

TEST(Emoji, PresentationTable) {
  // Pins the table's size, so a changed table shows up here as well as in the lookups below.
  EXPECT_EQ(emoji::presentation_range_count(), 81u);
  struct Case {
    char32_t c;
    bool in;
  } cases[] = {{0x2319, false}, {0x231A, true},   {0x231B, true},    {0x231C, false}, {0x2648, true},  {0x2653, true},
               {0x2654, false}, {0x263A, false},  {0x1F1E6, true},   {0x1F1FF, true}, {0x1F600, true}, {0x1F6DB, false},
               {0x1FAF8, true}, {0x1FAF9, false}, {0x10FFFF, false}, {0, false},      {'A', false}};
  // Pairs sit on each side of a range edge (0x2319 out and 0x231A in; 0x2653 in and 0x2654 out),
  // so an off-by-one at either end fails. Zero, ASCII and the last code point cover the extremes.
  for (const Case& c : cases) EXPECT_EQ(emoji::presentacion_emoji(c.c), c.in) << std::hex << unsigned(c.c);
}

TEST(Emoji, RangesGetTheEmojiFamily) {
  testing::isolate_fontconfig();
  std::vector<SystemFace> none;
  // No system faces and no emoji families, yet the emoji range must still become its own run named
  // "emoji".
  Typesetter ts(std::make_unique<ScriptedFontSource>(none, std::vector<std::string>{}, std::vector<std::string>{},
                                                     std::vector<std::string>{}));
  Layout l =
      ts.layout("hola \U0001F600 mundo", 16, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0);
  bool found = false;
  for (const GlyphRun& r : l.runs()) {
    if (r.family == "emoji") {
      found = true;
      EXPECT_EQ(r.text_start, 5u);
      EXPECT_EQ(r.text_end, 9u);
    } else {
      // Every other run must lie wholly outside bytes 5–9, so none of the emoji's bytes land in a
      // text run.
      EXPECT_TRUE(r.text_end <= 5 || r.text_start >= 9);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace glimra_text
