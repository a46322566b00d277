/*
 * Turns a text notation of records, tuples, lists, maps, strings, characters, numbers and
 * identifiers into a Value tree, then reads single nodes as strings, f32, u8 or unit variants.
 * Every error carries a line and column. Parser moves a byte index i_ and a Pos p_ together
 * through bump, and its lookahead saves and restores both. Numbers and identifiers stay as source
 * text until a reader converts or matches them. quote and number write values back in a form the
 * parser can read again.
 */
#include "quorin_corpus/qobj.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "base/float32_text.hpp"
#include "base/result.hpp"
#include "base/text.hpp"

namespace quorin_corpus::qobj {

// Prints the position before the message, as in "1:30: trailing characters", which is the form the
// corpus tests expect after their prefix.
std::string Error::display() const { return fmt::format("{}:{}: {}", at.line, at.column, message); }

namespace {

bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::expected<Value, Error> document() {
    // Bumping up to the offset that invalid_utf8_at reports makes the error point at the bad byte,
    // e.g. 1:38 for the \xff in the corpus tests.
    if (const std::size_t bad = base::invalid_utf8_at(s_); bad != std::string_view::npos) {
      while (i_ < bad) bump();
      return fail("invalid UTF-8");
    }
    BASE_TRY(skip_ws());
    Value v = BASE_TRY(value(0));
    BASE_TRY(skip_ws());
    if (!at_end()) return fail("trailing characters");
    return v;
  }

 private:
  bool at_end() const { return i_ >= s_.size(); }
  // Past the end, peek returns '\0' instead of failing, so lookahead near the end of the input
  // needs no bounds checks of its own.
  char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

  // Columns count characters: only a UTF-8 lead byte (or ASCII) moves the column.
  void bump() {
    const auto c = static_cast<unsigned char>(s_[i_++]);
    if (c == '\n') {
      ++p_.line;
      p_.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++p_.column;
    }
  }

  std::unexpected<Error> fail(std::string message) const { return fail_at(p_, std::move(message)); }
  static std::unexpected<Error> fail_at(Pos at, std::string message) {
    return std::unexpected(Error{std::move(message), at});
  }
  // At end of input the specific message is replaced, so a truncated document reports "unexpected
  // end of input" rather than a complaint about a missing token.
  std::unexpected<Error> end_or(std::string message) const {
    return fail(at_end() ? std::string("unexpected end of input") : std::move(message));
  }

  // Skips spaces, tabs, LF, CR and both comment kinds in any mix. A line comment stops before its
  // newline, which the next pass consumes. The only failure is an unterminated block comment.
  std::expected<void, Error> skip_ws() {
    while (!at_end()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        bump();
      } else if (c == '/' && peek(1) == '/') {
        while (!at_end() && peek() != '\n') bump();
      } else if (c == '/' && peek(1) == '*') {
        const Pos start = p_;
        bump();
        bump();
        while (!(peek() == '*' && peek(1) == '/')) {
          if (at_end()) return fail_at(start, "unterminated block comment");
          bump();
        }
        bump();
        bump();
      } else {
        break;
      }
    }
    return {};
  }

  std::string ident() {
    const std::size_t start = i_;
    while (!at_end() && is_ident_char(peek())) bump();
    return std::string(s_.substr(start, i_ - start));
  }

  std::expected<void, Error> expect(char c) {
    if (peek() != c || at_end()) return end_or(fmt::format("expected `{}`", c));
    bump();
    return {};
  }

  std::expected<void, Error> enter(std::size_t& depth) {
    // depth is passed by value, so each bracket adds a level only for what it encloses. The tests
    // show a limit of 128: the 129th "(" fails at column 129.
    if (++depth > kMaxAnidamiento) return fail(fmt::format("nesting deeper than {} levels", kMaxAnidamiento));
    return {};
  }

  std::expected<Value, Error> value(std::size_t depth) {
    if (at_end()) return fail("unexpected end of input");
    const char c = peek();
    if (c == '(') return paren(std::string(), p_, depth);
    if (c == '[') return sequence(depth, Value::Kind::List, ']');
    if (c == '{') return sequence(depth, Value::Kind::Map, '}');
    if (c == '"') return string_value();
    if (c == '\'') return char_value();
    if (is_digit(c) || c == '+' || c == '-') return number_value();
    if (is_ident_start(c)) {
      const Pos at = p_;
      std::string name = ident();
      // A name directly followed by "(" is a named record or tuple: "Pasaje(…)", "Some(x)".
      const std::size_t save_i = i_;
      const Pos save_p = p_;
      if (skip_ws() && peek() == '(') return paren(std::move(name), at, depth);
      i_ = save_i;
      p_ = save_p;
      Value v;
      v.kind = Value::Kind::Ident;
      v.at = at;
      v.text = std::move(name);
      return v;
    }
    return fail("expected a value");
  }

  // After "(": a record when a field name and ":" come first, else a tuple.
  bool record_ahead() {
    // This is pure lookahead: both cursors are restored, so paren reads the first item again. `(a:
    // 1)` is a record, while `(1, 2)`, `(x)` and `()` are tuples.
    const std::size_t save_i = i_;
    const Pos save_p = p_;
    bool record = false;
    if (is_ident_start(peek())) {
      ident();
      record = skip_ws() && peek() == ':';
    }
    i_ = save_i;
    p_ = save_p;
    return record;
  }

  // A named value takes the name's position, so "expected struct Corpus, found `Pasaje`" points at
  // 1:1.
  std::expected<Value, Error> paren(std::string name, Pos at, std::size_t depth) {
    BASE_TRY(enter(depth));
    Value v;
    v.at = at;
    v.text = std::move(name);
    bump();  // "("
    BASE_TRY(skip_ws());
    // The first item fixes the kind, so every later item of a record must also start with a name
    // and ":". names and name_at grow in step with items.
    v.kind = record_ahead() ? Value::Kind::Record : Value::Kind::Tuple;
    while (peek() != ')' || at_end()) {
      if (v.kind == Value::Kind::Record) {
        if (!is_ident_start(peek())) return end_or("expected a field name");
        // duplicate_field reports this position, e.g. 1:31 for the second `pasajes` in
        // `(arquetipos: [], pasajes: [], pasajes: [])`.
        v.name_at.push_back(p_);
        v.names.push_back(ident());
        BASE_TRY(skip_ws());
        BASE_TRY(expect(':'));
        BASE_TRY(skip_ws());
      }
      v.items.push_back(BASE_TRY(value(depth)));
      BASE_TRY(skip_ws());
      // separator leaves ")" unread, so a trailing comma just before it is accepted.
      BASE_TRY(separator(')'));
    }
    bump();  // ")"
    return v;
  }

  // After an item: a comma (then blanks) or, left unread, the closing bracket.
  std::expected<void, Error> separator(char close) {
    if (peek() == ',' && !at_end()) {
      bump();
      return skip_ws();
    }
    if (peek() != close || at_end()) return end_or(fmt::format("expected `,` or `{}`", close));
    return {};
  }

  // A map stores key and value alternately in items, so n entries give 2n items with the keys at
  // even indices. Repeated keys are kept here for the reader to resolve.
  std::expected<Value, Error> sequence(std::size_t depth, Value::Kind kind, char close) {
    BASE_TRY(enter(depth));
    Value v;
    v.kind = kind;
    v.at = p_;
    bump();  // "[" or "{"
    BASE_TRY(skip_ws());
    while (peek() != close || at_end()) {
      v.items.push_back(BASE_TRY(value(depth)));
      BASE_TRY(skip_ws());
      if (kind == Value::Kind::Map) {
        BASE_TRY(expect(':'));
        BASE_TRY(skip_ws());
        v.items.push_back(BASE_TRY(value(depth)));
        BASE_TRY(skip_ws());
      }
      BASE_TRY(separator(close));
    }
    bump();
    return v;
  }

  // One escape after the backslash, appended to `out`.
  std::expected<void, Error> escape(std::string& out) {
    // Every escape error points at the backslash, e.g. 1:37 for "\q".
    const Pos at = p_;
    bump();  // "\"
    if (at_end()) return fail("unexpected end of input");
    const char c = peek();
    bump();
    switch (c) {
      case '"': out += '"'; return {};
      case '\'': out += '\''; return {};
      case '\\': out += '\\'; return {};
      case '/': out += '/'; return {};
      case 'n': out += '\n'; return {};
      case 'r': out += '\r'; return {};
      case 't': out += '\t'; return {};
      case 'b': out += '\b'; return {};
      case 'f': out += '\f'; return {};
      case '0': out += '\0'; return {};
      case 'u': break;
      default: return fail_at(at, "invalid escape");
    }
    // "\u{1F600}" or "\u00e9"
    const bool braced = peek() == '{';
    if (braced) bump();
    std::uint32_t cp = 0;
    int digits = 0;
    while (!at_end() && (braced ? peek() != '}' : digits < 4)) {
      const char h = peek();
      int d = is_digit(h)              ? h - '0'
              : (h >= 'a' && h <= 'f') ? h - 'a' + 10
              : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                       : -1;
      if (d < 0 || digits == 6) return fail_at(at, "invalid escape");
      cp = cp * 16 + static_cast<std::uint32_t>(d);
      ++digits;
      bump();
    }
    if (braced) BASE_TRY(expect('}'));
    // Rejects empty braces, a bare escape cut short at end of input, values above U+10FFFF and the
    // surrogates U+D800 to U+DFFF.
    if (digits == 0 || (!braced && digits != 4) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return fail_at(at, "invalid escape");
    base::append_utf8(out, static_cast<char32_t>(cp));
    return {};
  }

  std::expected<Value, Error> string_value() {
    Value v;
    v.kind = Value::Kind::String;
    // The opening quote's position is kept for "unterminated string", e.g. 1:42 when the input
    // ends inside `"mars·vir`.
    v.at = p_;
    bump();  // opening quote
    while (true) {
      if (at_end()) return fail_at(v.at, "unterminated string");
      const char c = peek();
      if (c == '"') break;
      if (c == '\\') {
        BASE_TRY(escape(v.text));
        continue;
      }
      // One whole UTF-8 sequence is copied per step. Raw newlines and control bytes are kept as
      // they are.
      const std::size_t start = i_;
      bump();
      while (!at_end() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) bump();
      v.text.append(s_.substr(start, i_ - start));
    }
    bump();
    return v;
  }

  std::expected<Value, Error> char_value() {
    Value v;
    v.kind = Value::Kind::Char;
    v.at = p_;
    bump();  // opening quote
    if (at_end()) return fail_at(v.at, "unterminated character");
    if (peek() == '\\') {
      BASE_TRY(escape(v.text));
    } else {
      const std::size_t start = i_;
      bump();
      while (!at_end() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) bump();
      v.text.assign(s_.substr(start, i_ - start));
    }
    if (peek() != '\'' || at_end()) return fail_at(v.at, "unterminated character");
    bump();
    return v;
  }

  // The grammar is an optional sign, digits, an optional "." followed by digits, and an optional
  // exponent with its own sign, as in "-2.5e-1". Failures point at the number's start, e.g. 1:15
  // for "1.".
  std::expected<Value, Error> number_value() {
    Value v;
    v.kind = Value::Kind::Number;
    v.at = p_;
    const std::size_t start = i_;
    if (peek() == '+' || peek() == '-') bump();
    auto digits = [&] {
      std::size_t n = 0;
      while (!at_end() && is_digit(peek())) {
        bump();
        ++n;
      }
      return n;
    };
    if (digits() == 0) return fail_at(v.at, "invalid number");
    if (peek() == '.' && !at_end()) {
      bump();
      if (digits() == 0) return fail_at(v.at, "invalid number");
    }
    if ((peek() == 'e' || peek() == 'E') && !at_end()) {
      bump();
      if (peek() == '+' || peek() == '-') bump();
      if (digits() == 0) return fail_at(v.at, "invalid number");
    }
    v.text.assign(s_.substr(start, i_ - start));
    return v;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  Pos p_;
};

}  // namespace

// Values copy their texts into strings, so the result does not refer to the input text once parse
// returns.
std::expected<Value, Error> parse(std::string_view text) { return Parser(text).document(); }

std::string describe(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Number: return fmt::format("the number `{}`", v.text);
    case Value::Kind::String: return fmt::format("the string {}", quote(v.text));
    case Value::Kind::Char: return fmt::format("the character '{}'", v.text);
    case Value::Kind::Ident: return fmt::format("the identifier `{}`", v.text);
    case Value::Kind::Record: return v.text.empty() ? "a record" : fmt::format("a record `{}`", v.text);
    case Value::Kind::Tuple:
      if (v.items.empty() && v.text.empty()) return "unit `()`";
      return v.text.empty() ? "a tuple" : fmt::format("a tuple `{}`", v.text);
    case Value::Kind::List: return "a list";
    case Value::Kind::Map: return "a map";
  }
  return "a value";
}

Error invalid_type(const Value& v, std::string_view expected) {
  return Error{fmt::format("invalid type: {}, expected {}", describe(v), expected), v.at};
}

std::expected<std::string, Error> read_string(const Value& v) {
  if (v.kind != Value::Kind::String) return std::unexpected(invalid_type(v, "a string"));
  return v.text;
}

// std::from_chars takes no leading "+", so it is dropped first. The rest must convert completely,
// and a range error such as "1e50" is reported as out of range.
std::expected<float, Error> read_f32(const Value& v) {
  if (v.kind != Value::Kind::Number) return std::unexpected(invalid_type(v, "f32"));
  std::string_view t = v.text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  float out = 0.0f;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || ptr != t.data() + t.size())
    return std::unexpected(Error{fmt::format("number `{}` out of range for f32", v.text), v.at});
  return out;
}

// Stops as soon as the value passes 255, so a long digit string cannot overflow. A "-", a "." or
// an exponent fails.
std::expected<std::uint8_t, Error> read_u8(const Value& v) {
  if (v.kind != Value::Kind::Number) return std::unexpected(invalid_type(v, "u8"));
  std::string_view t = v.text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  unsigned n = 0;
  bool ok = !t.empty();
  for (char c : t) {
    if (!is_digit(c)) {
      ok = false;
      break;
    }
    n = n * 10 + static_cast<unsigned>(c - '0');
    if (n > 255) {
      ok = false;
      break;
    }
  }
  if (!ok) return std::unexpected(Error{fmt::format("invalid value: `{}`, expected u8", v.text), v.at});
  return static_cast<std::uint8_t>(n);
}

// Returns the index of the matching name. Otherwise the error lists every name in order, as in
// "expected one of `vital`, `social`, `psiquico`".
std::expected<std::size_t, Error> read_unit_variant(const Value& v, std::string_view expected,
                                                    std::span<const std::string_view> names) {
  if (v.kind != Value::Kind::Ident) return std::unexpected(invalid_type(v, expected));
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == v.text) return i;
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) list += fmt::format("{}`{}`", i == 0 ? "" : ", ", names[i]);
  return std::unexpected(Error{fmt::format("unknown variant `{}`, expected one of {}", v.text, list), v.at});
}

namespace detail {

std::optional<Error> check_record(const Value& v, std::string_view type_name) {
  // An empty tuple "()" counts as a record with no fields. A name, when given, must equal
  // type_name, while an unnamed record always passes.
  const bool shape = v.kind == Value::Kind::Record || (v.kind == Value::Kind::Tuple && v.items.empty());
  if (!shape) return invalid_type(v, fmt::format("struct {}", type_name));
  if (!v.text.empty() && v.text != type_name)
    return Error{fmt::format("expected struct {}, found `{}`", type_name, v.text), v.at};
  return std::nullopt;
}

Error duplicate_field(const Value& v, std::size_t i) {
  return Error{fmt::format("duplicate field `{}`", v.names[i]), v.name_at[i]};
}

Error missing_field(const Value& v, std::string_view name) {
  return Error{fmt::format("missing field `{}`", name), v.at};
}

}  // namespace detail

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        else
          out += c;
    }
  }
  out += '"';
  return out;
}

std::string number(float v) {
  std::string s = base::display_f32(v);
  // Appends ".0" to a finite number written without ".", so whole weights come out as `1.0`, as
  // the round-trip test expects.
  if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
  return s;
}

}  // namespace quorin_corpus::qobj
