#pragma once

namespace vocet_localize {

// ASCII letters and digits, as language tags and the message syntax define them. An int, so that
// the parser's end-of-input mark falls in no class.
inline bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace vocet_localize
