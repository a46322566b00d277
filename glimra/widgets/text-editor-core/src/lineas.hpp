#pragma once

// Small scanning helpers the tokenizers share.

#include <cstdint>
#include <string_view>

#include <unicode/uchar.h>

#include "base/text.hpp"

namespace glimra_widget_text_editor_core::lineas {

// Chars of a line as the tokenizers decode it (each invalid byte one char).
inline std::uint64_t contar(std::string_view line) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < line.size(); ++n) base::next_code_point(line, i);
  return n;
}

// End (exclusive) of the string whose quote stands at `u`: just past the first unescaped equal
// quote, a backslash escaping the char after it; the end of the line when it is not closed.
inline std::size_t fin_de_cadena(std::u32string_view cs, std::size_t u) {
  const char32_t q = cs[u];
  std::size_t i = u + 1;
  while (i < cs.size()) {
    if (cs[i] == U'\\') {
      i += 2;
      continue;
    }
    if (cs[i] == q) return i + 1;
    ++i;
  }
  return cs.size();
}

// A to Z, or past U+00BF a char with the Unicode upper-case property.
inline bool es_mayuscula(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z';
  return c > 0xBF && u_isUUppercase(static_cast<UChar32>(c));
}

inline bool es_digito(char32_t c) { return c >= U'0' && c <= U'9'; }
inline bool es_letra_ascii(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// ASCII letters and Unicode alphabetic chars.
inline bool es_alfabetica(char32_t c) {
  if (c < 0x80) return es_letra_ascii(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// The needle's chars stand at `u`.
inline bool en(std::u32string_view cs, std::size_t u, std::u32string_view needle) {
  return u <= cs.size() && cs.size() - u >= needle.size() && cs.substr(u, needle.size()) == needle;
}

}  // namespace glimra_widget_text_editor_core::lineas
