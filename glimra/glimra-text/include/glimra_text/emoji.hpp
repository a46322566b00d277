#pragma once
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace glimra_text {

// Byte ranges [start, end) of the text to be set in the emoji family: clusters with an emoji
// presentation selector, or emoji clusters without a selector holding a character of the emoji
// presentation table; adjacent ranges merge.
std::vector<std::pair<std::size_t, std::size_t>> rangos_emoji(std::string_view text);

namespace emoji {
// Inside the Emoji_Presentation table.
bool presentacion_emoji(char32_t c);
std::size_t presentation_range_count();
}  // namespace emoji

}  // namespace glimra_text
