/*
 * Parses BCP 47 language identifiers into a LanguageIdentifier and writes them back in canonical
 * form. The parser splits the text on "-" or "_", requires a language subtag first, then takes an
 * optional script and an optional region in that order, and treats every remaining subtag as a
 * variant. Letter case is normalised per subtag kind, and variants are sorted and deduplicated, so
 * to_string only has to join the parts with "-".
 */
#include "vocet_localize/langid.hpp"

#include <algorithm>

#include "ascii.hpp"

namespace vocet_localize {
namespace {

constexpr const char* kInvalidLanguage = "The given language subtag is invalid";
constexpr const char* kInvalidSubtag = "Invalid subtag";

bool all_of(std::string_view s, bool (*pred)(int)) { return std::all_of(s.begin(), s.end(), pred); }
bool is_alnum(int c) { return is_alpha(c) || is_digit(c); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Two to three or five to eight letters; four letters are left out because that length is a
// script, e.g. "Latn".
bool is_language(std::string_view s) { return s.size() >= 2 && s.size() <= 8 && s.size() != 4 && all_of(s, is_alpha); }
bool is_script(std::string_view s) { return s.size() == 4 && all_of(s, is_alpha); }
bool is_region(std::string_view s) {
  return (s.size() == 2 && all_of(s, is_alpha)) || (s.size() == 3 && all_of(s, is_digit));
}
// Five to eight letters or digits, or four starting with a digit, such as "1996".
bool is_variant(std::string_view s) {
  if (!all_of(s, is_alnum)) return false;
  return (s.size() >= 5 && s.size() <= 8) || (s.size() == 4 && is_digit(s[0]));
}

}  // namespace

std::string LanguageIdentifier::to_string() const {
  std::string out = language;
  if (!script.empty()) out += "-" + script;
  if (!region.empty()) out += "-" + region;
  for (const auto& v : variants) out += "-" + v;
  return out;
}

std::expected<LanguageIdentifier, std::string> parse_language_identifier(std::string_view text) {
  std::vector<std::string_view> subtags;
  std::size_t start = 0;
  // Running to i == size emits the last subtag. An empty text yields one empty subtag, so
  // subtags[0] always exists and fails is_language; a doubled separator yields an empty subtag
  // that fails is_variant.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '_') {
      subtags.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }

  LanguageIdentifier id;
  if (!is_language(subtags[0])) return std::unexpected(kInvalidLanguage);
  id.language = lower(subtags[0]);

  std::size_t i = 1;
  if (i < subtags.size() && is_script(subtags[i])) {
    // Title case: "LATN" or "latn" both become "Latn".
    id.script = upper(subtags[i].substr(0, 1)) + lower(subtags[i].substr(1));
    ++i;
  }
  if (i < subtags.size() && is_region(subtags[i])) {
    id.region = upper(subtags[i]);
    ++i;
  }
  for (; i < subtags.size(); ++i) {
    if (!is_variant(subtags[i])) return std::unexpected(kInvalidSubtag);
    id.variants.push_back(lower(subtags[i]));
  }
  // Sorting, then dropping repeats, makes "a-1996-1996" and "a-1996" compare equal after
  // to_string.
  std::sort(id.variants.begin(), id.variants.end());
  id.variants.erase(std::unique(id.variants.begin(), id.variants.end()), id.variants.end());
  return id;
}

}  // namespace vocet_localize
