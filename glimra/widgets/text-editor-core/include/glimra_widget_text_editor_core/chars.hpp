#pragma once

// Character classes and conversions shared by the cursor moves, edits, search and folds.

#include <cstdint>
#include <string>
#include <string_view>

namespace glimra_widget_text_editor_core::chars {

// Unicode Alphabetic, or a numeric general category (Nd, Nl, No).
bool is_alnum(char32_t c);
// An alphanumeric char or "_".
bool is_word_char(char32_t c);
// Unicode White_Space.
bool is_white_space(char32_t c);
// White_Space other than LF.
inline bool is_blank(char32_t c) { return c != U'\n' && is_white_space(c); }

// The full Unicode lower-case mapping of one char (one or more chars).
std::u32string to_lower(char32_t c);

std::u32string to_u32(std::string_view s);
std::string to_utf8(std::u32string_view s);
std::uint64_t count_chars(std::string_view s);

}  // namespace glimra_widget_text_editor_core::chars
