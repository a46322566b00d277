/*
 * Converts UTF-8 to an ICU string, lower-cases it with root-locale full mappings, and writes the
 * result back as UTF-8.
 */
#include "unicase/unicase.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace unicase {

std::string lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace unicase
