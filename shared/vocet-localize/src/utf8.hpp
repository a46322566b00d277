#pragma once
#include <cstddef>
#include <string_view>

namespace vocet_localize::detail {

// Offset of the first byte that is not part of well-formed UTF-8 (overlong forms, surrogates
// and values past U+10FFFF included), or npos.
std::size_t invalid_utf8_at(std::string_view s);

inline bool valid_utf8(std::string_view s) { return invalid_utf8_at(s) == std::string_view::npos; }

}  // namespace vocet_localize::detail
