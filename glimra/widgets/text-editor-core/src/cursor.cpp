/*
 * Moves a caret and builds selections over a Buffer. A Cursor keeps head, an optional anchor for
 * the other end of a selection and goal_col, the column vertical moves aim for; each move first
 * calls begin to drop or keep the anchor, then updates head. Horizontal moves reset goal_col while
 * line and page moves keep it. Word moves and word selection group chars as word, blank, line feed
 * or other.
 */
#include "glimra_widget_text_editor_core/cursor.hpp"

#include <algorithm>

#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor_core::cursor {

namespace {

enum class Class { Word, Blank, Lf, Other };

Class class_of(char32_t c) {
  if (c == U'\n') return Class::Lf;
  if (chars::is_word_char(c)) return Class::Word;
  if (chars::is_white_space(c)) return Class::Blank;
  return Class::Other;
}

bool is_word_at(const Buffer& b, std::uint64_t o) {
  const auto c = b.char_at(o);
  return c && chars::is_word_char(*c);
}

// A line feed is neither a word char nor a separator, so the word scans below stop at it.
bool is_separator_at(const Buffer& b, std::uint64_t o) {
  const auto c = b.char_at(o);
  return c && *c != U'\n' && !chars::is_word_char(*c);
}

bool line_is_blank(const Buffer& b, std::uint64_t line) {
  for (char32_t c : chars::to_u32(b.line(line)))
    if (!chars::is_white_space(c)) return false;
  return true;
}

}  // namespace

std::uint64_t head_offset(const Buffer& b, const Cursor& c) { return b.pos_to_offset(c.head); }

// Skips separators, then word chars, moving left; e.g. from 8 at the end of "foo, bar" it passes
// "bar" and lands on 5.
std::uint64_t word_left_target(const Buffer& b, std::uint64_t o) {
  while (o > 0 && is_separator_at(b, o - 1)) --o;
  while (o > 0 && is_word_at(b, o - 1)) --o;
  return o;
}

// Skips word chars, then separators; e.g. from 0 in "foo, bar" it passes "foo" and ", " and lands
// on 5.
std::uint64_t word_right_target(const Buffer& b, std::uint64_t o) {
  const std::uint64_t n = b.len_chars();
  while (o < n && is_word_at(b, o)) ++o;
  while (o < n && is_separator_at(b, o)) ++o;
  return o;
}

// Without extend the selection is dropped; with extend the anchor is set only if absent, so a run
// of extending moves keeps the first anchor.
void Cursor::begin(bool extend) {
  if (!extend)
    anchor.reset();
  else if (!anchor)
    anchor = head;
}

void Cursor::move_left(const Buffer& b, bool extend) {
  begin(extend);
  // At column 0 the caret wraps to the end of the previous line; on the first line it stays put.
  if (head.col > 0) {
    --head.col;
  } else if (head.line > 0) {
    --head.line;
    head.col = b.line_len_chars(head.line);
  }
  goal_col = head.col;
}

void Cursor::move_right(const Buffer& b, bool extend) {
  begin(extend);
  if (head.col < b.line_len_chars(head.line)) {
    ++head.col;
  } else if (head.line + 1 < b.len_lines()) {
    ++head.line;
    head.col = 0;
  }
  goal_col = head.col;
}

void Cursor::move_up(const Buffer& b, bool extend) {
  begin(extend);
  if (head.line > 0) {
    --head.line;
    // goal_col survives short lines: from column 10 up over a 3-char line to a 20-char line lands
    // on 3 and then on 10.
    head.col = std::min(goal_col, b.line_len_chars(head.line));
  } else {
    // On the first line moving up goes to column 0 and leaves goal_col as it was.
    head.col = 0;
  }
}

void Cursor::move_down(const Buffer& b, bool extend) {
  begin(extend);
  if (head.line + 1 < b.len_lines()) {
    ++head.line;
    head.col = std::min(goal_col, b.line_len_chars(head.line));
  } else {
    head.col = b.line_len_chars(head.line);
  }
}

void Cursor::move_home(const Buffer& b, bool extend) {
  begin(extend);
  // Home toggles: the first press goes to the first non-blank column and pressing again from there
  // goes to 0; in "    x" from column 5 it goes to 4, then 0, then 4.
  std::uint64_t blanks = 0;
  for (char32_t c : chars::to_u32(b.line(head.line))) {
    if (!chars::is_blank(c)) break;
    ++blanks;
  }
  // The clamp keeps the target inside the line, since b.line also returns the line break.
  std::uint64_t target = std::min(blanks, b.line_len_chars(head.line));
  if (target == head.col) target = 0;
  head.col = target;
  goal_col = target;
}

void Cursor::move_end(const Buffer& b, bool extend) {
  begin(extend);
  head.col = b.line_len_chars(head.line);
  goal_col = head.col;
}

void Cursor::move_doc_start(const Buffer&, bool extend) {
  begin(extend);
  head = Pos{0, 0};
  goal_col = 0;
}

void Cursor::move_doc_end(const Buffer& b, bool extend) {
  begin(extend);
  head.line = b.len_lines() - 1;
  head.col = b.line_len_chars(head.line);
  goal_col = head.col;
}

void Cursor::move_page_up(const Buffer& b, bool extend, std::uint64_t page) {
  begin(extend);
  head.line = head.line > page ? head.line - page : 0;
  head.col = std::min(goal_col, b.line_len_chars(head.line));
}

void Cursor::move_page_down(const Buffer& b, bool extend, std::uint64_t page) {
  begin(extend);
  const std::uint64_t last = b.len_lines() - 1;
  // Comparing distances rather than adding first keeps head.line + page from overflowing.
  head.line = (head.line >= last || last - head.line < page) ? last : head.line + page;
  head.col = std::min(goal_col, b.line_len_chars(head.line));
}

void Cursor::move_word_left(const Buffer& b, bool extend) {
  begin(extend);
  head = b.offset_to_pos(word_left_target(b, head_offset(b, *this)));
  goal_col = head.col;
}

void Cursor::move_word_right(const Buffer& b, bool extend) {
  begin(extend);
  head = b.offset_to_pos(word_right_target(b, head_offset(b, *this)));
  goal_col = head.col;
}

// Clamps line and column into the text and drops any selection.
void Cursor::set_caret(const Buffer& b, std::uint64_t line, std::uint64_t col) {
  line = std::min(line, b.len_lines() - 1);
  col = std::min(col, b.line_len_chars(line));
  head = Pos{line, col};
  goal_col = col;
  anchor.reset();
}

// Returns ordered char offsets; with no anchor the range is empty at the head.
std::pair<std::uint64_t, std::uint64_t> Cursor::selection_range(const Buffer& b) const {
  const std::uint64_t h = b.pos_to_offset(head);
  const std::uint64_t a = anchor ? b.pos_to_offset(*anchor) : h;
  return {std::min(a, h), std::max(a, h)};
}

// Picks the class of the char under the click and widens over the run of that class on both sides;
// a click at a line feed, or at the very end after a line feed or in an empty text, returns a
// plain caret.
Cursor Cursor::select_word(const Buffer& b, std::uint64_t line, std::uint64_t col) {
  line = std::min(line, b.len_lines() - 1);
  col = std::min(col, b.line_len_chars(line));
  const Cursor caret = caret_at(Pos{line, col});
  const std::uint64_t o = b.pos_to_offset(line, col);
  const std::uint64_t n = b.len_chars();
  Class k;
  if (o < n) {
    k = class_of(*b.char_at(o));
    // A click just after a word selects that word, e.g. clicking the space in "foo bar" selects
    // "foo".
    if (k != Class::Word && o > 0 && is_word_at(b, o - 1)) k = Class::Word;
  } else {
    if (o == 0 || *b.char_at(o - 1) == U'\n') return caret;
    k = class_of(*b.char_at(o - 1));
  }
  if (k == Class::Lf) return caret;
  std::uint64_t start = o, end = o;
  while (start > 0 && class_of(*b.char_at(start - 1)) == k) --start;
  while (end < n && class_of(*b.char_at(end)) == k) ++end;
  Cursor c;
  c.anchor = b.offset_to_pos(start);
  c.head = b.offset_to_pos(end);
  c.goal_col = c.head.col;
  return c;
}

// Widens over neighbouring non-blank lines; a blank line selects only itself, from column 0 to its
// end.
void Cursor::select_paragraph(const Buffer& b, std::uint64_t line) {
  line = std::min(line, b.len_lines() - 1);
  std::uint64_t first = line, last = line;
  if (!line_is_blank(b, line)) {
    while (first > 0 && !line_is_blank(b, first - 1)) --first;
    while (last + 1 < b.len_lines() && !line_is_blank(b, last + 1)) ++last;
  }
  anchor = Pos{first, 0};
  head = Pos{last, b.line_len_chars(last)};
  goal_col = head.col;
}

}  // namespace glimra_widget_text_editor_core::cursor
