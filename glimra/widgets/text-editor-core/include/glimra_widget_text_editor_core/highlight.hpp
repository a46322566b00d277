#pragma once

// The highlighter's vocabulary and entry points as the editor state calls them. Highlighting is
// plain for now: every line is one `Plain` span and there are no parse trees to keep in step, so
// the tree operations do nothing.

#include <cstdint>
#include <string_view>
#include <vector>

namespace glimra_widget_text_editor_core::highlight {

enum class Language : std::uint8_t { Text = 0, Rust = 1, Python = 2 };

enum class SpanKind : std::uint8_t {
  Keyword = 0,
  Type = 1,
  Function = 2,
  StringLiteral = 3,
  Constant = 4,
  Comment = 5,
  Operator = 6,
  Punctuation = 7,
  Identifier = 8,
  Plain = 9,
};

// Columns in chars within one line, end exclusive.
struct Span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  SpanKind kind = SpanKind::Plain;
  friend bool operator==(const Span&, const Span&) = default;
};

// A (row, column in bytes) point of a text.
struct Point {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One text change as an incremental parser takes it.
struct TreeEdit {
  std::uint64_t start_byte = 0;
  std::uint64_t old_end_byte = 0;
  std::uint64_t new_end_byte = 0;
  Point start_point, old_end_point, new_end_point;
  friend bool operator==(const TreeEdit&, const TreeEdit&) = default;
};

struct Highlighter {
  Language language = Language::Text;
  // Spans per line of the text (lines split at LF).
  std::vector<std::vector<Span>> highlight(std::string_view text) const;
};

void apply_pending_edits(Language language, const std::vector<TreeEdit>& edits);
void invalidate_tree_cache(Language language);

}  // namespace glimra_widget_text_editor_core::highlight
