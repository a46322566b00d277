/*
 * Editing commands on a Buffer and its Cursor. Each one changes the buffer in place, moves the
 * cursor, and returns an EditDelta, or an empty Delta when nothing would change. The delta holds
 * the cursor before and after, the removed text, the inserted text, and the char offset `at` where
 * both sit. Offsets and lengths are buffer chars counted with count_chars, not bytes. apply and
 * undo replay a delta by deleting one text's chars at `at` and inserting the other, so a delta
 * only fits the buffer state it was made from or returned to. Commands that span lines record the
 * whole touched block as old and new text, so one delta covers every line.
 */
#include "glimra_widget_text_editor_core/ops.hpp"

#include <algorithm>
#include <vector>

#include "base/text.hpp"
#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor_core::ops {

using chars::count_chars;

namespace {

// The offset is clamped to the buffer length before it becomes a position, so an offset past the
// end lands on the last char boundary.
Cursor caret_at_offset(const Buffer& b, std::uint64_t o) {
  return Cursor::caret_at(b.offset_to_pos(std::min(o, b.len_chars())));
}

// Clamps a line index to the last line, so a cursor line past the end reads and edits the last
// line instead.
std::uint64_t clamped_line(const Buffer& b, std::uint64_t line) { return std::min(line, b.len_lines() - 1); }

// Replaces [a, a + chars of old) by `fresh` and gives the delta.
EditDelta replace_range(Buffer& b, const Cursor& before, const Cursor& after, std::uint64_t at, std::string old,
                        std::string fresh) {
  // `old` must be exactly the buffer text starting at `at`. Only its char count is used to delete,
  // and the string itself is kept for undo.
  b.delete_(at, at + count_chars(old));
  b.insert(at, fresh);
  return EditDelta{before, after, std::move(old), std::move(fresh), at};
}

// The lines [first, last] as one block: its start and text.
std::pair<std::uint64_t, std::string> block(const Buffer& b, std::uint64_t first, std::uint64_t last) {
  // The block runs from the start of `first` to the start of `last + 1`, so it includes the last
  // line's break. For the final line, line_to_char(last + 1) gives the text's end.
  const std::uint64_t start = b.line_to_char(first);
  return {start, b.slice(start, b.line_to_char(last + 1))};
}

// Only ASCII space and tab count, and the result is the byte prefix. Other Unicode white space
// ends the indent.
std::string leading_spaces_and_tabs(const std::string& line) {
  std::size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return line.substr(0, n);
}

}  // namespace

// Deletes as many chars as `removed` holds, then inserts. The insert offset is clamped to the
// length, which matters when `at` was the end of the text.
Cursor EditDelta::apply(Buffer& b) const {
  b.delete_(at, at + count_chars(removed));
  if (!inserted.empty()) b.insert(std::min(at, b.len_chars()), inserted);
  return after;
}

// The mirror of apply: deletes the inserted chars at `at` and puts `removed` back, returning the
// cursor from before the edit.
Cursor EditDelta::undo(Buffer& b) const {
  b.delete_(at, at + count_chars(inserted));
  if (!removed.empty()) b.insert(std::min(at, b.len_chars()), removed);
  return before;
}

// Works for a caret too, since an empty selection range deletes nothing. The caret ends just after
// the inserted text: a selection [3, 7) replaced by "ab" leaves the caret at 3 + 2 = 5.
EditDelta replace_selection(Buffer& b, Cursor& c, std::string_view text) {
  const Cursor before = c;
  const auto [s, e] = c.selection_range(b);
  std::string clean = rope::sanitize_utf8(text);  // what the buffer will hold, so undo is exact
  std::string removed = b.slice(s, e);
  b.delete_(s, e);
  b.insert(s, clean);
  c = caret_at_offset(b, s + count_chars(clean));
  return EditDelta{before, c, std::move(removed), std::move(clean), s};
}

// A selection is deleted whole. Otherwise exactly one buffer char before the head goes, so at
// offset 0 there is nothing to do.
Delta delete_backward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, "");
  const std::uint64_t o = cursor::head_offset(b, c);
  if (o == 0) return std::nullopt;
  const Cursor before = c;
  std::string removed = b.slice(o - 1, o);
  b.delete_(o - 1, o);
  // The caret moves back one char to where the deleted char stood.
  c = caret_at_offset(b, o - 1);
  return EditDelta{before, c, std::move(removed), "", o - 1};
}

// At or past the end there is nothing after the head to delete. When a char is deleted, the cursor
// stays where it was, so `before` and `after` are the same.
Delta delete_forward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, "");
  const std::uint64_t o = cursor::head_offset(b, c);
  if (o >= b.len_chars()) return std::nullopt;
  std::string removed = b.slice(o, o + 1);
  b.delete_(o, o + 1);
  return EditDelta{c, c, std::move(removed), "", o};
}

// The target is computed before the checks. A target equal to the head, as when no word lies to
// the left, leaves nothing to delete.
Delta delete_word_backward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, "");
  const std::uint64_t o = cursor::head_offset(b, c);
  const std::uint64_t w = cursor::word_left_target(b, o);
  if (o == 0 || w == o) return std::nullopt;
  const Cursor before = c;
  std::string removed = b.slice(w, o);
  b.delete_(w, o);
  c = caret_at_offset(b, w);
  return EditDelta{before, c, std::move(removed), "", w};
}

// Deletes from the head to the right-word target. The head offset stays valid because only text
// after it goes.
Delta delete_word_forward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, "");
  const std::uint64_t o = cursor::head_offset(b, c);
  if (o >= b.len_chars()) return std::nullopt;
  const std::uint64_t w = cursor::word_right_target(b, o);
  if (w == o) return std::nullopt;
  const Cursor before = c;
  std::string removed = b.slice(o, w);
  b.delete_(o, w);
  // Any anchor is dropped so the result is a plain caret at the unchanged head.
  c.anchor.reset();
  return EditDelta{before, c, std::move(removed), "", o};
}

// The new line copies the spaces and tabs that start the head's line, whatever column the head is
// in. The newline and indent replace any selection.
EditDelta insert_newline_auto_indent(Buffer& b, Cursor& c) {
  const std::string indent = leading_spaces_and_tabs(b.line(clamped_line(b, c.head.line)));
  return replace_selection(b, c, "\n" + indent);
}

// Either `width` spaces or one tab. With spaces and a width of 0 the unit is empty.
std::string indent_str(bool use_spaces, std::uint64_t width) {
  return use_spaces ? std::string(width, ' ') : std::string("\t");
}

// Without a selection spanning lines, the unit is typed over the selection like text.
EditDelta indent_or_insert_tab(Buffer& b, Cursor& c, bool use_spaces, std::uint64_t width) {
  const std::string unit = indent_str(use_spaces, width);
  // Otherwise every line from the lower to the higher of the anchor and head lines gets the unit
  // at its start, including a line the selection only reaches at column 0.
  if (!c.anchor || c.anchor->line == c.head.line) return replace_selection(b, c, unit);
  const Cursor before = c;
  const std::uint64_t first = clamped_line(b, std::min(c.anchor->line, c.head.line));
  const std::uint64_t last = clamped_line(b, std::max(c.anchor->line, c.head.line));
  auto [start, old] = block(b, first, last);
  // Walks the lines from last to first. line_to_char is asked afresh each time, and the unit holds
  // no break, so line numbers do not change.
  for (std::uint64_t l = last + 1; l-- > first;) b.insert(b.line_to_char(l), unit);
  const std::uint64_t u = count_chars(unit);
  // The new block is the old one plus one unit per line. For example, 3 lines indented by 4 spaces
  // gives the old length plus 12 chars.
  std::string fresh = b.slice(start, start + count_chars(old) + (last - first + 1) * u);
  // Both ends of the selection move right by the unit's chars, and goal_col follows the head.
  c.anchor->col += u;
  c.head.col += u;
  c.goal_col = c.head.col;
  return EditDelta{before, c, std::move(old), std::move(fresh), start};
}

// Removes one indent unit from the start of each line the cursor touches: one leading tab, or up
// to `width` leading spaces. Lines without it are left as they are.
Delta dedent(Buffer& b, Cursor& c, bool use_spaces, std::uint64_t width) {
  const std::uint64_t first = clamped_line(b, c.anchor ? std::min(c.anchor->line, c.head.line) : c.head.line);
  const std::uint64_t last = clamped_line(b, c.anchor ? std::max(c.anchor->line, c.head.line) : c.head.line);
  // take[i] is the byte count to strip from line first + i. Spaces and tabs are one byte, so it
  // equals the char count used below.
  std::vector<std::uint64_t> take(last - first + 1, 0);
  std::uint64_t total = 0;
  for (std::uint64_t l = first; l <= last; ++l) {
    const std::string line = b.line(l);
    std::uint64_t n = 0;
    if (!use_spaces) {
      n = (!line.empty() && line[0] == '\t') ? 1 : 0;
    } else {
      while (n < width && n < line.size() && line[n] == ' ') ++n;
    }
    take[l - first] = n;
    total += n;
  }
  // When no line starts with the unit, there is no edit and no delta.
  if (total == 0) return std::nullopt;
  const Cursor before = c;
  auto [start, old] = block(b, first, last);
  // Deletes from the last line upward. Only spaces and tabs go, never a break, so each
  // line_to_char(l) still names the intended line.
  for (std::uint64_t l = last + 1; l-- > first;) {
    const std::uint64_t s = b.line_to_char(l);
    b.delete_(s, s + take[l - first]);
  }
  // Cursor columns move by the average amount removed per line, rounded down. For example, 3 lines
  // losing 4, 4 and 0 spaces give 8 / 3 = 2.
  const std::uint64_t shift = total / (last - first + 1);
  auto shifted = [&](const Pos& p) {
    // The new column never goes below 0 and never past the line's new length.
    return Pos{p.line, std::min(p.col > shift ? p.col - shift : 0, b.line_len_chars(p.line))};
  };
  c.head = shifted(c.head);
  c.goal_col = c.head.col;
  if (c.anchor) c.anchor = shifted(*c.anchor);
  // On a single line the delta records only the stripped prefix as removed, with nothing inserted
  // at the line start.
  if (first == last) return EditDelta{before, c, old.substr(0, take[0]), "", start};
  // For several lines the new block is the old one shortened by every char removed.
  std::string fresh = b.slice(start, start + count_chars(old) - total);
  return EditDelta{before, c, std::move(old), std::move(fresh), start};
}

// Comments out or uncomments the lines the selection covers. If every non-blank line already
// starts with the prefix after its leading white space, the prefix goes; otherwise each non-blank
// line gets it.
Delta toggle_line_comment(Buffer& b, Cursor& c, std::string_view prefix) {
  if (prefix.empty()) return std::nullopt;
  const auto [s, e] = c.selection_range(b);
  const std::uint64_t first = b.char_to_line(s);
  // A non-empty range takes its last line from e - 1, so a selection ending at column 0 of a line
  // leaves that line out.
  const std::uint64_t last = e > s ? b.char_to_line(e - 1) : first;
  auto [start, old] = block(b, first, last);

  std::vector<std::string> pieces;
  // Splits the block into lines at '\n', each piece keeping its break, so joining the pieces
  // rebuilds `old`.
  for (std::size_t i = 0; i < old.size();) {
    const std::size_t nl = old.find('\n', i);
    const std::size_t end = nl == std::string::npos ? old.size() : nl + 1;
    pieces.push_back(old.substr(i, end - i));
    i = end;
  }
  // Leading White_Space of a piece, in bytes.
  auto lead = [](const std::string& p) {
    // Steps whole code points, so the returned byte count always falls on a char boundary.
    std::size_t i = 0;
    while (i < p.size()) {
      std::size_t j = i;
      const char32_t ch = base::next_code_point(p, j);
      if (!chars::is_white_space(ch)) break;
      i = j;
    }
    return i;
  };
  // Pieces made only of white space do not vote. When every piece is blank the flag stays true,
  // nothing changes, and the result is empty.
  bool all_commented = true;
  for (const std::string& p : pieces) {
    const std::size_t l = lead(p);
    // `l == p.size()` marks a blank piece.
    if (l == p.size()) continue;
    if (std::string_view(p).substr(l).substr(0, prefix.size()) != prefix) all_commented = false;
  }
  std::string fresh;
  for (const std::string& p : pieces) {
    const std::size_t l = lead(p);
    if (l == p.size()) {
      fresh += p;
      continue;
    }
    fresh.append(p, 0, l);
    // Commenting puts the prefix and one space right after the indent. For example, "  x" becomes
    // "  // x".
    if (!all_commented) {
      fresh.append(prefix);
      fresh += ' ';
      fresh.append(p, l);
    } else {
      // Uncommenting drops the prefix and at most one space after it. For example, "  //  x"
      // becomes "  " followed by " x".
      std::size_t rest = l + prefix.size();
      if (rest < p.size() && p[rest] == ' ') ++rest;
      fresh.append(p, rest);
    }
  }
  // Returns an empty Delta when the text would come out unchanged.
  if (fresh == old) return std::nullopt;
  const Cursor before = c;
  // The delta is first made with `before` as its after-cursor, and is fixed once the caret is
  // placed.
  EditDelta d = replace_range(b, before, before, start, std::move(old), std::move(fresh));
  const std::uint64_t line = clamped_line(b, c.head.line);
  // The caret keeps its line and column, clamped to the new line length. It is not shifted by the
  // added or removed prefix.
  c = Cursor::caret_at(Pos{line, std::min(c.head.col, b.line_len_chars(line))});
  d.after = c;
  return d;
}

// Inserts a copy of the head's line below it and moves the caret down with the same column,
// clamped.
EditDelta duplicate_line(Buffer& b, Cursor& c) {
  const Cursor before = c;
  const std::uint64_t line = clamped_line(b, c.head.line);
  const std::string t = b.line(line);
  // A line ending in LF is copied whole and inserted after its own break. Any other line gets an
  // LF in front of the copy, so the copy still starts a new line.
  const std::string copy = (!t.empty() && t.back() == '\n') ? t : "\n" + t;
  // The insert point is the end of the line, just after its break if it has one.
  const std::uint64_t at = b.line_to_char(line) + count_chars(t);
  b.insert(at, copy);
  c = Cursor::caret_at(Pos{line + 1, std::min(before.head.col, b.line_len_chars(line + 1))});
  return EditDelta{before, c, "", copy, at};
}

// Computes, without editing, the swap of lines i and i + 1 as (old text, start offset, new text).
// Returns nothing when line i + 1 does not exist.
std::optional<std::tuple<std::string, std::uint64_t, std::string>> swap_lines_text(const Buffer& b, std::uint64_t i) {
  if (i + 1 >= b.len_lines()) return std::nullopt;
  const std::string a = b.line(i), next = b.line(i + 1);
  const std::uint64_t start = b.line_to_char(i);
  // A line follows i + 1, so both lines end in a break and simply trade places.
  if (i + 2 < b.len_lines()) return std::make_tuple(a + next, start, next + a);  // both keep their breaks
  // The lower line is the last and has no break: it takes the upper line's break, which moves
  // whole (a CR LF stays a pair), so the text keeps its length and its line count.
  std::size_t brk = 1;
  // The break of `a` is CR LF (2 bytes), or a single char whose byte length is found by stepping
  // back over UTF-8 continuation bytes. For example, a break ending in two continuation bytes
  // gives brk = 3.
  if (a.size() >= 2 && a.ends_with("\r\n")) {
    brk = 2;
  } else {
    while (brk < a.size() && (static_cast<unsigned char>(a[a.size() - brk]) & 0xC0) == 0x80) ++brk;
  }
  // New text is: the lower line, then the upper line's break, then the upper line without its
  // break.
  return std::make_tuple(a + next, start, next + a.substr(a.size() - brk) + a.substr(0, a.size() - brk));
}

namespace {
// Swaps lines `upper` and `upper + 1` and puts the caret on `target`, the moved line's new place,
// keeping its column where the line allows.
Delta move_line(Buffer& b, Cursor& c, std::uint64_t upper, std::uint64_t target) {
  auto swap = swap_lines_text(b, upper);
  if (!swap) return std::nullopt;
  auto& [old, start, fresh] = *swap;
  const Cursor before = c;
  EditDelta d = replace_range(b, before, before, start, std::move(old), std::move(fresh));
  c = Cursor::caret_at(Pos{target, std::min(before.head.col, b.line_len_chars(target))});
  d.after = c;
  return d;
}
}  // namespace

// The current line trades places with the one above, and the caret follows it up.
Delta move_line_up(Buffer& b, Cursor& c) {
  const std::uint64_t line = clamped_line(b, c.head.line);
  if (line == 0) return std::nullopt;
  return move_line(b, c, line - 1, line - 1);
}

// The current line trades places with the one below. The last line cannot move down.
Delta move_line_down(Buffer& b, Cursor& c) {
  const std::uint64_t line = clamped_line(b, c.head.line);
  if (line + 1 >= b.len_lines()) return std::nullopt;
  return move_line(b, c, line, line + 1);
}

}  // namespace glimra_widget_text_editor_core::ops
