/*
 * Finds foldable regions from indentation alone. A line opens a fold when the next non-blank lines
 * are indented deeper, and a Rango runs from that line to the last deeper line before one that is
 * not deeper. Lines that are blank or only white space have no indent: they are skipped, and never
 * end or extend a fold. The queries read the lines one at a time through the Buffer, and plegables
 * works over a plain list of lines.
 */
#include "glimra_widget_text_editor_core/plegado.hpp"

#include <algorithm>

namespace glimra_widget_text_editor_core::plegado {

// Indent width with a tab moving to the next multiple of 4. For example, "  \t" gives 2, then (0 +
// 1) * 4 = 4. A line that ends or runs out before any other char has no indent.
std::optional<std::uint64_t> sangria(std::string_view line) {
  std::uint64_t w = 0;
  for (char c : line) {
    if (c == ' ') {
      ++w;
    } else if (c == '\t') {
      w = (w / 4 + 1) * 4;
    } else if (c == '\n' || c == '\r') {
      return std::nullopt;
    } else {
      return w;
    }
  }
  return std::nullopt;
}

std::optional<Rango> plegable_desde(const Buffer& b, std::uint64_t line) {
  if (line >= b.len_lines()) return std::nullopt;
  const auto w = sangria(b.line(line));
  if (!w) return std::nullopt;
  std::optional<std::uint64_t> end;
  // `end` ends up as the last deeper non-blank line, so trailing blank lines stay outside the
  // fold.
  for (std::uint64_t l = line + 1; l < b.len_lines(); ++l) {
    const auto g = sangria(b.line(l));
    if (!g) continue;
    if (*g <= *w) break;
    end = l;
  }
  if (!end) return std::nullopt;
  return Rango{line, *end};
}

// Asks only whether the next non-blank line is deeper, without finding where the fold ends.
bool hay_plegable_en(const Buffer& b, std::uint64_t line) {
  if (line >= b.len_lines()) return false;
  const auto w = sangria(b.line(line));
  if (!w) return false;
  for (std::uint64_t l = line + 1; l < b.len_lines(); ++l) {
    if (const auto g = sangria(b.line(l))) return *g > *w;
  }
  return false;
}

std::optional<Rango> plegable_en(const std::vector<Rango>& rangos, std::uint64_t line) {
  for (const Rango& r : rangos)
    if (r.first == line) return r;
  return std::nullopt;
}

// One pass over all lines with a stack of (line, indent) for the folds still open. `e` is the last
// non-blank line seen.
std::vector<Rango> plegables(std::vector<std::string> lines) {
  std::vector<Rango> out;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> stack;
  std::uint64_t e = 0;
  for (std::uint64_t i = 0; i < lines.size(); ++i) {
    const auto g = sangria(lines[i]);
    if (!g) continue;
    // A line at indent g closes every open entry at least as deep. Each closed entry becomes a
    // fold ending at the previous non-blank line, but only when some line came after it.
    while (!stack.empty() && stack.back().second >= *g) {
      if (stack.back().first < e) out.emplace_back(stack.back().first, e);
      stack.pop_back();
    }
    stack.emplace_back(i, *g);
    e = i;
  }
  while (!stack.empty()) {
    if (stack.back().first < e) out.emplace_back(stack.back().first, e);
    stack.pop_back();
  }
  // Closing order is innermost first. Sorting by start line gives outer folds before the ones they
  // contain, and each line starts at most one fold.
  std::stable_sort(out.begin(), out.end(), [](const Rango& a, const Rango& b) { return a.first < b.first; });
  return out;
}

// Lists the lines that enclose `line` by indent, outermost first. The reference indent comes from
// the first non-blank line at or after `line`, looking at most `limit` lines ahead.
std::vector<std::uint64_t> cadena_de_bloques(const Buffer& b, std::uint64_t line, std::uint64_t limit) {
  std::vector<std::uint64_t> out;
  const std::uint64_t n = b.len_lines();
  if (line >= n) return out;
  std::optional<std::uint64_t> h;
  for (std::uint64_t l = line; l < n && l - line < limit; ++l) {
    if ((h = sangria(b.line(l)))) break;
  }
  if (!h) return out;
  const std::uint64_t lowest = line > limit ? line - limit : 0;
  for (std::uint64_t l = line; l-- > lowest;) {
    const auto g = sangria(b.line(l));
    if (!g || *g >= *h) continue;
    out.push_back(l);
    h = g;
    // An indent of 0 cannot have anything shallower above it, so the walk stops there.
    if (*g == 0) break;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace glimra_widget_text_editor_core::plegado
