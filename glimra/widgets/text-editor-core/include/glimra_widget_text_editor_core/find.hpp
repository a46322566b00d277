#pragma once

// Plain-text search over a buffer: all matches, next and previous with wrap-around, and the two
// replacements, each one undoable delta.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_widget_text_editor_core/ops.hpp"

namespace glimra_widget_text_editor_core::find {

struct FindQuery {
  std::string text;
  bool case_sensitive = false;
};

// [start, end) in chars of the stored text.
using Match = std::pair<std::uint64_t, std::uint64_t>;

std::vector<Match> all_matches(const Buffer& b, const FindQuery& q);
std::optional<std::pair<Pos, Pos>> find_next(const Buffer& b, const FindQuery& q, const Cursor& c);
std::optional<std::pair<Pos, Pos>> find_prev(const Buffer& b, const FindQuery& q, const Cursor& c);
ops::Delta replace_next(Buffer& b, const FindQuery& q, Cursor& c, std::string_view replacement);
std::optional<std::pair<EditDelta, std::uint64_t>> replace_all(Buffer& b, const FindQuery& q, Cursor& c,
                                                               std::string_view replacement);

}  // namespace glimra_widget_text_editor_core::find
