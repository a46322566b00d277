/*
 * Tests Buffer line splitting, char-based offsets and clamping, UTF-8 repair and word prefixes. A
 * long random run checks the rope's text and line counts against a plain UTF-32 model.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "glimra_widget_text_editor_core/buffer.hpp"

namespace {

using glimra_widget_text_editor_core::Buffer;
using glimra_widget_text_editor_core::Pos;

TEST(Buffer, EmptyTextHasOneLineAndClampsEverything) {
  Buffer b;
  EXPECT_EQ(b.len_lines(), 1u);
  EXPECT_EQ(b.line(0), "");
  EXPECT_EQ(b.line_len_chars(0), 0u);
  // Positions past the end of the empty text clamp to offset 0.
  EXPECT_EQ(b.pos_to_offset(5, 9), 0u);
  EXPECT_EQ(b.char_at(0), std::nullopt);
  EXPECT_EQ(b.line_to_byte(7), 0u);
}

TEST(Buffer, LineBreakRules) {
  struct Case {
    std::string text;
    std::uint64_t lines;
    std::uint64_t len0;
    std::string line0;
  };
  const Case cases[] = {
      {"ab\n", 2, 2, "ab\n"},     {"a\r\nb", 2, 2, "a\r\n"},     {"a\rb", 2, 2, "a\r"},
      {"a\vb\fc", 3, 2, "a\v"},   {"a\u0085b", 2, 2, "a\u0085"}, {"a\u2028b\u2029", 3, 2, "a\u2028"},
      {"\r\n\r\n", 3, 1, "\r\n"}, {"x\n\ry", 3, 1, "x\n"},
  };
  for (const Case& c : cases) {
    const Buffer b = Buffer::from_str(c.text);
    EXPECT_EQ(b.len_lines(), c.lines) << c.text;
    EXPECT_EQ(b.line_len_chars(0), c.len0) << c.text;
    EXPECT_EQ(b.line(0), c.line0) << c.text;
  }
  const Buffer b = Buffer::from_str("ab\n");
  EXPECT_EQ(b.line(1), "");
  EXPECT_EQ(b.offset_to_pos(3), (Pos{1, 0}));
}

TEST(Buffer, OffsetsAreCharsAndPositionsClamp) {
  Buffer b = Buffer::from_str("añb\nxyz");
  // Char 2, "b", starts at byte 3 because "ñ" takes two bytes. A char past the end clamps to the
  // total of 8 bytes.
  EXPECT_EQ(b.char_to_byte(2), 3u);
  EXPECT_EQ(b.char_to_byte(99), 8u);
  EXPECT_EQ(b.line_to_byte(2), 8u);
  EXPECT_EQ(b.line_to_byte(50), 8u);
  EXPECT_EQ(b.pos_to_offset(0, 99), 3u);  // before the LF
  // Row 9 clamps to the last row, which starts at char 4, so column 1 gives 5.
  EXPECT_EQ(b.pos_to_offset(9, 1), 5u);
  EXPECT_EQ(b.slice(5, 2), "");
  EXPECT_EQ(b.char_at(1), U'ñ');
  // An empty range deletes nothing, and the insert at 1000 clamps to the end.
  b.delete_(3, 3);
  b.insert(1000, "!");
  EXPECT_EQ(b.text(), "añb\nxyz!");
  EXPECT_EQ(b.line_lens(), (std::vector<std::uint64_t>{3, 4}));
}

TEST(Buffer, InvalidUtf8IsReplacedWhole) {
  Buffer b = Buffer::from_str(
      "a\xFF"
      "b");
  // The single invalid byte becomes a single U+FFFD.
  EXPECT_EQ(b.text(), "a\uFFFDb");
  b.insert(1, "\xC3");  // a truncated two-byte sequence
  // The lone lead byte gets its own U+FFFD rather than merging with the existing one, so the text
  // has four chars.
  EXPECT_EQ(b.text(), "a\uFFFD\uFFFDb");
  EXPECT_EQ(b.len_chars(), 4u);
}

TEST(Buffer, CurrentWordPrefix) {
  const Buffer b = Buffer::from_str("foo_bar baz");
  // The underscore counts as a word char. At column 8, just past the space, the prefix is empty
  // and starts at 8.
  EXPECT_EQ(b.current_word_prefix(0, 7), (std::pair<std::uint64_t, std::string>{0, "foo_bar"}));
  EXPECT_EQ(b.current_word_prefix(0, 8), (std::pair<std::uint64_t, std::string>{8, ""}));
}

// The rope against a plain string under random edits that cross chunk seams, split CR LF pairs
// and use multi-byte chars.
TEST(Buffer, RopeAgreesWithAPlainTextUnderRandomEdits) {
  // A fixed seed makes any failing step reproducible.
  std::mt19937 rng(7);
  const char* pieces[] = {"a", "ñ", "\r", "\n", "\r\n", "€", "line\n", "\u2028", "xyzw"};
  std::u32string model;
  Buffer b;
  auto to32 = [](const std::string& s) {
    std::u32string o;
    for (std::size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      // Sequence length comes from the lead byte: "€" starts with 0xE2, so three bytes. The mask
      // keeps the lead byte's payload bits.
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t v = n == 1 ? c : c & (0xFF >> (n + 1));
      for (int k = 1; k < n; ++k) v = (v << 6) | (s[i + k] & 0x3F);
      o += v;
      i += n;
    }
    return o;
  };
  for (int step = 0; step < 2000; ++step) {
    const std::uint64_t len = model.size();
    if (rng() % 3 != 0 || len == 0) {
      std::string piece;
      // One insertion in twenty adds 200 pieces at once, so text crosses chunk seams.
      const int reps = rng() % 20 == 0 ? 200 : 1;
      for (int r = 0; r < reps; ++r) piece += pieces[rng() % std::size(pieces)];
      const std::uint64_t at = rng() % (len + 1);
      b.insert(at, piece);
      model.insert(at, to32(piece));
    } else {
      const std::uint64_t a = rng() % len;
      // Deletes 1 to 40 chars, cut short at the end of the text.
      const std::uint64_t e = std::min<std::uint64_t>(len, a + 1 + rng() % 40);
      b.delete_(a, e);
      model.erase(a, e - a);
    }
    ASSERT_EQ(to32(b.text()), model) << step;
    if (step % 50 == 0) {
      // Lines by the rule, counted on the model.
      std::uint64_t lines = 1;
      for (std::size_t i = 0; i < model.size(); ++i) {
        const char32_t c = model[i];
        // A CR directly before LF is one break. Only LF, CR and U+2028 are counted, since the
        // pieces contain no other breaks.
        if (c == U'\r' && i + 1 < model.size() && model[i + 1] == U'\n') continue;
        if (c == U'\n' || c == U'\r' || c == U'\u2028') ++lines;
      }
      ASSERT_EQ(b.len_lines(), lines);
      const auto lens = b.line_lens();
      ASSERT_EQ(lens.size(), lines);
      // The stride grows with the line number, checking every line up to 8 and sparser ones after.
      for (std::uint64_t l = 0; l < b.len_lines(); l += 1 + l / 8) {
        ASSERT_EQ(b.char_to_line(b.line_to_char(l)), l);
        ASSERT_EQ(b.line_len_chars(l), lens[l]);
      }
    }
  }
}

}  // namespace
