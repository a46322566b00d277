#pragma once
// The application settings (stored under "cfg" in the UI-state file) and a named place, with
// their JSON readers and writers.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"

namespace quorin_app_glimra::model {

struct GeoLoc {
  std::string label;
  double lat = 0.0;  // degrees
  double lon = 0.0;  // degrees
  friend bool operator==(const GeoLoc&, const GeoLoc&) = default;
};

struct QuorinConfig {
  bool theme_dark = true;
  bool print_mode = false;
  bool minor_aspects = false;
  bool coord_labels = true;
  bool dial_3d = true;
  bool asc_cross = true;
  bool radix_ascensional = false;
  float rot_offset_deg = 0.0f;
  bool use_now = false;
  std::optional<GeoLoc> user_location;
  std::vector<GeoLoc> hoy_locations;
  friend bool operator==(const QuorinConfig&, const QuorinConfig&) = default;
};

// All three keys required; object or [label, lat, lon].
std::expected<GeoLoc, base::json::Error> read_geoloc(const base::json::Value& v);
// theme_dark, minor_aspects, coord_labels, dial_3d, asc_cross, rot_offset_deg and use_now are
// required; object or an array of the eleven fields in order.
std::expected<QuorinConfig, base::json::Error> read_quorin_config(const base::json::Value& v);

void write_json(base::json::Writer& w, const GeoLoc& g);
void write_json(base::json::Writer& w, const QuorinConfig& c);

// Single-precision numbers in the state files. Reading takes any JSON number and refuses one
// beyond the f32 range ("number out of range"), which would read back as an unusable infinity.
// Writing gives the shortest text that reads back to the same f32, with ".0" on whole values;
// a value that is not finite is written as `fallback`, since null would make the file unreadable.
std::expected<float, base::json::Error> read_f32_field(const base::json::Value& v);
void write_f32(base::json::Writer& w, float v, float fallback);
void write_f64(base::json::Writer& w, double v, double fallback);

}  // namespace quorin_app_glimra::model
