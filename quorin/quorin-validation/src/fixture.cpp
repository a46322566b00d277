/*
 * Reads fixture sets from JSON text and writes them back. FixtureSet::from_json parses the text
 * and passes the root to read_fixture_set, which reads nested Fixture, Corrections, Tolerance and
 * Source objects through json::StructReader. Each of these readers rejects unknown keys and fills
 * a default-built struct from an index-dispatched callback. Unit enums are read by their position
 * in a name array and cast to the enum, so each array must list names in the enum's declaration
 * order. Source is an externally tagged variant such as {"Horizons": {...}}, and the writers emit
 * the same keys and spellings the readers accept.
 */
#include "quorin_validation/fixture.hpp"

#include <array>

#include "base/result.hpp"

namespace quorin_validation {

namespace json = base::json;
using json::Error;
using json::Value;
using Status = std::expected<void, Error>;

// The spellings match BACKEND_NAMES, so a written backend reads back; a value outside the enum
// gives "?".
std::string_view to_string(BackendKind kind) {
  switch (kind) {
    case BackendKind::Analytic: return "Analytic";
    case BackendKind::Spk: return "Spk";
  }
  return "?";
}

namespace {

// Positions here become enum values through the static_cast in read_unit_enum, so reordering an
// array without reordering its enum changes what a name means.
constexpr std::array<std::string_view, 3> FRAME_NAMES = {"Icrf", "EclipticJ2000", "TrueEquatorEquinoxOfDate"};
constexpr std::array<std::string_view, 2> BACKEND_NAMES = {"Analytic", "Spk"};
// The index order must match the cases of the switch in read_source and the entries of
// struct_names.
constexpr std::array<std::string_view, 3> SOURCE_NAMES = {"SelfBaseline", "Horizons", "SwissEphemeris"};

// ---- Reading ----

// A variant without data, by name. A value that is neither a name nor a one-key object is
// refused with the enumeration's description.
template <class E, std::size_t N>
std::expected<E, Error> read_unit_enum(const Value& v, const std::array<std::string_view, N>& names,
                                       std::string_view description) {
  // Rejecting other JSON types here makes the error name the enumeration instead of giving a
  // generic variant message.
  if (!v.is_string() && !v.is_object()) return std::unexpected(json::invalid_type(v, description));
  const std::size_t index = BASE_TRY(json::read_unit_variant(v, names));
  return static_cast<E>(index);
}

std::expected<Frame, Error> read_frame(const Value& v) { return read_unit_enum<Frame>(v, FRAME_NAMES, "enum Frame"); }
std::expected<BackendKind, Error> read_backend(const Value& v) {
  return read_unit_enum<BackendKind>(v, BACKEND_NAMES, "enum BackendKind");
}

// [x, y, z]
std::expected<quorin_core::Vector3, Error> read_vector(const Value& v) {
  constexpr std::string_view expected = "an array of length 3";
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, expected));
  const json::Array& a = v.as_array();
  double c[3] = {0.0, 0.0, 0.0};
  // Up to three elements are converted before the length is checked, so [1, "x"] reports the bad
  // element rather than the short length.
  for (std::size_t i = 0; i < a.size() && i < 3; ++i) c[i] = BASE_TRY(json::read_f64(a[i]));
  // A two-element array gives "invalid length 2, expected an array of length 3", reported after
  // the array.
  if (a.size() < 3)
    return std::unexpected(
        json::error_after(v, "invalid length " + std::to_string(a.size()) + ", expected " + std::string(expected)));
  // The error points at the fourth element.
  if (a.size() > 3) return std::unexpected(json::error_at(a[3], "trailing characters"));
  return quorin_core::Vector3{c[0], c[1], c[2]};
}

std::expected<Corrections, Error> read_corrections(const Value& v) {
  static constexpr json::FieldSpec fields[] = {
      {"light_time", true}, {"stellar_aberration", true}, {"gravitational_deflection", true}};
  Corrections out;
  // Unknown keys are an error. The callback receives the index of the matched entry in fields,
  // which is why the case numbers follow the array order.
  BASE_TRY(json::StructReader("Corrections", fields)
               .deny_unknown_fields()
               .read(v, [&](std::size_t i, const Value& f) -> Status {
                 switch (i) {
                   case 0: out.light_time = BASE_TRY(json::read_bool(f)); break;
                   case 1: out.stellar_aberration = BASE_TRY(json::read_bool(f)); break;
                   case 2: out.gravitational_deflection = BASE_TRY(json::read_bool(f)); break;
                   default: break;  // the reader passes only indices of `fields`
                 }
                 return {};
               }));
  return out;
}

std::expected<Tolerance, Error> read_tolerance(const Value& v) {
  static constexpr json::FieldSpec fields[] = {{"position_km", true}, {"velocity_km_s", true}};
  Tolerance out;
  BASE_TRY(json::StructReader("Tolerance", fields)
               .deny_unknown_fields()
               .read(v, [&](std::size_t i, const Value& f) -> Status {
                 // Each index is matched on its own, so the order of the two ifs does not matter.
                 if (i == 0) out.position_km = BASE_TRY(json::read_f64(f));
                 if (i == 1) out.velocity_km_s = BASE_TRY(json::read_f64(f));
                 return {};
               }));
  return out;
}

std::expected<Source, Error> read_source(const Value& v) {
  if (!v.is_string() && !v.is_object()) return std::unexpected(json::invalid_type(v, "enum Source"));
  // variant.index indexes SOURCE_NAMES; payload is null when the JSON gave only the variant's
  // name.
  const json::Variant variant = BASE_TRY(json::read_variant(v, SOURCE_NAMES));
  static constexpr std::string_view struct_names[] = {"variant Source::SelfBaseline", "variant Source::Horizons",
                                                      "variant Source::SwissEphemeris"};
  // Picks the struct name used in this function's error messages.
  const std::string_view name = struct_names[variant.index];
  // Every variant carries fields: the bare name is not enough.
  if (variant.payload == nullptr)
    return std::unexpected(json::error_after(v, "invalid type: unit variant, expected struct " + std::string(name)));
  const Value& payload = *variant.payload;

  // Cases 0 and 1 follow SOURCE_NAMES; the default handles index 2, SwissEphemeris.
  switch (variant.index) {
    case 0: {
      static constexpr json::FieldSpec fields[] = {{"backend", true}, {"version", true}};
      Source::SelfBaseline out;
      BASE_TRY(json::StructReader(name, fields)
                   .deny_unknown_fields()
                   .read(payload, [&](std::size_t i, const Value& f) -> Status {
                     if (i == 0) out.backend = BASE_TRY(read_backend(f));
                     if (i == 1) out.version = BASE_TRY(json::read_string(f));
                     return {};
                   }));
      return Source{out};
    }
    case 1: {
      static constexpr json::FieldSpec fields[] = {{"retrieved", true}};
      Source::Horizons out;
      BASE_TRY(json::StructReader(name, fields)
                   .deny_unknown_fields()
                   .read(payload, [&](std::size_t, const Value& f) -> Status {
                     out.retrieved = BASE_TRY(json::read_string(f));
                     return {};
                   }));
      return Source{out};
    }
    default: {
      static constexpr json::FieldSpec fields[] = {{"version", true}, {"flags", true}};
      Source::SwissEphemeris out;
      BASE_TRY(json::StructReader(name, fields)
                   .deny_unknown_fields()
                   .read(payload, [&](std::size_t i, const Value& f) -> Status {
                     if (i == 0) out.version = BASE_TRY(json::read_string(f));
                     if (i == 1) out.flags = BASE_TRY(json::read_integer<std::int32_t>(f));
                     return {};
                   }));
      return Source{out};
    }
  }
}

// Builds one Fixture. A failure in any nested reader returns at once through BASE_TRY with that
// reader's error.
std::expected<Fixture, Error> read_fixture(const Value& v) {
  static constexpr json::FieldSpec fields[] = {{"name", true},
                                               {"target", true},
                                               {"center", true},
                                               {"jd_tdb", true},
                                               {"frame", true},
                                               {"corrections", true},
                                               {"expected_position_km", true},
                                               {"expected_velocity_km_s", true},
                                               {"tolerance", true},
                                               {"source", true}};
  Fixture out;
  BASE_TRY(
      json::StructReader("Fixture", fields).deny_unknown_fields().read(v, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
          case 0: out.name = BASE_TRY(json::read_string(f)); break;
          case 1: out.target = BASE_TRY(json::read_integer<std::int32_t>(f)); break;
          case 2: out.center = BASE_TRY(json::read_integer<std::int32_t>(f)); break;
          case 3: out.jd_tdb = BASE_TRY(json::read_f64(f)); break;
          case 4: out.frame = BASE_TRY(read_frame(f)); break;
          case 5: out.corrections = BASE_TRY(read_corrections(f)); break;
          case 6: out.expected_position_km = BASE_TRY(read_vector(f)); break;
          case 7: out.expected_velocity_km_s = BASE_TRY(read_vector(f)); break;
          case 8: out.tolerance = BASE_TRY(read_tolerance(f)); break;
          case 9: out.source = BASE_TRY(read_source(f)); break;
          default: break;  // the reader passes only indices of `fields`
        }
        return {};
      }));
  return out;
}

std::expected<FixtureSet, Error> read_fixture_set(const Value& v) {
  static constexpr json::FieldSpec fields[] = {{"name", true}, {"fixtures", true}};
  FixtureSet out;
  BASE_TRY(json::StructReader("FixtureSet", fields)
               .deny_unknown_fields()
               .read(v, [&](std::size_t i, const Value& f) -> Status {
                 if (i == 0) out.name = BASE_TRY(json::read_string(f));
                 // The fixtures array is read with read_fixture for each element; an error
                 // returned by read_vec ends the read of the whole set.
                 if (i == 1) out.fixtures = BASE_TRY(json::read_vec(f, read_fixture));
                 return {};
               }));
  return out;
}

// ---- Writing ----

void write_vector(json::Writer& w, const quorin_core::Vector3& v) {
  // Writes [x, y, z], the shape read_vector requires.
  w.begin_array();
  w.number(v.x);
  w.number(v.y);
  w.number(v.z);
  w.end_array();
}

// Writes the externally tagged form, e.g. {"Horizons": {"retrieved": ...}}. read_source refuses a
// bare variant name, so the nested object is always written.
void write_source(json::Writer& w, const Source& s) {
  w.begin_object();
  if (const auto* b = std::get_if<Source::SelfBaseline>(&s.value)) {
    w.key("SelfBaseline");
    w.begin_object();
    w.key("backend");
    w.string(to_string(b->backend));
    w.key("version");
    w.string(b->version);
    w.end_object();
  } else if (const auto* h = std::get_if<Source::Horizons>(&s.value)) {
    w.key("Horizons");
    w.begin_object();
    w.key("retrieved");
    w.string(h->retrieved);
    w.end_object();
  } else {
    // std::get throws std::bad_variant_access if s.value holds an alternative other than the three
    // handled here.
    const auto& e = std::get<Source::SwissEphemeris>(s.value);
    w.key("SwissEphemeris");
    w.begin_object();
    w.key("version");
    w.string(e.version);
    w.key("flags");
    w.integer(e.flags);
    w.end_object();
  }
  w.end_object();
}

// The key names and nesting mirror read_fixture, so a written fixture passes the reader's checks
// for unknown and missing keys.
void write_fixture(json::Writer& w, const Fixture& f) {
  w.begin_object();
  w.key("name");
  w.string(f.name);
  w.key("target");
  w.integer(f.target);
  w.key("center");
  w.integer(f.center);
  w.key("jd_tdb");
  w.number(f.jd_tdb);
  w.key("frame");
  // Frame is written as a bare name string, which read_unit_enum accepts.
  w.string(to_string(f.frame));
  w.key("corrections");
  w.begin_object();
  w.key("light_time");
  w.boolean(f.corrections.light_time);
  w.key("stellar_aberration");
  w.boolean(f.corrections.stellar_aberration);
  w.key("gravitational_deflection");
  w.boolean(f.corrections.gravitational_deflection);
  w.end_object();
  w.key("expected_position_km");
  write_vector(w, f.expected_position_km);
  w.key("expected_velocity_km_s");
  write_vector(w, f.expected_velocity_km_s);
  w.key("tolerance");
  w.begin_object();
  w.key("position_km");
  w.number(f.tolerance.position_km);
  w.key("velocity_km_s");
  w.number(f.tolerance.velocity_km_s);
  w.end_object();
  w.key("source");
  write_source(w, f.source);
  w.end_object();
}

}  // namespace

// Parses the whole text and reads the root value with read_fixture_set; both JSON syntax errors
// and schema errors come back as json::Error.
std::expected<FixtureSet, Error> FixtureSet::from_json(std::string_view text) {
  return json::read_text(text, read_fixture_set);
}

std::string FixtureSet::to_json() const {
  json::Writer w(2);
  w.begin_object();
  w.key("name");
  w.string(name);
  w.key("fixtures");
  w.begin_array();
  for (const Fixture& f : fixtures) write_fixture(w, f);
  w.end_array();
  w.end_object();
  // take hands back the accumulated text.
  return w.take();
}

}  // namespace quorin_validation
