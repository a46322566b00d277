/*
 * Wraps the generic readers for common shapes: lists of strings, optional strings and booleans,
 * enums, and variant payloads. It also writes a string list as a JSON array, using Writer's begin,
 * element and end calls.
 */
#include "base/json_record.hpp"

namespace base::json {

Read<std::vector<std::string>> read_strings(const Value& v) { return read_vec(v, read_string); }
Read<std::optional<std::string>> read_optional_string(const Value& v) { return read_optional(v, read_string); }
Read<std::optional<bool>> read_optional_bool(const Value& v) { return read_optional(v, read_bool); }

Read<Variant> read_enum(const Value& v, std::string_view enum_name, std::span<const std::string_view> names) {
  // Numbers, booleans, arrays and null are refused up front with the enum's name in the message,
  // before read_variant applies its own checks.
  if (!v.is_string() && !v.is_object()) return std::unexpected(invalid_type(v, "enum " + std::string(enum_name)));
  return read_variant(v, names);
}

Read<const Value*> payload_of(const Value& v, const Variant& var, std::string_view kind) {
  // A string-form variant has no payload. The error is placed after the value.
  if (!var.payload) return std::unexpected(error_after(v, "invalid type: unit variant, expected " + std::string(kind)));
  return var.payload;
}

Done no_payload(const Variant& var) {
  // Same rule as read_unit_variant: no payload, or a null payload, counts as unit.
  if (var.payload && !var.payload->is_null()) return std::unexpected(invalid_type(*var.payload, "unit"));
  return {};
}

void write_strings(Writer& w, const std::vector<std::string>& items) {
  w.begin_array();
  for (const std::string& s : items) w.string(s);
  w.end_array();
}

}  // namespace base::json
