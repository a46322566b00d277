/*
 * Serializes the stored chart records to JSON through base::json::Writer and reads them back from
 * base::json::Value trees. Enums travel as their text_form strings and are read back by their
 * position in the k…Texts arrays. Ids travel as display text and are parsed with from_str, and
 * absent optional texts are written as null. Each struct reader gives a FieldSpec table of keys
 * with required flags and fills a default-constructed result through a switch on the table index.
 * Nested records are read by the matching from_json_value specialization, so their errors come
 * back unchanged.
 */
#include "quorin_model/json.hpp"

#include "base/result.hpp"

namespace quorin_model {

namespace json = base::json;
using json::Error;
using json::Value;
using Status = std::expected<void, Error>;

namespace {

// An empty optional becomes JSON null, which read_opt_text turns back into an empty optional; a
// present string, even an empty one, is written as a string.
void write_opt_text(json::Writer& w, const std::optional<std::string>& s) {
  if (s)
    w.string(*s);
  else
    w.null();
}

// Converts the unit variant's index in `texts` straight to E. The enumerators of E must therefore
// run from zero in the same order as the texts; the model tests cast each index of kChartKindTexts
// back to ChartKind on this basis.
template <class E, std::size_t N>
std::expected<E, Error> read_enum(const Value& v, const std::array<std::string_view, N>& texts) {
  auto idx = BASE_TRY(json::read_unit_variant(v, texts));
  return static_cast<E>(idx);
}

// Null gives an empty optional; any other non-string value returns read_string's error.
std::expected<std::optional<std::string>, Error> read_opt_text(const Value& v) {
  return json::read_optional(v, json::read_string);
}

template <class IdT>
std::expected<IdT, Error> read_id(const Value& v) {
  auto text = BASE_TRY(json::read_string(v));
  auto id = IdT::from_str(text);
  if (!id) return std::unexpected(json::error_after(v, id.error().display()));
  return *id;
}

template <class IdT>
std::expected<std::optional<IdT>, Error> read_opt_id(const Value& v) {
  return json::read_optional(v, read_id<IdT>);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void write_json(json::Writer& w, ChartKind k) { w.string(text_form(k)); }
void write_json(json::Writer& w, Zodiac z) { w.string(text_form(z)); }
void write_json(json::Writer& w, HouseSystem h) { w.string(text_form(h)); }
void write_json(json::Writer& w, TimeCertainty c) { w.string(text_form(c)); }

// Writes every field in a fixed key order, defaults and nulls included; the compact-text test
// checks the bytes. Calendar fields go through integer and the rest through number, which per the
// tests writes 0 as 0.0 and NaN as null.
void write_json(json::Writer& w, const StoredBirthData& b) {
  w.begin_object();
  w.key("year");
  w.integer(b.year);
  w.key("month");
  w.integer(b.month);
  w.key("day");
  w.integer(b.day);
  w.key("hour");
  w.integer(b.hour);
  w.key("minute");
  w.integer(b.minute);
  w.key("second");
  w.number(b.second);
  w.key("tz_offset_minutes");
  w.integer(b.tz_offset_minutes);
  w.key("latitude_deg");
  w.number(b.latitude_deg);
  w.key("longitude_deg");
  w.number(b.longitude_deg);
  w.key("altitude_m");
  w.number(b.altitude_m);
  w.key("time_certainty");
  write_json(w, b.time_certainty);
  w.key("subject_name");
  write_opt_text(w, b.subject_name);
  w.key("birthplace_label");
  write_opt_text(w, b.birthplace_label);
  w.end_object();
}

// Bodies keep their stored order; an empty list is written as [] and read back empty, not replaced
// by default bodies.
void write_json(json::Writer& w, const StoredChartConfig& c) {
  w.begin_object();
  w.key("zodiac");
  write_json(w, c.zodiac);
  w.key("house_system");
  write_json(w, c.house_system);
  w.key("ayanamsha");
  write_opt_text(w, c.ayanamsha);
  w.key("bodies");
  w.begin_array();
  for (const std::string& b : c.bodies) w.string(b);
  w.end_array();
  w.key("include_south_node");
  w.boolean(c.include_south_node);
  w.key("include_lilith");
  w.boolean(c.include_lilith);
  w.key("include_main_belt_asteroids");
  w.boolean(c.include_main_belt_asteroids);
  w.key("include_fixed_stars");
  w.boolean(c.include_fixed_stars);
  w.key("orb_table");
  write_opt_text(w, c.orb_table);
  w.end_object();
}

// ---------------------------------------------------------------------------------------------
// Reading

template <>
std::expected<ChartKind, Error> from_json_value<ChartKind>(const Value& v) {
  // Null or a number is not a unit variant; the tests show both refused as "expected value".
  return read_enum<ChartKind>(v, kChartKindTexts);
}
template <>
std::expected<Zodiac, Error> from_json_value<Zodiac>(const Value& v) {
  return read_enum<Zodiac>(v, kZodiacTexts);
}
template <>
std::expected<HouseSystem, Error> from_json_value<HouseSystem>(const Value& v) {
  return read_enum<HouseSystem>(v, kHouseSystemTexts);
}
template <>
std::expected<TimeCertainty, Error> from_json_value<TimeCertainty>(const Value& v) {
  return read_enum<TimeCertainty>(v, kTimeCertaintyTexts);
}
// The id specializations share read_id and differ only in whose from_str parses the text.
template <>
std::expected<ChartId, Error> from_json_value<ChartId>(const Value& v) {
  return read_id<ChartId>(v);
}
template <>
std::expected<ContactId, Error> from_json_value<ContactId>(const Value& v) {
  return read_id<ContactId>(v);
}
template <>
std::expected<GroupId, Error> from_json_value<GroupId>(const Value& v) {
  return read_id<GroupId>(v);
}

// Per the tests, the object may list keys in any order and extra keys are skipped. A positional
// array also works: nine values suffice, and a fourteenth is trailing characters. A missing
// required key is reported at the object's closing brace.
template <>
std::expected<StoredBirthData, Error> from_json_value<StoredBirthData>(const Value& v) {
  // Each entry's index is its case number in the switch below, so reordering entries means
  // renumbering the cases.
  static constexpr json::FieldSpec fields[] = {{"year", true},
                                               {"month", true},
                                               {"day", true},
                                               {"hour", true},
                                               {"minute", true},
                                               {"second", true},
                                               {"tz_offset_minutes", true},
                                               {"latitude_deg", true},
                                               {"longitude_deg", true},
                                               {"altitude_m", false},
                                               {"time_certainty", false},
                                               {"subject_name", false},
                                               {"birthplace_label", false}};
  // Default-constructed, so omitted optional keys keep defaults such as time_certainty Exact and
  // altitude_m 0.0.
  StoredBirthData out;
  // The callback gets each matched key by its index in `fields`. A returned error stops the read
  // and is returned from this function.
  BASE_TRY(json::StructReader("StoredBirthData", fields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      // Integer widths fix the accepted ranges: month -1 and 4294967296 are out of u32, and 6.0 is
      // refused as a float, not truncated.
      case 0: out.year = BASE_TRY(json::read_integer<std::int32_t>(f)); break;
      case 1: out.month = BASE_TRY(json::read_integer<std::uint32_t>(f)); break;
      case 2: out.day = BASE_TRY(json::read_integer<std::uint32_t>(f)); break;
      case 3: out.hour = BASE_TRY(json::read_integer<std::uint32_t>(f)); break;
      case 4: out.minute = BASE_TRY(json::read_integer<std::uint32_t>(f)); break;
      case 5: out.second = BASE_TRY(json::read_f64(f)); break;
      case 6: out.tz_offset_minutes = BASE_TRY(json::read_integer<std::int32_t>(f)); break;
      case 7: out.latitude_deg = BASE_TRY(json::read_f64(f)); break;
      case 8: out.longitude_deg = BASE_TRY(json::read_f64(f)); break;
      case 9: out.altitude_m = BASE_TRY(json::read_f64(f)); break;
      case 10: out.time_certainty = BASE_TRY(from_json_value<TimeCertainty>(f)); break;
      case 11: out.subject_name = BASE_TRY(read_opt_text(f)); break;
      case 12: out.birthplace_label = BASE_TRY(read_opt_text(f)); break;
      default: break;  // the reader passes only indices of `fields`
    }
    return {};
  }));
  return out;
}

// Every key is optional, so {} and [] both give the default-constructed config, which the tests
// compare equal to StoredChartConfig::defaults(). A present key must still be well typed: null is
// accepted only for ayanamsha and orb_table.
template <>
std::expected<StoredChartConfig, Error> from_json_value<StoredChartConfig>(const Value& v) {
  static constexpr json::FieldSpec fields[] = {{"zodiac", false},
                                               {"house_system", false},
                                               {"ayanamsha", false},
                                               {"bodies", false},
                                               {"include_south_node", false},
                                               {"include_lilith", false},
                                               {"include_main_belt_asteroids", false},
                                               {"include_fixed_stars", false},
                                               {"orb_table", false}};
  StoredChartConfig out;
  BASE_TRY(json::StructReader("StoredChartConfig", fields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.zodiac = BASE_TRY(from_json_value<Zodiac>(f)); break;
      case 1: out.house_system = BASE_TRY(from_json_value<HouseSystem>(f)); break;
      case 2: out.ayanamsha = BASE_TRY(read_opt_text(f)); break;
      // Each element must be a string; null or a bare string in place of the array is refused as
      // "expected a sequence".
      case 3: out.bodies = BASE_TRY(json::read_vec(f, json::read_string)); break;
      case 4: out.include_south_node = BASE_TRY(json::read_bool(f)); break;
      case 5: out.include_lilith = BASE_TRY(json::read_bool(f)); break;
      case 6: out.include_main_belt_asteroids = BASE_TRY(json::read_bool(f)); break;
      case 7: out.include_fixed_stars = BASE_TRY(json::read_bool(f)); break;
      case 8: out.orb_table = BASE_TRY(read_opt_text(f)); break;
      default: break;  // the reader passes only indices of `fields`
    }
    return {};
  }));
  return out;
}

// Only related_chart_id may be absent. Reading does not call Chart::validate, so kind and
// related_chart_id are stored as found.
template <>
std::expected<Chart, Error> from_json_value<Chart>(const Value& v) {
  static constexpr json::FieldSpec fields[] = {
      {"id", true},     {"contact_id", true},        {"kind", true},         {"label", true}, {"birth_data", true},
      {"config", true}, {"related_chart_id", false}, {"created_at_ms", true}};
  Chart out;
  BASE_TRY(json::StructReader("Chart", fields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.id = BASE_TRY(read_id<ChartId>(f)); break;
      case 1: out.contact_id = BASE_TRY(read_id<ContactId>(f)); break;
      case 2: out.kind = BASE_TRY(from_json_value<ChartKind>(f)); break;
      case 3: out.label = BASE_TRY(json::read_string(f)); break;
      case 4: out.birth_data = BASE_TRY(from_json_value<StoredBirthData>(f)); break;
      case 5: out.config = BASE_TRY(from_json_value<StoredChartConfig>(f)); break;
      case 6: out.related_chart_id = BASE_TRY(read_opt_id<ChartId>(f)); break;
      case 7: out.created_at_ms = BASE_TRY(json::read_integer<std::int64_t>(f)); break;
      default: break;  // the reader passes only indices of `fields`
    }
    return {};
  }));
  return out;
}

// parent_id and description may be absent or null; sort_order is signed 32-bit, so -1 reads as is.
template <>
std::expected<Group, Error> from_json_value<Group>(const Value& v) {
  static constexpr json::FieldSpec fields[] = {{"id", true},           {"parent_id", false},    {"name", true},
                                               {"description", false}, {"created_at_ms", true}, {"sort_order", true}};
  Group out;
  BASE_TRY(json::StructReader("Group", fields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.id = BASE_TRY(read_id<GroupId>(f)); break;
      case 1: out.parent_id = BASE_TRY(read_opt_id<GroupId>(f)); break;
      case 2: out.name = BASE_TRY(json::read_string(f)); break;
      case 3: out.description = BASE_TRY(read_opt_text(f)); break;
      case 4: out.created_at_ms = BASE_TRY(json::read_integer<std::int64_t>(f)); break;
      case 5: out.sort_order = BASE_TRY(json::read_integer<std::int32_t>(f)); break;
      default: break;  // the reader passes only indices of `fields`
    }
    return {};
  }));
  return out;
}

template <>
std::expected<Contact, Error> from_json_value<Contact>(const Value& v) {
  static constexpr json::FieldSpec fields[] = {
      {"id", true}, {"group_id", false}, {"name", true}, {"notes", false}, {"created_at_ms", true}};
  Contact out;
  BASE_TRY(json::StructReader("Contact", fields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.id = BASE_TRY(read_id<ContactId>(f)); break;
      case 1: out.group_id = BASE_TRY(read_opt_id<GroupId>(f)); break;
      case 2: out.name = BASE_TRY(json::read_string(f)); break;
      case 3: out.notes = BASE_TRY(read_opt_text(f)); break;
      case 4: out.created_at_ms = BASE_TRY(json::read_integer<std::int64_t>(f)); break;
      default: break;  // the reader passes only indices of `fields`
    }
    return {};
  }));
  return out;
}

// All four keys are required.
template <>
std::expected<ModuleState, Error> from_json_value<ModuleState>(const Value& v) {
  static constexpr json::FieldSpec fields[] = {
      {"chart_id", true}, {"module_id", true}, {"enabled", true}, {"config_json", true}};
  ModuleState out;
  BASE_TRY(json::StructReader("ModuleState", fields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.chart_id = BASE_TRY(read_id<ChartId>(f)); break;
      case 1: out.module_id = BASE_TRY(json::read_string(f)); break;
      case 2: out.enabled = BASE_TRY(json::read_bool(f)); break;
      // Keeps the JSON value itself, of any type and unchecked; the record test writes {"a":[1]}
      // back unchanged.
      case 3: out.config_json = f; break;
      default: break;  // the reader passes only indices of `fields`
    }
    return {};
  }));
  return out;
}

// Reads a one-key object whose key names the alternative and whose value is the id text, such as
// {"Contact": id text}.
template <>
std::expected<TreeSelection, Error> from_json_value<TreeSelection>(const Value& v) {
  static constexpr std::array<std::string_view, 3> variants{"Group", "Contact", "Chart"};
  auto var = BASE_TRY(json::read_variant(v, variants));
  // A bare name such as "Chart" has no payload and is refused, since every alternative carries an
  // id.
  if (!var.payload)
    return std::unexpected(json::error_after(v, "invalid type: unit variant, expected newtype variant"));
  switch (var.index) {
    case 0: return TreeSelection{BASE_TRY(read_id<GroupId>(*var.payload))};
    case 1: return TreeSelection{BASE_TRY(read_id<ContactId>(*var.payload))};
    // Index 2, Chart, is taken by the default case so every path of the switch returns a value.
    default: return TreeSelection{BASE_TRY(read_id<ChartId>(*var.payload))};
  }
}

}  // namespace quorin_model
