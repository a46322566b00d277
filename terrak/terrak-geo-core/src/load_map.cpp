/*
 * Loads a map file and picks a parser from its content. The size is checked before reading, and a
 * PMTiles archive goes to the basemap loader. Text whose first non-space character is '<' goes to
 * the KML or GPX parser, and anything else is parsed as GeoJSON.
 */
#include "base/text.hpp"
#include "file_io.hpp"
#include "terrak_geo_core/basemap.hpp"
#include "terrak_geo_core/parsers.hpp"

namespace terrak_geo_core::parsers {

namespace {

constexpr std::size_t kKmlWindow = 2048;

// The first bytes of the text, ending at the character boundary at or before the window's end.
std::string_view sniff_window(std::string_view text) {
  if (text.size() <= kKmlWindow) return text;
  // Steps back over UTF-8 continuation bytes from the window's end, so the slice never splits a
  // character.
  std::size_t end = kKmlWindow;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::expected<Loaded, LoadError> load_map(const std::filesystem::path& path, std::uint64_t max_bytes) {
  auto size = detail::file_size(path);
  if (!size) return std::unexpected(LoadError::failed(std::move(size.error())));
  // Refusing on the metadata size avoids reading a file that is already too large.
  if (*size > max_bytes) return std::unexpected(LoadError::too_large(*size));
  auto bytes = detail::read_file(path, max_bytes);
  if (!bytes) return std::unexpected(LoadError::failed(std::move(bytes.error())));
  // The file grew past the limit after its size was taken.
  if (bytes->size() > max_bytes) return std::unexpected(LoadError::too_large(bytes->size()));

  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Checked before the UTF-8 test, because the archive is binary.
  if (text.starts_with("PMTiles")) return basemap::load_pmtiles_overview(std::move(*bytes));
  if (!base::is_valid_utf8(text)) return std::unexpected(LoadError::failed("archivo binario no reconocido"));

  std::size_t p = 0;
  // Skips leading Unicode whitespace one code point at a time.
  while (p < text.size()) {
    std::size_t q = p;
    if (!base::is_unicode_whitespace(base::next_code_point(text, q))) break;
    p = q;
  }
  if (p < text.size() && text[p] == '<') {
    // Only the first window is searched for "<kml", so a long GPX file is not scanned in full.
    if (sniff_window(text).find("<kml") != std::string_view::npos) return parse_kml(text);
    return parse_gpx(text);
  }
  auto r = parse_into(text, kFileBudget);
  if (!r) return std::unexpected(LoadError::failed(std::move(r.error())));
  if (!r->map.has_geometry()) return std::unexpected(LoadError::empty());
  return std::move(*r);
}

}  // namespace terrak_geo_core::parsers
