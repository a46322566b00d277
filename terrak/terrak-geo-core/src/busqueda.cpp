/*
 * Ranks map features against a search query and returns their indices, best first. normalize
 * lowercases text and replaces the accented letters listed in fold with their base letter. search
 * normalizes the trimmed query once, and match_score normalizes each candidate text before
 * comparing it with that query. Scores rank an exact match above a prefix, and a prefix above a
 * substring; a feature's name counts double.
 */
#include "terrak_geo_core/busqueda.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "unicase/unicase.hpp"

namespace terrak_geo_core::busqueda {

namespace {

// Runs after lowercasing, so only the lowercase accented forms need a case.
char32_t fold(char32_t c) {
  switch (c) {
    case U'à':
    case U'á':
    case U'â':
    case U'ã':
    case U'ä': return U'a';
    case U'ç': return U'c';
    case U'è':
    case U'é':
    case U'ê':
    case U'ë': return U'e';
    case U'ì':
    case U'í':
    case U'î':
    case U'ï': return U'i';
    case U'ñ': return U'n';
    case U'ò':
    case U'ó':
    case U'ô':
    case U'õ':
    case U'ö': return U'o';
    case U'ù':
    case U'ú':
    case U'û':
    case U'ü': return U'u';
    default: return c;
  }
}

}  // namespace

std::string normalize(std::string_view text) {
  const std::string lower = unicase::lower(text);
  std::string out;
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size();) base::append_utf8(out, fold(base::next_code_point(lower, i)));
  return out;
}

// Expects q already normalized. Returns 3 for an equal text, 2 for a prefix, 1 for a substring,
// and 0 otherwise.
std::uint8_t match_score(std::string_view text, std::string_view q) {
  const std::string t = normalize(text);
  if (t == q) return 3;
  if (std::string_view(t).starts_with(q)) return 2;
  if (t.find(q) != std::string::npos) return 1;
  return 0;
}

std::vector<std::uint64_t> search(const MapData& map, std::string_view query, std::uint64_t limit) {
  const std::string q = normalize(base::trim(query));
  if (q.empty() || limit == 0) return {};
  std::vector<std::pair<std::uint32_t, std::uint64_t>> found;  // (score, index)
  for (std::uint64_t i = 0; i < map.features.size(); ++i) {
    const FeatureProps& f = map.features[i];
    // A name scores twice its match, so a name prefix (4) outranks an exact hit on another
    // property (3).
    std::uint32_t score = f.name ? 2u * match_score(*f.name, q) : 0u;
    for (const auto& [k, v] : f.props) score = std::max<std::uint32_t>(score, match_score(v, q));
    if (score > 0) found.emplace_back(score, i);
  }
  // The sort is stable, so features with equal scores stay in map order.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::uint64_t> out;
  for (const auto& [s, i] : found) {
    if (out.size() >= limit) break;
    out.push_back(i);
  }
  return out;
}

}  // namespace terrak_geo_core::busqueda
