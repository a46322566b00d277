#include "tressk_core/links.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace tressk_core::links {

namespace {

// Length of the UTF-8 character whose lead byte is `c` (1 for anything that is not a lead byte).
std::size_t char_len(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::vector<std::string> parse_links(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (text.size() >= 4 && i <= text.size() - 4) {
    if (text[i] == '[' && text[i + 1] == '[') {
      // Look for the closing pair from two bytes on; a new opening first drops this one.
      std::size_t close = std::string_view::npos;
      for (std::size_t j = i + 2; j + 1 < text.size(); ++j) {
        if (text[j] == '[' && text[j + 1] == '[') break;
        if (text[j] == ']' && text[j + 1] == ']') {
          close = j;
          break;
        }
      }
      if (close != std::string_view::npos) {
        const std::string_view target = base::trim(text.substr(i + 2, close - i - 2));
        if (!target.empty() && std::find(out.begin(), out.end(), target) == out.end()) out.emplace_back(target);
        i = close + 2;
        continue;
      }
    }
    i += char_len(static_cast<unsigned char>(text[i]));
  }
  return out;
}

}  // namespace tressk_core::links
