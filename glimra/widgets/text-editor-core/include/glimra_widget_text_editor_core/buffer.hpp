/*
 * Declares the line and column position and the two layers of the document store. Buffer owns one
 * Nucleo, which owns the rope, and every read and edit on a Buffer goes through that Nucleo.
 * nucleo() and nucleo_mut() expose the inner layer directly. An edit made through nucleo_mut skips
 * Buffer's clamping, so its indices must already lie inside the text.
 */
#pragma once

// The document store: `Nucleo` adapts the rope and expects indices inside the text; `Buffer`
// clamps every index first, so no call on it can fail because of one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_widget_text_editor_core/rope.hpp"

namespace glimra_widget_text_editor_core {

// A line index and a column counted in chars.
struct Pos {
  std::uint64_t line = 0;
  std::uint64_t col = 0;
  // Only equality is defined; Pos has no ordering operator, so comparing positions with < needs a
  // conversion to offsets.
  friend bool operator==(const Pos&, const Pos&) = default;
};

namespace buffer {

namespace nucleo {

class Nucleo {
 public:
  Nucleo() = default;
  static Nucleo from_str(std::string_view text);

  // text() and slice() return new strings; rope() gives read access without one.
  std::string text() const { return rope_.text(); }
  std::string slice(std::uint64_t a, std::uint64_t b) const { return rope_.slice(a, b); }
  void insert(std::uint64_t at, std::string_view text) { rope_.insert(at, text); }
  void remove(std::uint64_t a, std::uint64_t b) { rope_.remove(a, b); }
  char32_t char_at(std::uint64_t o) const { return rope_.char_at(o); }
  std::uint64_t char_to_byte(std::uint64_t o) const { return rope_.char_to_byte(o); }
  std::uint64_t char_to_line(std::uint64_t o) const { return rope_.char_to_line(o); }
  std::uint64_t line_to_char(std::uint64_t l) const { return rope_.line_to_char(l); }
  std::uint64_t line_to_byte(std::uint64_t l) const { return rope_.line_to_byte(l); }
  std::uint64_t line_len_chars(std::uint64_t l) const;
  std::string line_string(std::uint64_t l) const { return rope_.line(l); }
  std::uint64_t len_chars() const { return rope_.len_chars(); }
  std::uint64_t len_bytes() const { return rope_.len_bytes(); }
  std::uint64_t len_lines() const { return rope_.len_lines(); }
  std::vector<std::uint64_t> line_lens() const;

  // The reference stays valid only while this Nucleo lives.
  const rope::Rope& rope() const { return rope_; }

 private:
  rope::Rope rope_;
};

}  // namespace nucleo

using nucleo::Nucleo;

class Buffer {
 public:
  Buffer() = default;
  static Buffer from_str(std::string_view text);

  // Replaces the whole text; replace_all is the same call under another name.
  void set_text(std::string_view text);
  void replace_all(std::string_view text) { set_text(text); }
  std::string text() const { return n_.text(); }
  std::uint64_t len_chars() const { return n_.len_chars(); }
  std::uint64_t len_lines() const { return n_.len_lines(); }
  // Empty means no chars at all.
  bool is_empty() const { return n_.len_chars() == 0; }
  std::string line(std::uint64_t l) const;
  std::uint64_t line_len_chars(std::uint64_t l) const;
  std::vector<std::uint64_t> line_lens() const { return n_.line_lens(); }
  std::optional<char32_t> char_at(std::uint64_t o) const;
  std::uint64_t char_to_byte(std::uint64_t o) const;
  std::uint64_t char_to_line(std::uint64_t o) const;
  std::uint64_t line_to_char(std::uint64_t l) const;
  std::uint64_t line_to_byte(std::uint64_t l) const;
  Pos offset_to_pos(std::uint64_t o) const;
  std::uint64_t pos_to_offset(std::uint64_t line, std::uint64_t col) const;
  // Forwards the line and column of p to the two-argument form.
  std::uint64_t pos_to_offset(Pos p) const { return pos_to_offset(p.line, p.col); }
  std::string slice(std::uint64_t a, std::uint64_t b) const;
  void insert(std::uint64_t at, std::string_view text);
  void delete_(std::uint64_t a, std::uint64_t b);
  // Start column and the word chars left of (line, col) on that line.
  std::pair<std::uint64_t, std::string> current_word_prefix(std::uint64_t line, std::uint64_t col) const;

  // Read access to the inner layer, which does no clamping of its own.
  const Nucleo& nucleo() const { return n_; }
  // Edits made through this reference bypass Buffer's clamping.
  Nucleo& nucleo_mut() { return n_; }

 private:
  // The only state a Buffer holds.
  Nucleo n_;
};

}  // namespace buffer

using buffer::Buffer;

}  // namespace glimra_widget_text_editor_core
