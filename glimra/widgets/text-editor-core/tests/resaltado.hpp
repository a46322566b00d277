#pragma once

// Spans written as "[text]K" marks for compact expectations in the highlighter tests.

#include <string>
#include <string_view>

#include "glimra_widget_text_editor_core/chars.hpp"
#include "glimra_widget_text_editor_core/highlight.hpp"

namespace glimra_widget_text_editor_core::highlight::prueba {

inline char letra(SpanKind k) { return "KTFSC#OPI."[static_cast<int>(k)]; }

// The non-Plain spans of one line: "[let]K [x]I [=]O".
inline std::string marcas(std::string_view line, const std::vector<Span>& spans) {
  const std::u32string cs = chars::to_u32(line);
  std::string out;
  for (const Span& s : spans) {
    if (s.kind == SpanKind::Plain) continue;
    if (!out.empty()) out += ' ';
    const std::size_t a = std::min<std::size_t>(s.start, cs.size()), b = std::min<std::size_t>(s.end, cs.size());
    out += '[' + chars::to_utf8(std::u32string_view(cs).substr(a, b > a ? b - a : 0)) + ']' + letra(s.kind);
  }
  return out;
}

// Marks of every line, joined by " | ".
inline std::string marcas_texto(std::string_view text, const Lines& lines) {
  const auto ls = iterate_lines(text);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += " | ";
    out += marcas(i < ls.size() ? ls[i] : std::string_view{}, lines[i]);
  }
  return out;
}

inline std::string resaltar(Language l, std::string_view text) {
  return marcas_texto(text, Highlighter{l}.highlight(text));
}

}  // namespace glimra_widget_text_editor_core::highlight::prueba
