#pragma once
// BCP 47 language identifiers (language, script, region, variants; no extensions).
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vocet_localize {

struct LanguageIdentifier {
  std::string language;  // lower case; "und" when undetermined
  std::string script;    // title case, or empty
  std::string region;    // upper case (or three digits), or empty
  std::vector<std::string> variants;  // lower case, sorted

  // Canonical form joined with "-", e.g. "es-PE", "sr-Latn-RS".
  std::string to_string() const;
};

// Parses subtags separated by "-" or "_", in any letter case. The error is the reason text.
std::expected<LanguageIdentifier, std::string> parse_language_identifier(std::string_view text);

}  // namespace vocet_localize
