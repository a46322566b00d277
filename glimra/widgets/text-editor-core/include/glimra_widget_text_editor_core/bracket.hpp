#pragma once

// The partner of the bracket beside the caret, found on the raw text (no parse: quotes, strings
// and comments are not taken into account).

#include <optional>
#include <utility>

#include "glimra_widget_text_editor_core/cursor.hpp"

namespace glimra_widget_text_editor_core::bracket {

// (the bracket beside the caret, its partner).
std::optional<std::pair<Pos, Pos>> find_bracket_pair(const Buffer& b, const Cursor& c);

}  // namespace glimra_widget_text_editor_core::bracket
