// Recursive-descent parser for the FTL 1.0 grammar.
//
// A syntax error inside an entry unwinds to the entry loop, which turns the text from the
// entry's start to the next line that looks like an entry start into junk and records the
// error. Line ends are LF or CRLF; a lone CR is ordinary text.
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <set>

#include "ascii.hpp"
#include "base/text.hpp"
#include "vocet_localize/fluent.hpp"

namespace vocet_localize {

// Shown as "line N: message", where N is 1-based.
std::string ParseError::display() const { return fmt::format("line {}: {}", line, message); }

namespace {

// Marks the end of the text; it differs from every byte, because bytes are read as unsigned char
// values 0 to 255.
constexpr int kEof = -1;
// Nested placeables and call arguments recurse; a hostile file must not exhaust the stack.
constexpr int kMaxNesting = 64;

// Thrown by `fail` with the offset where parsing stopped, and caught only in `entry_or_junk`.
struct SyntaxError {
  std::string message;
  std::size_t at;
};

bool is_id_char(int c) { return is_alpha(c) || is_digit(c) || c == '_' || c == '-'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One element of a pattern before dedentation.
struct RawElement {
  // Indent elements hold line ends followed by the next line's leading spaces, so `dedent` can
  // trim the common indent from them alone.
  enum class Kind { Text, Indent, Placeable } kind;
  std::string text;
  std::shared_ptr<const Expression> expr;
};

class Parser {
 public:
  // Keeps only a view, so the source text must outlive the parser.
  explicit Parser(std::string_view src) : s_(src) {}

  // Each entry or junk block consumes at least one character, so the loop always reaches the end.
  Resource parse() {
    Resource res;
    skip_blank_block();
    while (pos_ < s_.size()) {
      entry_or_junk(res);
      skip_blank_block();
    }
    return res;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  // Current nesting of placeables and call arguments, reset at each entry.
  int depth_ = 0;
  // Line numbers of errors are counted from the last one onwards, not from the start of the
  // text each time: a catalogue full of broken entries would otherwise take quadratic time.
  std::size_t counted_to_ = 0;
  std::size_t counted_line_ = 1;

  // Moves a cached cursor forward or back, counting only the '\n' bytes between; for example
  // errors at offsets 100 then 40 subtract the newlines in [40, 100) instead of recounting from 0.
  std::size_t line_at(std::size_t at) {
    const auto newlines = [&](std::size_t a, std::size_t b) {
      return static_cast<std::size_t>(
          std::count(s_.begin() + static_cast<std::ptrdiff_t>(a), s_.begin() + static_cast<std::ptrdiff_t>(b), '\n'));
    };
    if (at >= counted_to_)
      counted_line_ += newlines(counted_to_, at);
    else
      counted_line_ -= newlines(at, counted_to_);
    counted_to_ = at;
    return counted_line_;
  }

  // ------------------------------------------------------------ characters

  // The character at p; a CRLF pair reads as '\n'.
  int ch(std::size_t p) const {
    if (p >= s_.size()) return kEof;
    // A lone CR is returned as '\r' and stays ordinary text.
    if (s_[p] == '\r' && p + 1 < s_.size() && s_[p + 1] == '\n') return '\n';
    return static_cast<unsigned char>(s_[p]);
  }
  // Steps over a CRLF pair as one character.
  std::size_t step(std::size_t p) const {
    if (p >= s_.size()) return p;
    return (s_[p] == '\r' && p + 1 < s_.size() && s_[p + 1] == '\n') ? p + 2 : p + 1;
  }
  int cur() const { return ch(pos_); }
  void next() { pos_ = step(pos_); }

  // Records `pos_` at the moment of failure, which `entry_or_junk` uses for the junk's extent and
  // error line.
  [[noreturn]] void fail(std::string message) const { throw SyntaxError{std::move(message), pos_}; }

  void expect_char(char c) {
    if (cur() != static_cast<unsigned char>(c)) fail(fmt::format("Expected token: \"{}\"", c));
    next();
  }

  void expect_line_end() {
    if (cur() == kEof) return;
    if (cur() == '\n') {
      next();
      return;
    }
    fail("Expected a line end");
  }

  // Only U+0020 counts as blank; tabs are text in FTL.
  std::size_t after_spaces(std::size_t p) const {
    while (p < s_.size() && s_[p] == ' ') ++p;
    return p;
  }
  std::size_t skip_blank_inline() {
    std::size_t start = pos_;
    pos_ = after_spaces(pos_);
    return pos_ - start;
  }
  // Spaces and line ends.
  std::size_t after_blank(std::size_t p) const {
    while (ch(p) == ' ' || ch(p) == '\n') p = step(p);
    return p;
  }
  void skip_blank() { pos_ = after_blank(pos_); }

  // From p, skips lines holding only spaces. Gives the start of the first other line (or the
  // end of the text) and how many line ends were passed.
  std::pair<std::size_t, std::size_t> peek_blank_block(std::size_t p) const {
    std::size_t newlines = 0;
    for (;;) {
      std::size_t line_start = p;
      std::size_t q = after_spaces(p);
      if (ch(q) == '\n') {
        p = step(q);
        ++newlines;
        continue;
      }
      if (ch(q) == kEof) return {q, newlines};
      return {line_start, newlines};
    }
  }
  void skip_blank_block() { pos_ = peek_blank_block(pos_).first; }

  // Does the line starting at p continue a pattern?
  bool is_value_continuation(std::size_t p) const {
    std::size_t q = after_spaces(p);
    int c = ch(q);
    // A line starting with '{' continues the pattern even without indentation.
    if (c == '{') return true;
    // Any other continuation line must be indented.
    if (q == p) return false;
    if (c == kEof || c == '\n') return false;
    // After the indent, '}', '.', '[' and '*' start a brace, attribute or variant, so "    .title
    // = x" ends the value.
    return c != '}' && c != '.' && c != '[' && c != '*';
  }

  // ------------------------------------------------------------ entries

  void entry_or_junk(Resource& res) {
    std::size_t start = pos_;
    std::size_t count = res.entries.size();
    depth_ = 0;
    try {
      res.entries.push_back(entry());
      expect_line_end();
    } catch (const SyntaxError& err) {
      // If the entry parsed but no line end followed it, the pushed entry is removed again before
      // junk is recorded.
      res.entries.erase(res.entries.begin() + static_cast<std::ptrdiff_t>(count), res.entries.end());
      pos_ = err.at;
      skip_to_next_entry_start(start);
      // The error is never placed after the junk's end, since the scan may restart at a line start
      // before `err.at`.
      std::size_t error_at = std::min(err.at, pos_);
      Entry junk;
      junk.kind = Entry::Kind::Junk;
      junk.junk.content = std::string(s_.substr(start, pos_ - start));
      res.entries.push_back(std::move(junk));
      res.errors.push_back(ParseError{err.message, error_at, line_at(error_at)});
    }
  }

  void skip_to_next_entry_start(std::size_t junk_start) {
    // Clamped so `rfind` and the scan stay inside the text.
    if (pos_ > s_.size()) pos_ = s_.size();
    std::size_t last_nl = pos_ == 0 ? std::string_view::npos : s_.rfind('\n', pos_);
    // Restarts from the line end before the error, as long as that lies inside the junk, so an
    // entry starting on the error's line is not swallowed.
    if (last_nl != std::string_view::npos && junk_start < last_nl) pos_ = last_nl;
    while (pos_ < s_.size()) {
      if (s_[pos_] != '\n') {
        ++pos_;
        continue;
      }
      ++pos_;
      int first = ch(pos_);
      // Only a letter, '-' or '#' in the first column starts the next entry.
      if (is_alpha(first) || first == '-' || first == '#') break;
    }
  }

  Entry entry() {
    int c = cur();
    Entry e;
    if (c == '#') {
      e.kind = Entry::Kind::Comment;
      e.comment = comment();
    } else if (c == '-') {
      e.kind = Entry::Kind::Term;
      e.term = std::make_shared<const Term>(term());
    } else if (is_alpha(c)) {
      e.kind = Entry::Kind::Message;
      e.message = std::make_shared<const Message>(message());
    } else {
      fail("Expected an entry start");
    }
    return e;
  }

  // `level` is 0, 1 or 2 for "#", "##" or "###", and the stored level is one more.
  Comment comment() {
    int level = -1;
    std::string content;
    for (;;) {
      int i = -1;
      // The first line takes at most three '#'; later lines take exactly `level` + 1, which
      // `is_next_line_comment` has checked.
      while (cur() == '#' && i < (level == -1 ? 2 : level)) {
        next();
        ++i;
      }
      if (level == -1) level = i;
      if (cur() != '\n' && cur() != kEof) {
        // Non-empty comment text must be separated from the hashes by a space; a fourth '#' fails
        // here.
        expect_char(' ');
        while (cur() != '\n' && cur() != kEof) content += s_[pos_++];
      }
      if (is_next_line_comment(level)) {
        content += '\n';
        next();
      } else {
        break;
      }
    }
    return Comment{level + 1, std::move(content)};
  }

  // The next line joins only if it has exactly `level` + 1 '#' followed by a space or line end, so
  // a "##" line after "#" lines starts a new entry.
  bool is_next_line_comment(int level) const {
    if (cur() != '\n') return false;
    std::size_t p = step(pos_);
    for (int i = 0; i <= level; ++i, ++p)
      if (ch(p) != '#') return false;
    if (ch(p) == '#') return false;
    return ch(p) == ' ' || ch(p) == '\n';
  }

  Message message() {
    Message m;
    m.id = identifier();
    skip_blank_inline();
    expect_char('=');
    m.value = maybe_pattern();
    m.attributes = attributes();
    // A message needs a value, attributes, or both.
    if (!m.value && m.attributes.empty())
      fail(fmt::format("Expected message \"{}\" to have a value or attributes", m.id));
    return m;
  }

  Term term() {
    expect_char('-');
    Term t;
    t.id = identifier();
    skip_blank_inline();
    expect_char('=');
    auto value = maybe_pattern();
    if (!value) fail(fmt::format("Expected term \"-{}\" to have a value", t.id));
    t.value = std::move(*value);
    t.attributes = attributes();
    return t;
  }

  std::vector<Attribute> attributes() {
    std::vector<Attribute> out;
    for (;;) {
      // Looks across blank lines, but moves `pos_` only when a '.' follows, leaving trailing
      // blanks for `expect_line_end`.
      std::size_t p = after_blank(pos_);
      if (ch(p) != '.') break;
      pos_ = p + 1;
      Attribute a;
      a.id = identifier();
      skip_blank_inline();
      expect_char('=');
      auto value = maybe_pattern();
      if (!value) fail("Expected value");
      a.value = std::move(*value);
      out.push_back(std::move(a));
    }
    return out;
  }

  std::string identifier() {
    if (!is_alpha(cur())) fail("Expected a character from range: \"a-zA-Z\"");
    std::size_t start = pos_;
    while (is_id_char(cur())) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // ------------------------------------------------------------ patterns

  std::optional<Pattern> maybe_pattern() {
    std::size_t p = after_spaces(pos_);
    // The value starts on the same line as '='.
    if (ch(p) != '\n' && ch(p) != kEof) {
      pos_ = p;
      return pattern(false);
    }
    // Otherwise the value may start on a later indented line, as in "key =\n    Hello", after
    // skipping blank lines.
    std::size_t q = peek_blank_block(p).first;
    if (is_value_continuation(q)) {
      pos_ = q;
      return pattern(true);
    }
    // With no value, `pos_` is unchanged.
    return std::nullopt;
  }

  Pattern pattern(bool is_block) {
    std::vector<RawElement> raw;
    // An inline first line has no indent to count, so only continuation lines set the common
    // indent.
    std::size_t common = std::numeric_limits<std::size_t>::max();
    if (is_block) {
      std::size_t indent = skip_blank_inline();
      raw.push_back({RawElement::Kind::Indent, std::string(indent, ' '), nullptr});
      common = indent;
    }
    while (pos_ < s_.size()) {
      int c = cur();
      if (c == '\n') {
        // Blank lines inside the pattern are kept by counting the line ends passed.
        auto [q, newlines] = peek_blank_block(pos_);
        if (!is_value_continuation(q)) break;
        pos_ = q;
        std::size_t indent = skip_blank_inline();
        common = std::min(common, indent);
        // For "a\n\n    b" this holds "\n\n" plus four spaces.
        raw.push_back({RawElement::Kind::Indent, std::string(newlines, '\n') + std::string(indent, ' '), nullptr});
        continue;
      }
      if (c == '{') {
        raw.push_back({RawElement::Kind::Placeable, {}, std::make_shared<const Expression>(placeable())});
        continue;
      }
      if (c == '}') fail("Unbalanced closing brace in TextElement");
      std::size_t start = pos_;
      while (pos_ < s_.size() && s_[pos_] != '{' && s_[pos_] != '}' && ch(pos_) != '\n') ++pos_;
      raw.push_back({RawElement::Kind::Text, std::string(s_.substr(start, pos_ - start)), nullptr});
    }
    return dedent(std::move(raw), common);
  }

  static Pattern dedent(std::vector<RawElement> raw, std::size_t common) {
    Pattern out;
    for (auto& e : raw) {
      if (e.kind == RawElement::Kind::Placeable) {
        out.elements.push_back(PatternElement{{}, std::move(e.expr)});
        continue;
      }
      if (e.kind == RawElement::Kind::Indent) {
        // The text is line ends then spaces, so cutting `common` characters off its end removes
        // only indentation; "\n      " with a common indent of 4 becomes "\n  ".
        e.text.resize(e.text.size() - std::min(common, e.text.size()));
        if (e.text.empty()) continue;
      }
      // Adjacent text pieces merge into one element.
      if (!out.elements.empty() && !out.elements.back().is_placeable()) {
        out.elements.back().text += e.text;
        continue;
      }
      out.elements.push_back(PatternElement{std::move(e.text), nullptr});
    }
    // Trailing spaces and line ends of the last text are removed, and so are lone CRs, which are
    // otherwise text.
    if (!out.elements.empty() && !out.elements.back().is_placeable()) {
      std::string& t = out.elements.back().text;
      while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\r')) t.pop_back();
      if (t.empty()) out.elements.pop_back();
    }
    return out;
  }

  // ------------------------------------------------------------ expressions

  void enter() {
    // Limits recursion to 64 levels. A failure skips `leave`, but `entry_or_junk` resets the
    // depth.
    if (++depth_ > kMaxNesting) fail("Expressions nested too deeply");
  }
  void leave() { --depth_; }

  Expression placeable() {
    enter();
    expect_char('{');
    skip_blank();
    Expression e = expression();
    skip_blank();
    expect_char('}');
    leave();
    return e;
  }

  Expression expression() {
    Expression selector = inline_expression();
    skip_blank();
    if (cur() == '-') {
      // A '-' not followed by '>' ends the expression, and the caller's expected '}' then fails.
      if (ch(pos_ + 1) != '>') return selector;
      // Only variables, literals, function calls and term attributes may select.
      switch (selector.kind) {
        case ExprKind::MessageReference:
          fail(selector.attribute ? "Message attributes cannot be used as selectors"
                                  : "Message references cannot be used as selectors");
        case ExprKind::TermReference:
          if (!selector.attribute) fail("Terms cannot be used as selectors");
          break;
        case ExprKind::Placeable: fail("Placeables cannot be used as selectors");
        default: break;
      }
      // Skips "->"; the variants must begin on a following line.
      pos_ += 2;
      skip_blank_inline();
      expect_line_end();
      Expression sel;
      sel.kind = ExprKind::Select;
      sel.positional.push_back(std::move(selector));
      sel.variants = variants();
      return sel;
    }
    if (selector.kind == ExprKind::TermReference && selector.attribute)
      fail("Term attributes cannot be used as placeables");
    return selector;
  }

  std::vector<Variant> variants() {
    std::vector<Variant> out;
    bool has_default = false;
    skip_blank();
    // A variant starts with '[' or '*['.
    while (cur() == '[' || (cur() == '*' && ch(pos_ + 1) == '[')) {
      Variant v = variant(has_default);
      has_default = has_default || v.is_default;
      out.push_back(std::move(v));
      expect_line_end();
      skip_blank();
    }
    if (out.empty()) fail("Expected at least one variant after \"->\"");
    if (!has_default) fail("Expected one of the variants to be marked as default (*)");
    return out;
  }

  Variant variant(bool has_default) {
    Variant v;
    if (cur() == '*') {
      if (has_default) fail("Only one variant can be marked as default (*)");
      next();
      v.is_default = true;
    }
    expect_char('[');
    skip_blank();
    if (cur() == kEof) fail("Expected variant key");
    // A digit or '-' makes the key numeric; otherwise it is an identifier.
    if (is_digit(cur()) || cur() == '-') {
      v.key = number_literal();
      v.numeric_key = true;
    } else {
      v.key = identifier();
    }
    skip_blank();
    expect_char(']');
    auto value = maybe_pattern();
    if (!value) fail("Expected value");
    v.value = std::move(*value);
    return v;
  }

  Expression inline_expression() {
    int c = cur();
    Expression e;
    if (c == '{') {
      e.kind = ExprKind::Placeable;
      e.positional.push_back(placeable());
      return e;
    }
    // '-' followed by a digit is a number; any other '-' starts a term reference.
    if (is_digit(c) || (c == '-' && is_digit(ch(pos_ + 1)))) {
      e.kind = ExprKind::NumberLiteral;
      e.value = number_literal();
      return e;
    }
    if (c == '"') {
      e.kind = ExprKind::StringLiteral;
      e.value = string_literal();
      return e;
    }
    if (c == '$') {
      next();
      e.kind = ExprKind::VariableReference;
      e.value = identifier();
      return e;
    }
    if (c == '-') {
      next();
      e.kind = ExprKind::TermReference;
      e.value = identifier();
      if (cur() == '.') {
        next();
        e.attribute = identifier();
      }
      std::size_t p = after_blank(pos_);
      // Arguments may follow the name after spaces or line ends.
      if (ch(p) == '(') {
        pos_ = p;
        e.has_call = true;
        call_arguments(e);
      }
      return e;
    }
    if (is_alpha(c)) {
      std::string id = identifier();
      std::size_t p = after_blank(pos_);
      if (ch(p) == '(') {
        // A callee must start with A-Z and hold only A-Z, digits, '_' or '-', so NUMBER is
        // accepted and Number fails.
        bool upper = is_alpha(id[0]) && id[0] >= 'A' && id[0] <= 'Z' && std::all_of(id.begin(), id.end(), [](char k) {
                       return (k >= 'A' && k <= 'Z') || is_digit(k) || k == '_' || k == '-';
                     });
        if (!upper) fail("The callee has to be an upper-case identifier or a term");
        pos_ = p;
        e.kind = ExprKind::FunctionReference;
        e.value = std::move(id);
        e.has_call = true;
        call_arguments(e);
        return e;
      }
      e.kind = ExprKind::MessageReference;
      e.value = std::move(id);
      if (cur() == '.') {
        next();
        e.attribute = identifier();
      }
      return e;
    }
    fail("Expected an inline expression");
  }

  void call_arguments(Expression& e) {
    enter();
    expect_char('(');
    skip_blank();
    std::set<std::string> names;
    for (;;) {
      if (cur() == ')') break;
      Expression arg = inline_expression();
      skip_blank();
      // "name: value" is a named argument, whose name must be a plain identifier.
      if (cur() == ':') {
        if (arg.kind != ExprKind::MessageReference || arg.attribute)
          fail("The argument name has to be a simple identifier");
        next();
        skip_blank();
        // A named argument's value must be a number or string literal.
        NamedArgument named{arg.value, literal()};
        if (!names.insert(named.name).second) fail("Named arguments must be unique");
        e.named.push_back(std::move(named));
      } else {
        if (!names.empty()) fail("Positional arguments must not follow named arguments");
        e.positional.push_back(std::move(arg));
      }
      skip_blank();
      // After a comma the loop checks for ')' first, so a trailing comma is accepted.
      if (cur() == ',') {
        next();
        skip_blank();
        continue;
      }
      break;
    }
    expect_char(')');
    leave();
  }

  Expression literal() {
    Expression e;
    if (is_digit(cur()) || (cur() == '-' && is_digit(ch(pos_ + 1)))) {
      e.kind = ExprKind::NumberLiteral;
      e.value = number_literal();
    } else if (cur() == '"') {
      e.kind = ExprKind::StringLiteral;
      e.value = string_literal();
    } else {
      fail("Expected literal");
    }
    return e;
  }

  // Kept as written, so "-1.50" stays "-1.50".
  std::string number_literal() {
    std::size_t start = pos_;
    if (cur() == '-') next();
    digits();
    if (cur() == '.') {
      next();
      digits();
    }
    return std::string(s_.substr(start, pos_ - start));
  }

  void digits() {
    if (!is_digit(cur())) fail("Expected a character from range: \"0-9\"");
    while (is_digit(cur())) ++pos_;
  }

  // The unescaped value of a quoted literal.
  std::string string_literal() {
    expect_char('"');
    std::string value;
    for (;;) {
      int c = cur();
      // Stops at the closing quote, a line end or the end of text; the last two fail below.
      if (c == kEof || c == '\n' || c == '"') break;
      if (c != '\\') {
        value += s_[pos_++];
        continue;
      }
      next();
      int e = cur();
      if (e == '\\' || e == '"') {
        value += static_cast<char>(e);
        next();
      } else if (e == 'u' || e == 'U') {
        std::size_t n = e == 'u' ? 4 : 6;
        next();
        std::size_t start = pos_;
        while (pos_ - start < n && is_hex(cur())) ++pos_;
        std::string_view hex = s_.substr(start, pos_ - start);
        if (hex.size() != n) fail(fmt::format("Invalid Unicode escape sequence: \\{}{}", static_cast<char>(e), hex));
        char32_t cp = static_cast<char32_t>(std::stoul(std::string(hex), nullptr, 16));
        // A code point above U+10FFFF or a surrogate is replaced with U+FFFD instead of failing.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        base::append_utf8(value, cp);
      } else {
        std::string shown;
        if (e != kEof && e != '\n') {
          std::size_t p = pos_;
          // The message shows the whole code point after the backslash, even if it spans several
          // bytes.
          base::append_utf8(shown, base::next_code_point(s_, p));
        }
        fail(fmt::format("Unknown escape sequence: \\{}", shown));
      }
    }
    if (cur() == '\n' || cur() == kEof) fail("Unterminated string literal");
    expect_char('"');
    return value;
  }
};

}  // namespace

Resource parse_resource(std::string_view source) {
  // Invalid UTF-8 anywhere rejects the whole text: no entries, and one error at the bad byte's
  // offset with a 1-based line.
  std::size_t bad = base::invalid_utf8_at(source);
  if (bad != std::string_view::npos) {
    Resource res;
    std::size_t line = 1 + static_cast<std::size_t>(
                               std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
    res.errors.push_back(ParseError{"Invalid UTF-8", bad, line});
    return res;
  }
  return Parser(source).parse();
}

}  // namespace vocet_localize
