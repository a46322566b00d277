#pragma once
// Strict JSON for every file and column format of the program.
//
//   Value        a document: object members stay in their order (duplicates included) and every
//                value remembers where it stood in the text, so typed readers can report
//                "missing field `minute` at line 1 column 120" for the exact spot.
//   parse        RFC 8259 only (no comments, no trailing commas, no NaN), nesting limited to 127
//                levels, strings checked to be UTF-8.
//   Writer       compact or indented output; floats in shortest round-trip form with ".0" on
//                integral values; non-finite floats as null; text always valid UTF-8.
//   read_*       typed reading with the stored formats' error texts ("invalid type: floating point
//                `6.0`, expected u32", "duplicate field `year`", "unknown variant `x`, expected one
//                of `a`, `b`, `c`"), each followed by " at line L column C".
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace base::json {

// Where a value stands: the line (1-based) and the number of bytes before it on that line, so a
// value's start is the column of its first byte minus one and its end the column of its last byte.
// Line 0 means "no position" (a value built in code).
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

class Error {
 public:
  explicit Error(std::string message, Position at = {}) : message_(std::move(message)), at_(at) {}
  const std::string& message() const { return message_; }
  Position position() const { return at_; }
  // The message, then " at line L column C" when the error has a position.
  std::string display() const;
  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string message_;
  Position at_;
};

class Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// A JSON number as it was written: a non-negative integer, a negative integer, or anything with a
// fraction or an exponent (or an integer too large for 64 bits). "-0" is the float -0.0.
struct Number {
  enum class Type : std::uint8_t { PosInt, NegInt, Float };
  Type type = Type::PosInt;
  std::uint64_t u = 0;  // PosInt
  std::int64_t i = 0;   // NegInt
  double f = 0.0;       // Float
  double as_f64() const;
  friend bool operator==(const Number&, const Number&) = default;
};

class Value {
 public:
  // Defined after `Member` is complete: the variant holds a vector of it.
  Value();
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();
  Value(std::nullptr_t);
  Value(bool b);
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  Value(I v);
  Value(double v);
  Value(Number n);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  // Accessors for the matching kind only (checked with the is_* functions first).
  bool as_bool() const { return std::get<bool>(data_); }
  const Number& as_number() const { return std::get<Number>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }

  // The member of an object with that key; when the key appears more than once, the last one
  // (the value a map would keep). Null for a missing key or a value that is not an object.
  const Value* find(std::string_view key) const;

  // Position of the first byte and just after the last byte (line 0 for values built in code).
  Position start() const { return start_; }
  Position end() const { return end_; }
  void set_span(Position start, Position end) {
    start_ = start;
    end_ = end;
  }

  // Equal kinds and contents; positions are not compared.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
  Position start_;
  Position end_;
};

struct Member {
  std::string key;
  Value value;
  Position key_end;  // just after the closing quote of the key
  friend bool operator==(const Member& a, const Member& b) { return a.key == b.key && a.value == b.value; }
};

inline Value::Value() = default;
inline Value::Value(const Value&) = default;
inline Value::Value(Value&&) noexcept = default;
inline Value& Value::operator=(const Value&) = default;
inline Value& Value::operator=(Value&&) noexcept = default;
inline Value::~Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(double v) : data_(Number{Number::Type::Float, 0, 0, v}) {}
inline Value::Value(Number n) : data_(n) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(std::string_view s) : data_(std::string(s)) {}
inline Value::Value(const char* s) : data_(std::string(s)) {}
inline Value::Value(Array a) : data_(std::move(a)) {}
inline Value::Value(Object o) : data_(std::move(o)) {}
inline bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }
template <std::integral I>
  requires(!std::same_as<I, bool>)
Value::Value(I v) {
  Number n;
  if constexpr (std::is_signed_v<I>) {
    if (v < 0) {
      n.type = Number::Type::NegInt;
      n.i = static_cast<std::int64_t>(v);
    } else {
      n.u = static_cast<std::uint64_t>(v);
    }
  } else {
    n.u = static_cast<std::uint64_t>(v);
  }
  data_ = n;
}

// ---------------------------------------------------------------------------------------------
// Reading text

// One JSON value with optional white space around it.
std::expected<Value, Error> parse(std::string_view text);

// One JSON value at the start of `text` (after white space); `end` receives the offset just after
// it. Used by read_text to check what follows only after the typed reading.
std::expected<Value, Error> parse_prefix(std::string_view text, std::size_t& end);

// "trailing characters" when anything but white space follows offset `end`.
std::optional<Error> check_trailing(std::string_view text, std::size_t end);

// Parses one value, reads it with `read` (a function of `const Value&` returning
// std::expected<T, Error>), then refuses trailing characters. Errors come in reading order: a
// syntax error, then the typed reader's error, then "trailing characters".
template <class F>
auto read_text(std::string_view text, F&& read) -> decltype(read(std::declval<const Value&>())) {
  std::size_t end = 0;
  auto doc = BASE_TRY(parse_prefix(text, end));
  auto out = read(doc);
  if (!out) return out;
  if (auto trailing = check_trailing(text, end)) return std::unexpected(std::move(*trailing));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Writing text

class Writer {
 public:
  // indent 0: compact, no white space anywhere; indent n > 0: one member or element per line,
  // indented n spaces per level, ": " between key and value.
  explicit Writer(int indent = 0) : indent_(indent) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);

  void null();
  void boolean(bool b);
  void integer(std::int64_t v);
  void unsigned_integer(std::uint64_t v);
  void number(double v);  // non-finite values are written null
  void string(std::string_view s);
  void value(const Value& v);
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  void integer(I v) {
    if constexpr (std::is_signed_v<I>)
      integer(static_cast<std::int64_t>(v));
    else
      unsigned_integer(static_cast<std::uint64_t>(v));
  }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void newline_indent();
  struct Level {
    bool is_object;
    bool has_items;
  };
  int indent_;
  std::string out_;
  std::vector<Level> stack_;
  bool after_key_ = false;
};

// The whole value as text (compact for indent 0).
std::string to_string(const Value& v, int indent = 0);

// The text of a finite float: shortest round-trip digits, integral values with ".0", exponent
// form ("1e16", "1.5e-7") outside [1e-5, 1e16); "null" for NaN and infinities.
std::string number_text(double v);

// A JSON string literal with the standard escapes; invalid UTF-8 becomes U+FFFD.
std::string quote(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Typed reading

// What was found, as the error texts name it: "null", "boolean `true`", "integer `5`",
// "floating point `6.0`", "string \"x\"", "sequence", "map".
std::string unexpected_text(const Value& v);

// "invalid type: {found}, expected {expected}" at the value (after a scalar, before a bracket).
Error invalid_type(const Value& v, std::string_view expected);
// "invalid value: {found}, expected {expected}" after the value.
Error invalid_value(const Value& v, std::string_view expected);
// A free message placed just after the value.
Error error_after(const Value& v, std::string message);
// A free message placed at the value's first byte.
Error error_at(const Value& v, std::string message);
// "`a`" / "`a` or `b`" / "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

std::expected<bool, Error> read_bool(const Value& v);
std::expected<double, Error> read_f64(const Value& v);
std::expected<float, Error> read_f32(const Value& v);
std::expected<std::string, Error> read_string(const Value& v);

namespace detail {
template <std::integral I>
constexpr std::string_view integer_type_name() {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1: return s ? "i8" : "u8";
    case 2: return s ? "i16" : "u16";
    case 4: return s ? "i32" : "u32";
    default: return s ? "i64" : "u64";
  }
}
}  // namespace detail

// An integer of type I: JSON integers within range; out of range is "invalid value", a number
// with a fraction or exponent "invalid type".
template <std::integral I>
  requires(!std::same_as<I, bool>)
std::expected<I, Error> read_integer(const Value& v) {
  constexpr std::string_view name = detail::integer_type_name<I>();
  if (!v.is_number() || v.as_number().type == Number::Type::Float) return std::unexpected(invalid_type(v, name));
  const Number& n = v.as_number();
  if (n.type == Number::Type::PosInt) {
    if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return std::unexpected(invalid_value(v, name));
    return static_cast<I>(n.u);
  }
  if constexpr (std::is_unsigned_v<I>) {
    return std::unexpected(invalid_value(v, name));
  } else {
    if (n.i < static_cast<std::int64_t>(std::numeric_limits<I>::min())) return std::unexpected(invalid_value(v, name));
    return static_cast<I>(n.i);
  }
}

// null → absent; anything else through `inner`.
template <class F>
auto read_optional(const Value& v, F&& inner)
    -> std::expected<std::optional<typename decltype(inner(v))::value_type>, Error> {
  if (v.is_null()) return std::nullopt;
  auto r = BASE_TRY(inner(v));
  return std::optional(std::move(r));
}

// An array, each element through `elem`.
template <class F>
auto read_vec(const Value& v, F&& elem) -> std::expected<std::vector<typename decltype(elem(v))::value_type>, Error> {
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<typename decltype(elem(v))::value_type> out;
  out.reserve(v.as_array().size());
  for (const Value& e : v.as_array()) {
    auto r = BASE_TRY(elem(e));
    out.push_back(std::move(r));
  }
  return out;
}

// An enumeration variant written as its name ("name") or as an object with that single key
// ({"name": payload}). `payload` is null for the string form. Unknown names give
// "unknown variant `x`, expected one of …"; any other kind of value gives "expected value".
struct Variant {
  std::size_t index;
  const Value* payload;
};
std::expected<Variant, Error> read_variant(const Value& v, std::span<const std::string_view> names);

// A variant without data: the string form, or the object form whose value is null.
std::expected<std::size_t, Error> read_unit_variant(const Value& v, std::span<const std::string_view> names);

// A record read from an object (keys in any order) or from an array of its field values in
// declaration order. Required fields that are missing give "missing field `x`" (object form) or
// "invalid length n, expected struct X with N elements" (array form); a field given twice gives
// "duplicate field `x`"; keys that name no field are skipped (or refused with "unknown field",
// when asked). Fields that are not required keep whatever the caller put in them beforehand.
struct FieldSpec {
  std::string_view name;
  bool required;
};

class StructReader {
 public:
  StructReader(std::string_view struct_name, std::span<const FieldSpec> fields) : name_(struct_name), fields_(fields) {}
  StructReader& deny_unknown_fields() {
    deny_unknown_ = true;
    return *this;
  }

  // Calls read_field(index, value) for every field present, in the order of the text; the
  // callback returns std::expected<void, Error>. The first error ends the reading.
  template <class F>
  std::expected<void, Error> read(const Value& v, F&& read_field) const {
    if (v.is_object()) {
      std::vector<bool> seen(fields_.size(), false);
      for (const Member& m : v.as_object()) {
        std::size_t idx = field_index(m.key);
        if (idx == npos) {
          if (deny_unknown_) return std::unexpected(unknown_field(m));
          continue;
        }
        if (seen[idx]) return std::unexpected(duplicate_field(m));
        seen[idx] = true;
        auto r = read_field(idx, m.value);
        if (!r) return r;
      }
      for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && !seen[i]) return std::unexpected(missing_field(v, i));
      return {};
    }
    if (v.is_array()) {
      const Array& a = v.as_array();
      for (std::size_t i = 0; i < a.size() && i < fields_.size(); ++i) {
        auto r = read_field(i, a[i]);
        if (!r) return r;
      }
      for (std::size_t i = a.size(); i < fields_.size(); ++i)
        if (fields_[i].required) return std::unexpected(invalid_length(v, i));
      if (a.size() > fields_.size()) return std::unexpected(too_many(a[fields_.size()]));
      return {};
    }
    return std::unexpected(invalid_type(v, expecting()));
  }

  // "struct Name"
  std::string expecting() const;

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t field_index(std::string_view key) const;
  Error unknown_field(const Member& m) const;
  Error duplicate_field(const Member& m) const;
  Error missing_field(const Value& object, std::size_t field) const;
  Error invalid_length(const Value& array, std::size_t found) const;
  Error too_many(const Value& extra) const;

  std::string_view name_;
  std::span<const FieldSpec> fields_;
  bool deny_unknown_ = false;
};

}  // namespace base::json
