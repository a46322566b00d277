#pragma once
// Map file readers: GeoJSON, GPX, KML and the file loader that tells them apart by content.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::parsers {

inline constexpr std::uint64_t kFileBudget = 200000;

// The whole text as GeoJSON under the budget; the JSON reader's message on a syntax error.
std::expected<Loaded, std::string> parse_into(std::string_view text, std::uint64_t budget);
// parse_into with the file budget; Empty when nothing with geometry was read.
std::expected<Loaded, LoadError> parse_geojson(std::string_view text);

// The display name among a feature's properties, trimmed.
std::optional<std::string> feature_name(const base::json::Value* properties);
// Keys of number properties over all features, in order of first occurrence.
std::vector<std::string> numeric_fields(const MapData& map);

// The recursive GeoJSON walk.
void collect(const base::json::Value& value, MapData& map, std::uint64_t& budget,
             const std::optional<std::string>& name, bool in_feature, std::uint64_t owner);

// Reads a map file of any supported kind, told apart by its content: a PMTiles archive, KML,
// GPX or GeoJSON. A file larger than max_bytes is refused unread.
std::expected<Loaded, LoadError> load_map(const std::filesystem::path& path, std::uint64_t max_bytes);

// Track readers over valid UTF-8; they stop at the first XML error and keep what came before.
std::expected<Loaded, LoadError> parse_gpx(std::string_view text);
std::expected<Loaded, LoadError> parse_kml(std::string_view text);

// [lon, lat] from the "lat" and "lon" attributes of a GPX tag's attribute text.
std::optional<Position> gpx_latlon(std::string_view attributes);
// The positions of a KML coordinates text ("lon,lat[,alt]" tokens).
std::vector<Position> kml_coords(std::string_view text);

}  // namespace terrak_geo_core::parsers
