#pragma once
// ICU's grapheme-cluster and line-break (UAX #14) iterators over UTF-8, one pair per thread.
#include <cstddef>
#include <string_view>
#include <vector>

namespace glimra_text {

// Cluster boundaries in bytes: 0, …, text.size() (just {0} for an empty text).
void grapheme_boundaries(std::string_view text, std::vector<std::size_t>& out);

struct BreakOpportunity {
  std::size_t pos;
  bool hard;  // a mandatory break (after a line break character)
};
// Break opportunities after position 0, in order (the text's end included).
void line_breaks(std::string_view text, std::vector<BreakOpportunity>& out);

}  // namespace glimra_text
