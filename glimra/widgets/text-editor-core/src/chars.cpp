/*
 * Classifies and converts characters: ASCII is handled inline, everything else goes to ICU, and
 * conversion between UTF-8 and UTF-32 runs through the base text helpers.
 */
#include "glimra_widget_text_editor_core/chars.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "base/text.hpp"

namespace glimra_widget_text_editor_core::chars {

bool is_alnum(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto u = static_cast<UChar32>(c);
  // Besides alphabetic chars, decimal digits, letter numbers and other numbers count as
  // alphanumeric.
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_word_char(char32_t c) { return c == U'_' || is_alnum(c); }

bool is_white_space(char32_t c) { return base::is_unicode_whitespace(c); }

std::u32string to_lower(char32_t c) {
  if (c < 0x80) return std::u32string(1, (c >= 'A' && c <= 'Z') ? c + 32 : c);
  UChar src[2];
  int32_t n = 0;
  // ICU works in UTF-16, so the char is encoded as one or two units; the empty locale selects root
  // lowercasing rules.
  U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(c));
  UChar dst[8];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t len = u_strToLower(dst, 8, src, n, "", &err);
  // If ICU fails or needs more than 8 UTF-16 units the char comes back unchanged; otherwise the
  // result can hold several chars, since some lowercase forms expand.
  if (U_FAILURE(err) || len > 8) return std::u32string(1, c);
  std::u32string out;
  for (int32_t i = 0; i < len;) {
    UChar32 cp;
    U16_NEXT_UNSAFE(dst, i, cp);
    out += static_cast<char32_t>(cp);
  }
  return out;
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) out += base::next_code_point(s, i);
  return out;
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) base::append_utf8(out, c);
  return out;
}

std::uint64_t count_chars(std::string_view s) {
  std::uint64_t n = 0;
  // Counts every byte that is not a continuation byte, e.g. "aé" is three bytes and two chars.
  for (unsigned char b : s) n += (b & 0xC0) != 0x80;
  return n;
}

}  // namespace glimra_widget_text_editor_core::chars
