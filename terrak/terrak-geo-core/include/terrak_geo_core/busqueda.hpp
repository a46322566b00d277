#pragma once
// Feature search by name and text properties, insensitive to case and to common accents.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::busqueda {

// Full Unicode lower case, then the accents of à-ü, ç and ñ folded to their base letters.
std::string normalize(std::string_view text);
// 3 exact, 2 prefix, 1 anywhere inside, 0 no match, of the normalised text against q (already
// normalised).
std::uint8_t match_score(std::string_view text, std::string_view q);
// Indices of the matching features, best first (a name match counts double), at most `limit`.
std::vector<std::uint64_t> search(const MapData& map, std::string_view query, std::uint64_t limit);

}  // namespace terrak_geo_core::busqueda
