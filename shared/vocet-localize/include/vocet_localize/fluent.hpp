#pragma once
// Message-format syntax tree, parser and bundle (the Fluent/FTL 1.0 format).
//
// The parser accepts the whole grammar (messages, terms, attributes, multiline patterns,
// select expressions, literals, references, call arguments, comments) and recovers per entry
// by turning a broken entry into junk with an error. The bundle resolves patterns with
// named arguments, plural categories from ICU, and the NUMBER function.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vocet_localize/langid.hpp"

namespace vocet_localize {

// ---------------------------------------------------------------- syntax tree

struct Expression;

// A run of text, or a placeable (`placeable` set).
struct PatternElement {
  std::string text;
  std::shared_ptr<const Expression> placeable;
  bool is_placeable() const { return placeable != nullptr; }
};

struct Pattern {
  std::vector<PatternElement> elements;
};

struct Variant {
  std::string key;          // identifier, or number literal text when `numeric_key`
  bool numeric_key = false;
  bool is_default = false;
  Pattern value;
};

struct NamedArgument;

enum class ExprKind : std::uint8_t {
  StringLiteral,      // value: the unescaped text
  NumberLiteral,      // value: the literal as written
  VariableReference,  // value: the name without "$"
  MessageReference,   // value: id; attribute optional
  TermReference,      // value: id without "-"; attribute optional; call arguments optional
  FunctionReference,  // value: callee; call arguments
  Placeable,          // positional[0]: the nested expression
  Select,             // positional[0]: the selector; variants
};

struct Expression {
  ExprKind kind = ExprKind::StringLiteral;
  std::string value;
  std::optional<std::string> attribute;
  bool has_call = false;
  std::vector<Expression> positional;
  std::vector<NamedArgument> named;
  std::vector<Variant> variants;
};

struct NamedArgument {
  std::string name;
  Expression value;  // a string or number literal
};

struct Attribute {
  std::string id;
  Pattern value;
};

struct Message {
  std::string id;
  std::optional<Pattern> value;
  std::vector<Attribute> attributes;
};

struct Term {
  std::string id;  // without the leading "-"
  Pattern value;
  std::vector<Attribute> attributes;
};

struct Comment {
  int level = 1;  // 1 "#", 2 "##", 3 "###"
  std::string content;
};

struct Junk {
  std::string content;
};

struct ParseError {
  std::string message;
  std::size_t offset = 0;  // byte offset of the error
  std::size_t line = 1;    // 1-based
  std::string display() const;
};

// One entry of a resource: the member that `kind` names is set.
struct Entry {
  enum class Kind : std::uint8_t { Message, Term, Comment, Junk };
  Kind kind = Kind::Junk;
  std::shared_ptr<const Message> message;
  std::shared_ptr<const Term> term;
  Comment comment;
  Junk junk;
};

struct Resource {
  std::vector<Entry> entries;
  std::vector<ParseError> errors;  // one per junk entry; empty for a clean resource
};

// Parses a whole text. Never throws; invalid UTF-8 gives one error and no entries.
Resource parse_resource(std::string_view source);

// ---------------------------------------------------------------- values and arguments

class FluentValue {
 public:
  enum class Kind : std::uint8_t { String, Number, Error };

  static FluentValue string(std::string s);
  static FluentValue number(double v, std::optional<std::size_t> minimum_fraction_digits = {});
  static FluentValue error();
  // A number when `text` is a number literal ("-"? digits ("." digits)?), else nothing.
  static std::optional<FluentValue> try_number(std::string_view text);

  Kind kind() const { return kind_; }
  const std::string& str() const { return str_; }
  double num() const { return num_; }
  std::optional<std::size_t> minimum_fraction_digits() const { return minfd_; }
  std::string as_string() const;

 private:
  Kind kind_ = Kind::Error;
  std::string str_;
  double num_ = 0.0;
  std::optional<std::size_t> minfd_;
};

// Named arguments; setting a name again replaces its value.
class FluentArgs {
 public:
  void set(std::string name, FluentValue value);
  const FluentValue* get(std::string_view name) const;
  bool empty() const { return values_.empty(); }

 private:
  std::map<std::string, FluentValue, std::less<>> values_;
};

// ---------------------------------------------------------------- bundle

struct ResolverError {
  enum class Kind : std::uint8_t { Reference, NoValue, MissingDefault, Cyclic, TooManyPlaceables };
  Kind kind;
  std::string text;
  std::string display() const { return text; }
};

// A message bundle for one language. Read-only after its resources are added, so it may be
// shared between threads (the plural-rules object is built once behind its own lock).
class FluentBundle {
 public:
  explicit FluentBundle(LanguageIdentifier locale);
  ~FluentBundle();
  FluentBundle(const FluentBundle&) = delete;
  FluentBundle& operator=(const FluentBundle&) = delete;
  FluentBundle(FluentBundle&&) noexcept;
  FluentBundle& operator=(FluentBundle&&) noexcept;

  // Bidirectional isolation marks (U+2068 … U+2069) around placeables; on by default.
  void set_use_isolating(bool on) { use_isolating_ = on; }
  const LanguageIdentifier& locale() const { return locale_; }

  // Adds the messages and terms of a resource; an id already present keeps its first
  // definition and is reported, one text per duplicate.
  std::vector<std::string> add_resource(const Resource& resource);
  // Adds the messages and terms of a resource, each replacing an existing one of the same id.
  void add_resource_overriding(const Resource& resource);

  const Message* get_message(std::string_view id) const;
  bool has_message(std::string_view id) const { return get_message(id) != nullptr; }
  std::size_t message_count() const { return messages_.size(); }

  // Formats a pattern. Resolution problems never stop it: the unresolved part is written as
  // its placeholder ("{$name}", "{id}", "{-term}", "{FUNC()}") and an error is collected.
  std::string format_pattern(const Pattern& pattern, const FluentArgs* args, std::vector<ResolverError>& errors) const;

  // Plural category ("zero", "one", "two", "few", "many" or "other") of a number value.
  std::string plural_category(const FluentValue& number) const;

  const Term* get_term(std::string_view id) const;

 private:
  LanguageIdentifier locale_;
  bool use_isolating_ = true;
  std::map<std::string, std::shared_ptr<const Message>, std::less<>> messages_;
  std::map<std::string, std::shared_ptr<const Term>, std::less<>> terms_;
  struct PluralState;  // ICU plural rules, built on first use
  std::unique_ptr<PluralState> plural_;
};

}  // namespace vocet_localize
