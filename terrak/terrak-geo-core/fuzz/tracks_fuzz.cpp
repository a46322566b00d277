// Fuzz entry point: any text as GPX and as KML, and the XML tokenizer's helpers on it.
#include <cstdint>
#include <string_view>

#include "base/text.hpp"
#include "terrak_geo_core/parsers.hpp"
#include "terrak_geo_core/xml.hpp"

using namespace terrak_geo_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)xml::attributes(text);
  (void)xml::unescape(text);
  if (!base::is_valid_utf8(text)) return 0;
  (void)parsers::parse_gpx(text);
  (void)parsers::parse_kml(text);
  (void)parsers::kml_coords(text);
  return 0;
}
