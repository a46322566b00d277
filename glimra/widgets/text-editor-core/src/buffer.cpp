/*
 * Buffer wraps a Nucleo that owns the rope and clamps every offset, line and column into the text
 * before calling it, so out-of-range input gives the nearest valid position or an empty result.
 * Offsets count chars from the start and positions are (line, column in chars).
 */
#include "glimra_widget_text_editor_core/buffer.hpp"

#include <algorithm>

#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor_core::buffer {

namespace nucleo {

Nucleo Nucleo::from_str(std::string_view text) {
  Nucleo n;
  n.rope_ = rope::Rope(text);
  return n;
}

std::uint64_t Nucleo::line_len_chars(std::uint64_t l) const {
  const std::uint64_t start = rope_.line_to_char(l);
  const std::uint64_t end = rope_.line_to_char(l + 1);
  // Only a trailing LF is left out of the length; the CR of a CR LF pair and other breaks stay
  // counted, e.g. "ab\r\n" has length 3.
  if (end > start && rope_.char_at(end - 1) == U'\n') return end - start - 1;
  return end - start;
}

std::vector<std::uint64_t> Nucleo::line_lens() const { return rope_.line_lens(); }

}  // namespace nucleo

Buffer Buffer::from_str(std::string_view text) {
  Buffer b;
  b.n_ = Nucleo::from_str(text);
  return b;
}

void Buffer::set_text(std::string_view text) {
  Nucleo fresh = Nucleo::from_str(text);  // built whole before the old rope goes
  n_ = std::move(fresh);
}

// A line past the end reads as empty.
std::string Buffer::line(std::uint64_t l) const { return l >= n_.len_lines() ? std::string() : n_.line_string(l); }

std::uint64_t Buffer::line_len_chars(std::uint64_t l) const { return l >= n_.len_lines() ? 0 : n_.line_len_chars(l); }

std::optional<char32_t> Buffer::char_at(std::uint64_t o) const {
  if (o >= n_.len_chars()) return std::nullopt;
  return n_.char_at(o);
}

std::uint64_t Buffer::char_to_byte(std::uint64_t o) const { return n_.char_to_byte(std::min(o, n_.len_chars())); }
std::uint64_t Buffer::char_to_line(std::uint64_t o) const { return n_.char_to_line(std::min(o, n_.len_chars())); }
std::uint64_t Buffer::line_to_char(std::uint64_t l) const { return n_.line_to_char(std::min(l, n_.len_lines())); }
std::uint64_t Buffer::line_to_byte(std::uint64_t l) const { return n_.line_to_byte(std::min(l, n_.len_lines())); }

Pos Buffer::offset_to_pos(std::uint64_t o) const {
  o = std::min(o, n_.len_chars());
  const std::uint64_t line = n_.char_to_line(o);
  return {line, o - n_.line_to_char(line)};
}

std::uint64_t Buffer::pos_to_offset(std::uint64_t line, std::uint64_t col) const {
  // The rope always has at least one line, so the subtraction cannot wrap; a column past the end
  // clamps to the line's length, e.g. column 99 on "abc" gives the line start plus 3.
  line = std::min(line, n_.len_lines() - 1);
  return n_.line_to_char(line) + std::min(col, n_.line_len_chars(line));
}

std::string Buffer::slice(std::uint64_t a, std::uint64_t b) const {
  a = std::min(a, n_.len_chars());
  b = std::min(b, n_.len_chars());
  // A reversed or empty range gives an empty string.
  return b <= a ? std::string() : n_.slice(a, b);
}

void Buffer::insert(std::uint64_t at, std::string_view text) { n_.insert(std::min(at, n_.len_chars()), text); }

// Only b is clamped; with a < b ≤ len_chars, a also lies inside the text.
void Buffer::delete_(std::uint64_t a, std::uint64_t b) {
  b = std::min(b, n_.len_chars());
  if (a < b) n_.remove(a, b);
}

// Walks back from col over word chars and returns the start column with the prefix text, e.g.
// "foo.bar" at column 6 gives (4, "ba").
std::pair<std::uint64_t, std::string> Buffer::current_word_prefix(std::uint64_t line, std::uint64_t col) const {
  const std::u32string t = chars::to_u32(this->line(line));
  col = std::min<std::uint64_t>(col, t.size());
  std::uint64_t start = col;
  while (start > 0 && chars::is_word_char(t[start - 1])) --start;
  return {start, chars::to_utf8(std::u32string_view(t).substr(start, col - start))};
}

}  // namespace glimra_widget_text_editor_core::buffer
