#pragma once
// "qobj": the corpus's text notation. Records "(name: value, …)" with an optional type name in
// front, lists "[…]", maps "{key: value, …}", double-quoted texts, numbers, bare identifiers
// (unit enum variants, None, true/false), tuples "(a, b)" and "Name(…)" (Some(x)), and "//" and
// "/* */" comments wherever white space may stand. Trailing commas are allowed everywhere.
//
// Reading is two steps: `parse` turns the text into a generic tree (so an unknown field's value
// is simply never looked at), then the typed readers below check what each record needs. Every
// error carries the line and column (in characters, both from 1) of the offending spot. Nesting
// is capped so that hostile input cannot exhaust the stack.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorin_corpus::qobj {

inline constexpr std::string_view kNombre = "qobj";
inline constexpr std::size_t kMaxAnidamiento = 128;

struct Pos {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  friend bool operator==(const Pos&, const Pos&) = default;
};

struct Error {
  std::string message;
  Pos at;
  // "{line}:{column}: {message}"
  std::string display() const;
  friend bool operator==(const Error&, const Error&) = default;
};

struct Value {
  enum class Kind : std::uint8_t {
    Number,  // `text` holds the literal as written
    String,  // `text` holds the decoded contents
    Char,    // `text` holds the decoded character
    Ident,   // `text` holds the name (None, true, false and enum variants)
    Record,  // `text` the type name or empty; `names`/`name_at` and `items` the fields in order
    Tuple,   // `text` the type name or empty; `items` the elements; "()" is an empty tuple
    List,    // `items` the elements
    Map,     // `items` alternate key, value
  };
  Kind kind = Kind::Tuple;
  Pos at;
  std::string text;
  std::vector<std::string> names;
  std::vector<Pos> name_at;
  std::vector<Value> items;
};

// The whole text as one value with only white space and comments around it.
std::expected<Value, Error> parse(std::string_view text);

// --- typed reading -----------------------------------------------------------------------------

// What a value is, for "invalid type" messages: "a string \"x\"", "the identifier `x`", …
std::string describe(const Value& v);
// "invalid type: {describe(v)}, expected {expected}" at the value.
Error invalid_type(const Value& v, std::string_view expected);

std::expected<std::string, Error> read_string(const Value& v);
std::expected<float, Error> read_f32(const Value& v);
std::expected<std::uint8_t, Error> read_u8(const Value& v);

// A variant without data, written as its bare name. `expected` names the enumeration
// ("enum Dominio"); unknown names give "unknown variant `x`, expected one of `a`, `b`".
std::expected<std::size_t, Error> read_unit_variant(const Value& v, std::string_view expected,
                                                    std::span<const std::string_view> names);

// A record "(f: v, …)" or "TypeName(f: v, …)" (the name, when present, must be `type_name`).
// Calls read_field(index, value) for every known field in text order; unknown fields are skipped,
// a repeated field gives "duplicate field `x`", a missing required one "missing field `x`".
struct FieldSpec {
  std::string_view name;
  bool required;
};
template <class F>
std::expected<void, Error> read_record(const Value& v, std::string_view type_name, std::span<const FieldSpec> fields,
                                       F&& read_field);

// --- writing -----------------------------------------------------------------------------------

// A double-quoted text with `"`, `\` and control characters escaped; reads back unchanged.
std::string quote(std::string_view s);
// The shortest text of a finite f32 that reads back to it, with ".0" on integral values.
std::string number(float v);

// --- details -----------------------------------------------------------------------------------

namespace detail {
std::optional<Error> check_record(const Value& v, std::string_view type_name);
Error duplicate_field(const Value& v, std::size_t i);
Error missing_field(const Value& v, std::string_view name);
}  // namespace detail

template <class F>
std::expected<void, Error> read_record(const Value& v, std::string_view type_name, std::span<const FieldSpec> fields,
                                       F&& read_field) {
  if (auto e = detail::check_record(v, type_name)) return std::unexpected(std::move(*e));
  std::vector<bool> seen(fields.size(), false);
  for (std::size_t i = 0; i < v.names.size(); ++i) {
    std::size_t idx = 0;
    while (idx < fields.size() && fields[idx].name != v.names[i]) ++idx;
    if (idx == fields.size()) continue;
    if (seen[idx]) return std::unexpected(detail::duplicate_field(v, i));
    seen[idx] = true;
    std::expected<void, Error> r = read_field(idx, v.items[i]);
    if (!r) return r;
  }
  for (std::size_t idx = 0; idx < fields.size(); ++idx)
    if (fields[idx].required && !seen[idx]) return std::unexpected(detail::missing_field(v, fields[idx].name));
  return {};
}

}  // namespace quorin_corpus::qobj
