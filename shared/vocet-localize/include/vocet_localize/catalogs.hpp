#pragma once
// The built-in message catalogues, in the order of the built-in locales.
#include <array>
#include <string_view>

namespace vocet_localize {

struct BuiltinCatalogue {
  std::string_view locale;
  std::string_view text;  // FTL, UTF-8, no line break after the last line
};

extern const std::array<BuiltinCatalogue, 3> BUILTIN_CATALOGUES;

}  // namespace vocet_localize
