#pragma once
// Double-bracket links in the text of a note: "see [[Alpha]]".
#include <string>
#include <string_view>
#include <vector>

namespace tressk_core::links {

// The distinct targets, trimmed of Unicode white space, in order of first appearance. No escapes,
// aliases or nesting: an opening followed by another "[[" before any "]]" is dropped.
std::vector<std::string> parse_links(std::string_view text);

}  // namespace tressk_core::links
