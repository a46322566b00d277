#pragma once

// One caret with an optional selection, and its moves. Stored positions may lie past a line's
// end or past the text (the text can shrink under another cursor's edit); every conversion to an
// offset clamps them.

#include <cstdint>
#include <optional>
#include <utility>

#include "glimra_widget_text_editor_core/buffer.hpp"

namespace glimra_widget_text_editor_core::cursor {

struct Cursor {
  std::optional<Pos> anchor;
  Pos head;
  std::uint64_t goal_col = 0;

  friend bool operator==(const Cursor&, const Cursor&) = default;

  static Cursor caret_at(Pos p) { return Cursor{std::nullopt, p, p.col}; }

  bool has_selection() const { return anchor && *anchor != head; }

  void move_left(const Buffer& b, bool extend);
  void move_right(const Buffer& b, bool extend);
  void move_up(const Buffer& b, bool extend);
  void move_down(const Buffer& b, bool extend);
  void move_home(const Buffer& b, bool extend);
  void move_end(const Buffer& b, bool extend);
  void move_doc_start(const Buffer& b, bool extend);
  void move_doc_end(const Buffer& b, bool extend);
  void move_page_up(const Buffer& b, bool extend, std::uint64_t page);
  void move_page_down(const Buffer& b, bool extend, std::uint64_t page);
  void move_word_left(const Buffer& b, bool extend);
  void move_word_right(const Buffer& b, bool extend);

  void set_caret(const Buffer& b, std::uint64_t line, std::uint64_t col);
  std::pair<std::uint64_t, std::uint64_t> selection_range(const Buffer& b) const;
  static Cursor select_word(const Buffer& b, std::uint64_t line, std::uint64_t col);
  void select_paragraph(const Buffer& b, std::uint64_t line);

 private:
  void begin(bool extend);
};

// The offset the head clamps to.
std::uint64_t head_offset(const Buffer& b, const Cursor& c);
// Where word left / word right would put a caret at offset o.
std::uint64_t word_left_target(const Buffer& b, std::uint64_t o);
std::uint64_t word_right_target(const Buffer& b, std::uint64_t o);

}  // namespace glimra_widget_text_editor_core::cursor

namespace glimra_widget_text_editor_core {
using cursor::Cursor;
}
