/*
 * Reads and writes the JSON form of the app configuration and its saved locations. Each field
 * table pairs a key with a flag for StructReader, and the reader callbacks map a field's index in
 * that table to a member, so the switch cases must follow table order. The writers emit the same
 * keys in the same order and replace non-finite numbers with a fallback.
 */
#include "quorin_app_glimra/model/config.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "base/float32_text.hpp"
#include "base/json_record.hpp"

namespace quorin_app_glimra::model {

namespace json = base::json;
using base::json::put;

namespace {

// Indices 0, 1 and 2 here are label, lat and lon in read_geoloc; lon is reached through the
// default case.
constexpr std::array<json::FieldSpec, 3> kGeoLocFields{{{"label", true}, {"lat", true}, {"lon", true}}};

// The position of each entry is the case number in read_quorin_config. Adding a field needs an
// entry here, a matching case, and a key in write_json.
constexpr std::array<json::FieldSpec, 11> kConfigFields{{
    {"theme_dark", true},
    {"print_mode", false},
    {"minor_aspects", true},
    {"coord_labels", true},
    {"dial_3d", true},
    {"asc_cross", true},
    {"radix_ascensional", false},
    {"rot_offset_deg", true},
    {"use_now", true},
    {"user_location", false},
    {"hoy_locations", false},
}};

}  // namespace

// A read that succeeds but gives infinity or NaN is turned into an error at that value.
std::expected<float, json::Error> read_f32_field(const json::Value& v) {
  auto f = BASE_TRY(json::read_f32(v));
  if (!std::isfinite(f)) return std::unexpected(json::error_after(v, "number out of range"));
  return f;
}

// A non-finite value is written as the fallback, so NaN or infinity never reaches the writer.
void write_f32(json::Writer& w, float v, float fallback) {
  w.number(base::f32_for_text(std::isfinite(v) ? v : fallback));
}

void write_f64(json::Writer& w, double v, double fallback) { w.number(std::isfinite(v) ? v : fallback); }

std::expected<GeoLoc, json::Error> read_geoloc(const json::Value& v) {
  GeoLoc g;
  // A callback that fails on any field ends the read with that field's error, and the partly
  // filled GeoLoc is discarded.
  auto r = json::StructReader("GeoLoc", kGeoLocFields).read(v, [&](std::size_t i, const json::Value& f) {
    switch (i) {
      case 0: return put(g.label, json::read_string(f));
      case 1: return put(g.lat, json::read_f64(f));
      default: return put(g.lon, json::read_f64(f));
    }
  });
  if (!r) return std::unexpected(std::move(r).error());
  return g;
}

std::expected<QuorinConfig, json::Error> read_quorin_config(const json::Value& v) {
  QuorinConfig c;
  auto r = json::StructReader("QuorinConfig", kConfigFields).read(v, [&](std::size_t i, const json::Value& f) {
    switch (i) {
      case 0: return put(c.theme_dark, json::read_bool(f));
      case 1: return put(c.print_mode, json::read_bool(f));
      case 2: return put(c.minor_aspects, json::read_bool(f));
      case 3: return put(c.coord_labels, json::read_bool(f));
      case 4: return put(c.dial_3d, json::read_bool(f));
      case 5: return put(c.asc_cross, json::read_bool(f));
      case 6: return put(c.radix_ascensional, json::read_bool(f));
      case 7: return put(c.rot_offset_deg, read_f32_field(f));
      case 8: return put(c.use_now, json::read_bool(f));
      // A missing location may be present as null. hoy_locations is an array whose elements each
      // go through read_geoloc.
      case 9: return put(c.user_location, json::read_optional(f, read_geoloc));
      default: return put(c.hoy_locations, json::read_vec(f, read_geoloc));
    }
  });
  if (!r) return std::unexpected(std::move(r).error());
  return c;
}

void write_json(json::Writer& w, const GeoLoc& g) {
  w.begin_object();
  w.key("label");
  w.string(g.label);
  w.key("lat");
  write_f64(w, g.lat, 0.0);
  w.key("lon");
  write_f64(w, g.lon, 0.0);
  w.end_object();
}

void write_json(json::Writer& w, const QuorinConfig& c) {
  w.begin_object();
  w.key("theme_dark");
  w.boolean(c.theme_dark);
  w.key("print_mode");
  w.boolean(c.print_mode);
  w.key("minor_aspects");
  w.boolean(c.minor_aspects);
  w.key("coord_labels");
  w.boolean(c.coord_labels);
  w.key("dial_3d");
  w.boolean(c.dial_3d);
  w.key("asc_cross");
  w.boolean(c.asc_cross);
  w.key("radix_ascensional");
  w.boolean(c.radix_ascensional);
  w.key("rot_offset_deg");
  write_f32(w, c.rot_offset_deg, 0.0f);
  w.key("use_now");
  w.boolean(c.use_now);
  w.key("user_location");
  // An empty optional is written as JSON null, the form read_optional accepts for user_location.
  if (c.user_location)
    write_json(w, *c.user_location);
  else
    w.null();
  w.key("hoy_locations");
  w.begin_array();
  for (const GeoLoc& g : c.hoy_locations) write_json(w, g);
  w.end_array();
  w.end_object();
}

}  // namespace quorin_app_glimra::model
