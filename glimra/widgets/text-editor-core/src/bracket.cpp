/*
 * Finds the bracket that pairs with one touching the caret: the char at the caret is tried first,
 * then the char just before it, and the search walks the buffer char by char while counting
 * nesting depth. Only (), [] and {} are paired; quotes and comments are not treated specially.
 */
#include "glimra_widget_text_editor_core/bracket.hpp"

namespace glimra_widget_text_editor_core::bracket {

namespace {

std::optional<char32_t> partner(char32_t c) {
  switch (c) {
    case U'(': return U')';
    case U'[': return U']';
    case U'{': return U'}';
    case U')': return U'(';
    case U']': return U'[';
    case U'}': return U'{';
    default: return std::nullopt;
  }
}

bool is_open(char32_t c) { return c == U'(' || c == U'[' || c == U'{'; }

// Scans from `from` (inclusive) forward or backward for the partner of `c`.
std::optional<std::uint64_t> scan(const Buffer& b, char32_t c, std::uint64_t from, bool forward) {
  // Dereferencing is fine because callers only pass chars that partner() recognises.
  const char32_t other = *partner(c);
  // Depth counts c itself; each further c raises it and each partner lowers it, and a partner met
  // at depth 1 is the match. For "(a(b))" from the first "(" the inner ")" drops depth from 2 to 1
  // and the last ")", at 5, matches.
  std::uint64_t depth = 1;
  const std::uint64_t n = b.len_chars();
  for (std::uint64_t o = from;;) {
    if (forward && o >= n) return std::nullopt;
    const char32_t ch = *b.char_at(o);
    if (ch == c) {
      ++depth;
    } else if (ch == other) {
      if (depth == 1) return o;
      --depth;
    }
    if (forward) {
      ++o;
    } else {
      // The backward scan stops after offset 0 has been examined.
      if (o == 0) return std::nullopt;
      --o;
    }
  }
}

std::optional<std::uint64_t> partner_of(const Buffer& b, std::uint64_t at, char32_t c) {
  // An opening bracket searches forward from the next char and a closing one backward from the
  // previous char; a closing bracket at offset 0 has nothing before it.
  if (is_open(c)) return scan(b, c, at + 1, true);
  if (at == 0) return std::nullopt;
  return scan(b, c, at - 1, false);
}

}  // namespace

std::optional<std::pair<Pos, Pos>> find_bracket_pair(const Buffer& b, const Cursor& cur) {
  const std::uint64_t o = cursor::head_offset(b, cur);
  if (o < b.len_chars()) {
    const char32_t c = *b.char_at(o);
    if (partner(c)) {
      if (auto p = partner_of(b, o, c)) return std::make_pair(b.offset_to_pos(o), b.offset_to_pos(*p));
    }
  }
  if (o > 0) {
    const char32_t c = *b.char_at(o - 1);
    if (partner(c)) {
      if (auto p = partner_of(b, o - 1, c)) return std::make_pair(b.offset_to_pos(o - 1), b.offset_to_pos(*p));
      // A bracket before the caret with no partner ends the search rather than falling through.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace glimra_widget_text_editor_core::bracket
