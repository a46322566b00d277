#pragma once
// What the typed readers and writers of records share, so that a module's serial code lists its
// fields and little else:
//
//   Read<T>, Done   the result of reading a value, and of reading one field into its place
//   put             stores a field's read value, or passes its error on
//   done_or         the record once every field is read, or the error that ended the reading
//   read_strings …  the plain readers the records use (texts, lists of texts, optionals, maps)
//   read_enum …     enumerations by variant name ("Toggle", {"Slider": {…}}), with or without data
//   read_array      a fixed number of elements ("an array of length 4")
//   write_strings   a list of texts as an array
#include <array>
#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"

namespace base::json {

template <class T>
using Read = std::expected<T, Error>;
using Done = std::expected<void, Error>;

template <class T>
Done put(T& dst, Read<T> r) {
  if (!r) return std::unexpected(std::move(r).error());
  dst = std::move(*r);
  return {};
}

template <class T>
Read<T> done_or(Done r, T&& out) {
  if (!r) return std::unexpected(std::move(r).error());
  return std::forward<T>(out);
}

Read<std::vector<std::string>> read_strings(const Value& v);
Read<std::optional<std::string>> read_optional_string(const Value& v);
Read<std::optional<bool>> read_optional_bool(const Value& v);

// A map from an object, each member through `read_member(const Member&)`; a key given twice keeps
// its last value, as the document model does.
template <class F>
auto read_map(const Value& v, F&& read_member)
    -> Read<std::map<std::string, typename decltype(read_member(std::declval<const Member&>()))::value_type>> {
  if (!v.is_object()) return std::unexpected(invalid_type(v, "a map"));
  std::map<std::string, typename decltype(read_member(std::declval<const Member&>()))::value_type> out;
  for (const Member& m : v.as_object()) {
    auto r = read_member(m);
    if (!r) return std::unexpected(std::move(r).error());
    out.insert_or_assign(m.key, std::move(*r));
  }
  return out;
}

// An enumeration by variant name: a string or an object with that single key (anything else is
// "expected enum {enum_name}").
Read<Variant> read_enum(const Value& v, std::string_view enum_name, std::span<const std::string_view> names);
// The payload of a variant that carries data (`kind`: "newtype variant", "struct variant"); the
// bare name carries none.
Read<const Value*> payload_of(const Value& v, const Variant& var, std::string_view kind);
// A variant without data: the bare name, or the object form whose value is null.
Done no_payload(const Variant& var);

// An enumeration without data as E, its variants in the order of `names`.
template <class E>
Read<E> read_unit_enum(const Value& v, std::string_view enum_name, std::span<const std::string_view> names) {
  if (!v.is_string() && !v.is_object()) return std::unexpected(invalid_type(v, "enum " + std::string(enum_name)));
  auto idx = read_unit_variant(v, names);
  if (!idx) return std::unexpected(idx.error());
  return static_cast<E>(*idx);
}

// Exactly N elements, each through `elem`.
template <class T, std::size_t N, class F>
Read<std::array<T, N>> read_array(const Value& v, F&& elem) {
  const std::string expected = "an array of length " + std::to_string(N);
  if (!v.is_array()) return std::unexpected(invalid_type(v, expected));
  const Array& a = v.as_array();
  if (a.size() != N)
    return std::unexpected(error_after(v, "invalid length " + std::to_string(a.size()) + ", expected " + expected));
  std::array<T, N> out{};
  for (std::size_t i = 0; i < N; ++i)
    if (auto r = put(out[i], elem(a[i])); !r) return std::unexpected(r.error());
  return out;
}

void write_strings(Writer& w, const std::vector<std::string>& items);

}  // namespace base::json
