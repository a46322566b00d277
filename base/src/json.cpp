/*
 * Parses JSON text into a tree of Value nodes that carry line and column spans, writes Values or a
 * stream of Writer calls back out as JSON text, and turns Values into typed results with error
 * messages. Parser moves one cursor through a borrowed view of the text and keeps the current line
 * and that line's start offset, so each Value and each Error can be given a position. Nesting
 * depth is limited by a counter that array and object spend on entry and give back on exit. Writer
 * keeps a stack of open containers, which lets it place commas, keys and indentation. The typed
 * readers put each error just after a scalar, or at a container's opening bracket.
 */
#include "base/json.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "base/text.hpp"
#include "decimal_scan.hpp"

namespace base::json {

// A position whose line is 0 carries no location, so only the message is shown.
std::string Error::display() const {
  if (at_.line == 0) return message_;
  return message_ + " at line " + std::to_string(at_.line) + " column " + std::to_string(at_.column);
}

// Integers are converted to the nearest double, so integers beyond 2^53 can change: 2^53+1 reads
// as 2^53.
double Number::as_f64() const {
  switch (type) {
    case Type::PosInt: return static_cast<double>(u);
    case Type::NegInt: return static_cast<double>(i);
    case Type::Float: break;
  }
  return f;
}

// Scans every member and keeps the last match, so for a duplicated key the later value wins.
// Returns nullptr for a non-object or a key that is absent.
const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const Value* found = nullptr;
  for (const Member& m : as_object())
    if (m.key == key) found = &m.value;
  return found;
}

namespace {

Position position_of(std::string_view text, std::size_t index) {
  std::uint32_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t k = 0; k < index && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return {line, static_cast<std::uint32_t>(index - line_start)};
}

// Only JSON's four whitespace bytes; Unicode spaces are not skipped here.
bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A single-pass recursive-descent parser. Raw control bytes are rejected inside strings, and
// numbers and literals stop at whitespace, so each newline is consumed by skip_ws. That is the
// only place where line_ and line_start_ change.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // Skips leading whitespace but not trailing whitespace. It dispatches on the first byte and
  // records a span from the value's first byte to just past its last byte.
  std::expected<Value, Error> parse_value() {
    skip_ws();
    if (at_end()) return fail_peek("EOF while parsing a value");
    Position start = here();
    Value v;
    char c = s_[i_];
    switch (c) {
      case 'n':
        if (auto e = ident("null")) return std::unexpected(*e);
        break;
      case 't':
        if (auto e = ident("true")) return std::unexpected(*e);
        v = Value(true);
        break;
      case 'f':
        if (auto e = ident("false")) return std::unexpected(*e);
        v = Value(false);
        break;
      case '"': {
        ++i_;
        std::string str;
        if (auto e = string_body(str)) return std::unexpected(*e);
        v = Value(std::move(str));
        break;
      }
      case '[': {
        auto a = array();
        if (!a) return a;
        v = std::move(*a);
        break;
      }
      case '{': {
        auto o = object();
        if (!o) return o;
        v = std::move(*o);
        break;
      }
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          auto n = BASE_TRY(number());
          v = Value(n);
          break;
        }
        return fail_peek("expected value");
    }
    // here() is taken before any trailing whitespace is skipped, so end() sits right after the
    // value's last byte.
    v.set_span(start, here());
    return v;
  }

  // Index just past the last value parsed; parse_prefix reports it to its caller.
  std::size_t offset() const { return i_; }

 private:
  bool at_end() const { return i_ >= s_.size(); }

  void skip_ws() {
    while (!at_end() && is_ws(s_[i_])) {
      if (s_[i_] == '\n') {
        ++line_;
        line_start_ = i_ + 1;
      }
      ++i_;
    }
  }

  // Column = bytes already read on this line, i.e. the position just before the next byte.
  Position here() const { return {line_, static_cast<std::uint32_t>(i_ - line_start_)}; }
  // The position that includes the byte about to be read (where a bad byte is reported).
  Position peek_pos() const {
    // Adding one makes the column count the offending byte. With "[x" and the cursor on x, here()
    // gives column 1 and peek_pos() gives column 2. At end of input there is no byte, so both
    // agree.
    std::size_t k = i_ < s_.size() ? i_ + 1 : s_.size();
    return {line_, static_cast<std::uint32_t>(k - line_start_)};
  }
  std::unexpected<Error> fail_here(std::string msg) const { return std::unexpected(Error(std::move(msg), here())); }
  std::unexpected<Error> fail_peek(std::string msg) const { return std::unexpected(Error(std::move(msg), peek_pos())); }

  // Only the letters are checked: in "nullx" the x is left for the caller to reject. A mismatch is
  // reported just after the wrong byte, because the cursor has already moved past it.
  std::optional<Error> ident(std::string_view word) {
    ++i_;  // the first letter was seen by the caller
    for (std::size_t k = 1; k < word.size(); ++k) {
      if (at_end()) return Error("EOF while parsing a value", here());
      char c = s_[i_++];
      if (c != word[k]) return Error("expected ident", here());
    }
    return std::nullopt;
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads exactly four hex digits, most significant first: "00e9" gives 0xE9. Digits of either
  // case are accepted.
  std::optional<Error> hex4(std::uint32_t& out) {
    out = 0;
    for (int k = 0; k < 4; ++k) {
      if (at_end()) return Error("EOF while parsing a string", here());
      int d = hex_digit(s_[i_++]);
      if (d < 0) return Error("invalid escape", here());
      out = out * 16 + static_cast<std::uint32_t>(d);
    }
    return std::nullopt;
  }

  // After the opening quote; consumes the closing quote.
  std::optional<Error> string_body(std::string& out) {
    // Appends the decoded content to out. Plain ASCII is copied, escapes are translated, and
    // multi-byte UTF-8 is validated and then copied as it stands.
    for (;;) {
      if (at_end()) return Error("EOF while parsing a string", here());
      auto b = static_cast<unsigned char>(s_[i_]);
      if (b == '"') {
        ++i_;
        return std::nullopt;
      }
      // This also rejects a raw newline or tab, which is why strings never affect line counting.
      if (b < 0x20) {
        ++i_;
        return Error("control character (\\u0000-\\u001F) found while parsing a string", here());
      }
      if (b == '\\') {
        ++i_;
        if (at_end()) return Error("EOF while parsing a string", here());
        char e = s_[i_++];
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            std::uint32_t cp = 0;
            if (auto err = hex4(cp)) return err;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return Error("lone leading surrogate in hex escape", here());
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') {
                if (at_end()) return Error("EOF while parsing a string", here());
                return Error("lone leading surrogate in hex escape", here());
              }
              i_ += 2;
              std::uint32_t low = 0;
              if (auto err = hex4(low)) return err;
              if (low < 0xDC00 || low > 0xDFFF) return Error("lone leading surrogate in hex escape", here());
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, static_cast<char32_t>(cp));
            break;
          }
          default: return Error("invalid escape", here());
        }
        continue;
      }
      if (b < 0x80) {
        out += static_cast<char>(b);
        ++i_;
        continue;
      }
      std::size_t start = i_;
      char32_t cp = 0;
      // On failure decode leaves the cursor where it was. Stepping one byte puts the error just
      // after the first bad byte.
      if (!next_valid_code_point(s_, i_, cp)) {
        ++i_;
        return Error("invalid unicode code point", here());
      }
      // The bytes are already valid UTF-8, so the original slice is copied rather than re-encoded.
      out.append(s_.substr(start, i_ - start));
    }
  }

  // Follows JSON number grammar: an optional minus, an integer part without leading zeros, then an
  // optional fraction and an optional exponent. Plain integers are built in mantissa. Anything
  // else is converted again from the whole matched text, sign included.
  std::expected<Number, Error> number() {
    std::size_t begin = i_;
    bool negative = false;
    if (s_[i_] == '-') {
      negative = true;
      ++i_;
    }
    if (at_end()) return fail_here("EOF while parsing a value");
    char c = s_[i_];
    std::uint64_t mantissa = 0;
    bool overflow = false;
    if (c == '0') {
      ++i_;
      // "01" is refused, and the position includes the second digit.
      if (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') return fail_peek("invalid number");
    } else if (c >= '1' && c <= '9') {
      while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') {
        auto d = static_cast<std::uint64_t>(s_[i_] - '0');
        // mantissa*10+d fits exactly when mantissa <= (UINT64_MAX-d)/10. For 18446744073709551615
        // every step fits; one more digit sets overflow, which then stays set.
        if (mantissa > (UINT64_MAX - d) / 10) overflow = true;
        if (!overflow) mantissa = mantissa * 10 + d;
        ++i_;
      }
    } else {
      return fail_peek("invalid number");
    }
    // An integer too large for uint64 falls through to the float path.
    bool is_float = overflow;
    if (!at_end() && s_[i_] == '.') {
      is_float = true;
      ++i_;
      std::size_t digits = 0;
      while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, ++digits;
      // "1." at end of input reports EOF after the dot; "1.x" reports an invalid number that
      // includes the x.
      if (digits == 0) return at_end() ? fail_here("EOF while parsing a value") : fail_peek("invalid number");
    }
    if (!at_end() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      is_float = true;
      ++i_;
      if (!at_end() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      std::size_t digits = 0;
      while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, ++digits;
      if (digits == 0) return at_end() ? fail_here("EOF while parsing a value") : fail_peek("invalid number");
    }

    Number n;
    if (!is_float) {
      if (!negative) {
        n.type = Number::Type::PosInt;
        n.u = mantissa;
        return n;
      }
      // A magnitude up to 2^63 fits int64. Exactly 2^63 is mapped straight to INT64_MIN, because
      // negating it as an int64 would overflow. "-0" has mantissa 0 and becomes the float -0.0,
      // and -9223372036854775809 also becomes a float.
      if (mantissa != 0 && mantissa <= (std::uint64_t{1} << 63)) {
        n.type = Number::Type::NegInt;
        n.i = mantissa == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(mantissa);
        return n;
      }
    }
    n.type = Number::Type::Float;
    std::string_view text = s_.substr(begin, i_ - begin);
    auto v = base::detail::decimal_to_float<double>(text);
    if (!v) return fail_here("invalid number");
    // A result that comes back infinite is reported as out of range, at the position after the
    // number.
    if (std::isinf(*v)) return fail_here("number out of range");
    n.f = *v;
    return n;
  }

  // depth_left_ starts at 128 and the nth nested entry succeeds only while 128-n > 0, so at most
  // 127 levels are accepted. Success paths give the level back; error paths don't, but every
  // caller returns at once on error.
  bool enter() { return --depth_left_ > 0; }

  std::expected<Value, Error> array() {
    // Checked before the bracket is consumed, so the error includes the bracket.
    if (!enter()) return fail_peek("recursion limit exceeded");
    ++i_;
    Array items;
    skip_ws();
    // An empty array returns early, so the depth must be restored here as well.
    if (!at_end() && s_[i_] == ']') {
      ++i_;
      ++depth_left_;
      return Value(std::move(items));
    }
    for (;;) {
      auto v = parse_value();
      if (!v) return v;
      items.push_back(std::move(*v));
      skip_ws();
      if (at_end()) return fail_peek("EOF while parsing a list");
      char c = s_[i_];
      if (c == ',') {
        ++i_;
        skip_ws();
        // "[1,]" is refused at the closing bracket.
        if (!at_end() && s_[i_] == ']') return fail_peek("trailing comma");
        continue;
      }
      if (c == ']') {
        ++i_;
        break;
      }
      // "[1 2]" is refused at the 2.
      return fail_peek("expected `,` or `]`");
    }
    ++depth_left_;
    return Value(std::move(items));
  }

  // Members keep their source order, and duplicate keys are kept; find picks the last one and
  // StructReader reports the duplicate.
  std::expected<Value, Error> object() {
    if (!enter()) return fail_peek("recursion limit exceeded");
    ++i_;
    Object members;
    skip_ws();
    if (!at_end() && s_[i_] == '}') {
      ++i_;
      ++depth_left_;
      return Value(std::move(members));
    }
    for (;;) {
      skip_ws();
      if (at_end()) return fail_peek("EOF while parsing an object");
      // Unquoted or non-string keys, as in {1:2}, are refused at their first byte.
      if (s_[i_] != '"') return fail_peek("key must be a string");
      ++i_;
      Member m;
      if (auto e = string_body(m.key)) return std::unexpected(*e);
      // The position right after the key's closing quote; field and variant errors about this key
      // point here.
      m.key_end = here();
      skip_ws();
      if (at_end()) return fail_peek("EOF while parsing an object");
      if (s_[i_] != ':') return fail_peek("expected `:`");
      ++i_;
      // parse_value skips the whitespace after the colon itself.
      auto v = parse_value();
      if (!v) return v;
      m.value = std::move(*v);
      members.push_back(std::move(m));
      skip_ws();
      if (at_end()) return fail_peek("EOF while parsing an object");
      char c = s_[i_];
      if (c == ',') {
        ++i_;
        skip_ws();
        if (!at_end() && s_[i_] == '}') return fail_peek("trailing comma");
        continue;
      }
      if (c == '}') {
        ++i_;
        break;
      }
      return fail_peek("expected `,` or `}`");
    }
    ++depth_left_;
    return Value(std::move(members));
  }

  // Borrowed view: the text must outlive the Parser. Parsed strings and keys are built into
  // std::string.
  std::string_view s_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 1;
  // Offset of the first byte of the current line, for column arithmetic.
  std::size_t line_start_ = 0;
  int depth_left_ = 128;
};

}  // namespace

// Parses one value and leaves whatever follows. end is written only on success, as the index right
// after the value, before any trailing whitespace.
std::expected<Value, Error> parse_prefix(std::string_view text, std::size_t& end) {
  Parser p(text);
  auto v = p.parse_value();
  if (v) end = p.offset();
  return v;
}

std::optional<Error> check_trailing(std::string_view text, std::size_t end) {
  std::size_t k = end;
  while (k < text.size() && is_ws(text[k])) ++k;
  if (k >= text.size()) return std::nullopt;
  return Error("trailing characters", position_of(text, k + 1));
}

std::expected<Value, Error> parse(std::string_view text) {
  // The reader passed in returns the parsed tree as it is.
  return read_text(text, [](const Value& v) -> std::expected<Value, Error> { return v; });
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string number_text(double v) {
  // NaN and infinity have no JSON form, so they are written as null.
  if (!std::isfinite(v)) return "null";
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back to the same double:
  // 1234.5 becomes "1.2345e+03".
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exp10 = 0;
  // from_chars rejects a leading '+', so it is skipped before the exponent is parsed.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
  const int length = static_cast<int>(digits.size());
  // Example 1234.5: digits "12345", exp10 3, kk 4, k -1, which selects the second branch and gives
  // "1234.5".
  const int kk = exp10 + 1;  // position of the decimal point relative to the digits
  const int k = kk - length;
  // Whole numbers up to 16 digits print in full with ".0": 1e15 gives "1" plus 15 zeros plus ".0".
  // 0.0 gives digits "0" and kk 1, so it prints "0.0".
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

std::string quote(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x80) {
      std::size_t start = i;
      char32_t cp = 0;
      if (next_valid_code_point(s, i, cp)) {
        out.append(s.substr(start, i - start));
      } else {
        // Only one byte is skipped, and each following stray continuation byte also fails to
        // decode. A truncated F0 9F 98 therefore gives three replacement sequences.
        ++i;
        out += "\xEF\xBF\xBD";
      }
      continue;
    }
    ++i;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out += hex[b >> 4];
          out += hex[b & 0xF];
        } else {
          out += static_cast<char>(b);
        }
    }
  }
  out += '"';
  return out;
}

// Indents by one step per open container. end_object and end_array pop first, so the closing
// bracket lines up with the line of its opener.
void Writer::newline_indent() {
  out_ += '\n';
  out_.append(stack_.size() * static_cast<std::size_t>(indent_), ' ');
}

// Nothing is needed at top level. In an object, key() has already written the comma and newline.
// In an array, a comma goes before every element except the first.
void Writer::before_value() {
  if (stack_.empty()) return;
  Level& top = stack_.back();
  if (top.is_object) {
    after_key_ = false;  // the key already placed the separator
    return;
  }
  if (top.has_items) out_ += ',';
  if (indent_ > 0) newline_indent();
  top.has_items = true;
}

// Must be called with an object open, and each key must be followed by exactly one value call. The
// comma and newline go before the key, not before the value.
void Writer::key(std::string_view k) {
  Level& top = stack_.back();
  if (top.has_items) out_ += ',';
  if (indent_ > 0) newline_indent();
  top.has_items = true;
  out_ += quote(k);
  out_ += indent_ > 0 ? ": " : ":";
  after_key_ = true;
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  // A new level starts as {is_object, has_items} with no items yet.
  stack_.push_back({true, false});
}

void Writer::end_object() {
  // has_items is read before the pop. An empty container closes on its own line, so it prints as
  // {} even with indentation. With indent 2, [1,[2]] prints one element per line and puts each
  // closing bracket under its opener.
  bool had = stack_.back().has_items;
  stack_.pop_back();
  if (had && indent_ > 0) newline_indent();
  out_ += '}';
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  stack_.push_back({false, false});
}

void Writer::end_array() {
  bool had = stack_.back().has_items;
  stack_.pop_back();
  if (had && indent_ > 0) newline_indent();
  out_ += ']';
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void Writer::integer(std::int64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::unsigned_integer(std::uint64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::number(double v) {
  before_value();
  out_ += number_text(v);
}

void Writer::string(std::string_view s) {
  before_value();
  out_ += quote(s);
}

// Each number is written by its stored type, so integers keep their exact digits; only Float
// values go through number_text.
void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: null(); break;
    case Kind::Bool: boolean(v.as_bool()); break;
    case Kind::Number: {
      const Number& n = v.as_number();
      if (n.type == Number::Type::PosInt)
        unsigned_integer(n.u);
      else if (n.type == Number::Type::NegInt)
        integer(n.i);
      else
        number(n.f);
      break;
    }
    case Kind::String: string(v.as_string()); break;
    case Kind::Array:
      begin_array();
      for (const Value& e : v.as_array()) value(e);
      end_array();
      break;
    case Kind::Object:
      begin_object();
      for (const Member& m : v.as_object()) {
        key(m.key);
        value(m.value);
      }
      end_object();
      break;
  }
}

// indent 0 writes compact text; a positive indent puts each item on its own line with that many
// spaces per level.
std::string to_string(const Value& v, int indent) {
  Writer w(indent);
  w.value(v);
  return w.take();
}

// ---------------------------------------------------------------------------------------------
// Typed reading

std::string unexpected_text(const Value& v) {
  // Describes a value for error messages, for example integer `5` or string "a". number_text would
  // turn non-finite values into null, so they are shown with display_f64 instead.
  switch (v.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Number: {
      const Number& n = v.as_number();
      if (n.type == Number::Type::PosInt) return "integer `" + std::to_string(n.u) + "`";
      if (n.type == Number::Type::NegInt) return "integer `" + std::to_string(n.i) + "`";
      std::string t = std::isfinite(n.f) ? number_text(n.f) : display_f64(n.f);
      return "floating point `" + t + "`";
    }
    case Kind::String: return "string " + debug_str(v.as_string());
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  return "value";
}

namespace {
// Type errors stand after a scalar that was read whole, and before an opening bracket.
Position type_error_pos(const Value& v) { return v.is_array() || v.is_object() ? v.start() : v.end(); }
// The position that includes the value's first byte.
Position first_byte_pos(const Value& v) {
  Position p = v.start();
  if (p.line != 0) ++p.column;
  return p;
}
}  // namespace

Error invalid_type(const Value& v, std::string_view expected) {
  // Example: reading a string from 5 gives "invalid type: integer `5`, expected a string", placed
  // after the 5.
  return Error("invalid type: " + unexpected_text(v) + ", expected " + std::string(expected), type_error_pos(v));
}

Error invalid_value(const Value& v, std::string_view expected) {
  return Error("invalid value: " + unexpected_text(v) + ", expected " + std::string(expected), v.end());
}

Error error_after(const Value& v, std::string message) { return Error(std::move(message), v.end()); }

Error error_at(const Value& v, std::string message) { return Error(std::move(message), first_byte_pos(v)); }

// One name gives `a`, two give `a` or `b`, and three or more give "one of `a`, `b`, `c`". Callers
// handle an empty list themselves.
std::string one_of(std::span<const std::string_view> names) {
  auto tick = [](std::string_view n) { return "`" + std::string(n) + "`"; };
  if (names.size() == 1) return tick(names[0]);
  if (names.size() == 2) return tick(names[0]) + " or " + tick(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += tick(names[i]);
  }
  return out;
}

std::expected<bool, Error> read_bool(const Value& v) {
  if (!v.is_bool()) return std::unexpected(invalid_type(v, "a boolean"));
  return v.as_bool();
}

std::expected<double, Error> read_f64(const Value& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
  // Accepts any kind of number, including integers, which as_f64 may round.
  return v.as_number().as_f64();
}

std::expected<float, Error> read_f32(const Value& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f32"));
  // Goes through double first, then narrows to float.
  return static_cast<float>(v.as_number().as_f64());
}

std::expected<std::string, Error> read_string(const Value& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.as_string();
}

// Accepts either "Name", which yields no payload, or {"Name": payload} with exactly one member.
// The returned payload pointer refers into v, so v must outlive the Variant.
std::expected<Variant, Error> read_variant(const Value& v, std::span<const std::string_view> names) {
  auto lookup = [&](const std::string& name, Position at) -> std::expected<std::size_t, Error> {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    std::string msg = "unknown variant `" + name + "`, ";
    msg += names.empty() ? "there are no variants" : "expected " + one_of(names);
    return std::unexpected(Error(std::move(msg), at));
  };
  if (v.is_string()) {
    auto idx = BASE_TRY(lookup(v.as_string(), v.end()));
    return Variant{idx, nullptr};
  }
  if (v.is_object()) {
    const Object& o = v.as_object();
    if (o.empty()) return std::unexpected(Error("expected value", v.end()));
    // The name is looked up before the member count is checked, so an unknown name is reported
    // ahead of an extra member.
    auto idx = BASE_TRY(lookup(o[0].key, o[0].key_end));
    // The error is placed after the first member's value, where a second member begins.
    if (o.size() > 1) return std::unexpected(Error("expected value", o[0].value.end()));
    return Variant{idx, &o[0].value};
  }
  // Any other kind is reported at its first byte.
  return std::unexpected(error_at(v, "expected value"));
}

std::expected<std::size_t, Error> read_unit_variant(const Value& v, std::span<const std::string_view> names) {
  auto var = BASE_TRY(read_variant(v, names));
  // "Name" and {"Name": null} are both accepted as unit variants; any other payload is a type
  // error.
  if (var.payload && !var.payload->is_null()) return std::unexpected(invalid_type(*var.payload, "unit"));
  return var.index;
}

std::string StructReader::expecting() const { return "struct " + std::string(name_); }

// Linear search by exact name; returns npos when absent.
std::size_t StructReader::field_index(std::string_view key) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == key) return i;
  return npos;
}

// The message lists every declared field, and the error points just after the offending key.
Error StructReader::unknown_field(const Member& m) const {
  std::vector<std::string_view> names;
  for (const FieldSpec& f : fields_) names.push_back(f.name);
  std::string msg = "unknown field `" + m.key + "`, ";
  msg += names.empty() ? "there are no fields" : "expected " + one_of(names);
  return Error(std::move(msg), m.key_end);
}

Error StructReader::duplicate_field(const Member& m) const {
  return Error("duplicate field `" + m.key + "`", m.key_end);
}

Error StructReader::missing_field(const Value& object, std::size_t field) const {
  // Reported after the object's closing brace, since no single key is at fault.
  return Error("missing field `" + std::string(fields_[field].name) + "`", object.end());
}

Error StructReader::invalid_length(const Value& array, std::size_t found) const {
  // Example: "invalid length 2, expected struct P with 3 elements", placed after the array.
  return Error("invalid length " + std::to_string(found) + ", expected " + expecting() + " with " +
                   std::to_string(fields_.size()) + " elements",
               array.end());
}

// The error includes the first byte of the first extra element.
Error StructReader::too_many(const Value& extra) const { return error_at(extra, "trailing characters"); }

}  // namespace base::json
