#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// True for the code points with the Unicode White_Space property.
bool is_unicode_whitespace(char32_t c);

// Removes Unicode white space at both ends of a UTF-8 text.
std::string_view trim(std::string_view s);

// Decodes one UTF-8 code point at `pos`, advancing it; invalid bytes decode as U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& pos);

// Decodes one well-formed UTF-8 character at `pos` into `out` and advances `pos` past it; false
// (and `pos` unchanged) when the bytes there are not one (overlong forms, surrogates, values past
// U+10FFFF and truncated sequences included).
bool next_valid_code_point(std::string_view s, std::size_t& pos, char32_t& out);

// Offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t invalid_utf8_at(std::string_view s);

// The whole text is well-formed UTF-8.
inline bool is_valid_utf8(std::string_view s) { return invalid_utf8_at(s) == std::string_view::npos; }

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t c);

// Quoted and escaped as the debug form of a text: \" \\ \n \r \t \0, other control
// characters as \u{hex}. Invalid UTF-8 becomes U+FFFD.
std::string debug_str(std::string_view s);

}  // namespace base
