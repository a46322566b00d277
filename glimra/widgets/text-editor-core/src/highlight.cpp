#include "glimra_widget_text_editor_core/highlight.hpp"

#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor_core::highlight {

std::vector<std::vector<Span>> Highlighter::highlight(std::string_view text) const {
  std::vector<std::vector<Span>> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::vector<Span> spans;
    if (const std::uint64_t n = chars::count_chars(line); n > 0) spans.push_back(Span{0, n, SpanKind::Plain});
    out.push_back(std::move(spans));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void apply_pending_edits(Language, const std::vector<TreeEdit>&) {}
void invalidate_tree_cache(Language) {}

}  // namespace glimra_widget_text_editor_core::highlight
