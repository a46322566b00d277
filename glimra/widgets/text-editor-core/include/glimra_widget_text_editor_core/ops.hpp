#pragma once

// Every change the editor makes to a text. Each operation takes the buffer and one cursor,
// changes both, and returns the delta that undoes and redoes it; none means neither changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "glimra_widget_text_editor_core/buffer.hpp"
#include "glimra_widget_text_editor_core/cursor.hpp"

namespace glimra_widget_text_editor_core::ops {

// One contiguous replacement: `removed` stood at `at` before, `inserted` stands there after.
struct EditDelta {
  Cursor before;
  Cursor after;
  std::string removed;
  std::string inserted;
  std::uint64_t at = 0;

  Cursor apply(Buffer& b) const;
  Cursor undo(Buffer& b) const;
  friend bool operator==(const EditDelta&, const EditDelta&) = default;
};

using Delta = std::optional<EditDelta>;

EditDelta replace_selection(Buffer& b, Cursor& c, std::string_view text);
Delta delete_backward(Buffer& b, Cursor& c);
Delta delete_forward(Buffer& b, Cursor& c);
Delta delete_word_backward(Buffer& b, Cursor& c);
Delta delete_word_forward(Buffer& b, Cursor& c);
EditDelta insert_newline_auto_indent(Buffer& b, Cursor& c);
EditDelta indent_or_insert_tab(Buffer& b, Cursor& c, bool use_spaces, std::uint64_t width);
Delta dedent(Buffer& b, Cursor& c, bool use_spaces, std::uint64_t width);
Delta toggle_line_comment(Buffer& b, Cursor& c, std::string_view prefix);
EditDelta duplicate_line(Buffer& b, Cursor& c);
Delta move_line_up(Buffer& b, Cursor& c);
Delta move_line_down(Buffer& b, Cursor& c);

std::string indent_str(bool use_spaces, std::uint64_t width);
// (old text, start offset, new text) of swapping lines i and i + 1; none without a line i + 1.
std::optional<std::tuple<std::string, std::uint64_t, std::string>> swap_lines_text(const Buffer& b, std::uint64_t i);

}  // namespace glimra_widget_text_editor_core::ops

namespace glimra_widget_text_editor_core {
using ops::EditDelta;
}
