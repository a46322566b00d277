#pragma once
#include <string>
#include <string_view>

namespace unicase {

// Lower case with the full mappings of the root locale (final sigma included; a text may grow).
// Invalid UTF-8 comes back with U+FFFD in place of the bad bytes.
std::string lower(std::string_view s);

}  // namespace unicase
