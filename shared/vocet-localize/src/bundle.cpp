// Values, arguments and the pattern resolver of the message bundle.
#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "base/float_text.hpp"
#include "vocet_localize/fluent.hpp"

namespace vocet_localize {

// ---------------------------------------------------------------- values

FluentValue FluentValue::string(std::string s) {
  FluentValue v;
  v.kind_ = Kind::String;
  v.str_ = std::move(s);
  return v;
}

FluentValue FluentValue::number(double value, std::optional<std::size_t> minimum_fraction_digits) {
  FluentValue v;
  v.kind_ = Kind::Number;
  v.num_ = value;
  v.minfd_ = minimum_fraction_digits;
  return v;
}

FluentValue FluentValue::error() { return FluentValue{}; }

// Accepts an optional "-", at least one digit, then optionally "." and at least one digit, and
// nothing else. "1." and ".5" are rejected. The count of fraction digits becomes the minimum
// fraction digits, so "1.50" keeps two and "-3" has none.
std::optional<FluentValue> FluentValue::try_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t int_start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == int_start) return std::nullopt;
  std::optional<std::size_t> minfd;
  if (i < text.size() && text[i] == '.') {
    std::size_t frac_start = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == frac_start) return std::nullopt;
    minfd = i - frac_start;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0.0;
  // The text has already passed the syntax check, so out-of-range is the only failure handled
  // here.
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too many digits for a double: the magnitude is either huge or tiny.
    bool negative = text[0] == '-';
    // The integer part is the text between the sign and the point. If it is all zeros, as in
    // "0.000…1", the value is a signed zero; otherwise, as for a 400-digit integer, it is a signed
    // infinity.
    std::string_view integer = text.substr(int_start, (minfd ? i - *minfd - 1 : i) - int_start);
    bool tiny = integer.find_first_not_of('0') == std::string_view::npos;
    value = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  return number(value, minfd);
}

// Error values render as empty text. A finite number with minimum fraction digits gets a point
// added when it has none, then zeros up to that count; digits beyond the count are kept. For
// example, 1.5 with two becomes "1.50".
std::string FluentValue::as_string() const {
  switch (kind_) {
    case Kind::String: return str_;
    case Kind::Error: return {};
    case Kind::Number: break;
  }
  std::string s = base::display_f64(num_);
  if (minfd_ && std::isfinite(num_)) {
    std::size_t point = s.find('.');
    std::size_t have = point == std::string::npos ? 0 : s.size() - point - 1;
    if (point == std::string::npos && *minfd_ > 0) s += '.';
    if (have < *minfd_) s.append(*minfd_ - have, '0');
  }
  return s;
}

// insert_or_assign makes a later set of the same name replace the earlier value.
void FluentArgs::set(std::string name, FluentValue value) {
  values_.insert_or_assign(std::move(name), std::move(value));
}

const FluentValue* FluentArgs::get(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- bundle

struct FluentBundle::PluralState {
  // The once flag guards the one-time build of locale and rules. The lock serialises the
  // formatting and select calls that share them across threads.
  std::once_flag once;
  std::mutex lock;
  std::unique_ptr<icu::PluralRules> rules;
  icu::Locale locale;
};

// PluralState is allocated here, so plural_category can dereference plural_ directly; the ICU
// objects inside it are only built on first use.
FluentBundle::FluentBundle(LanguageIdentifier locale)
    : locale_(std::move(locale)), plural_(std::make_unique<PluralState>()) {}

FluentBundle::~FluentBundle() = default;
FluentBundle::FluentBundle(FluentBundle&&) noexcept = default;
FluentBundle& FluentBundle::operator=(FluentBundle&&) noexcept = default;

// Messages and terms live in separate maps, so "foo" and "-foo" never collide. emplace leaves an
// existing id untouched, which keeps the first definition. Comment and junk entries are skipped.
// The bundle shares ownership of each entry's message or term with the resource.
std::vector<std::string> FluentBundle::add_resource(const Resource& resource) {
  std::vector<std::string> errors;
  for (const Entry& e : resource.entries) {
    if (e.kind == Entry::Kind::Message) {
      if (!messages_.emplace(e.message->id, e.message).second)
        errors.push_back(fmt::format("Attempt to override an existing message: \"{}\"", e.message->id));
    } else if (e.kind == Entry::Kind::Term) {
      if (!terms_.emplace(e.term->id, e.term).second)
        errors.push_back(fmt::format("Attempt to override an existing term: \"-{}\"", e.term->id));
    }
  }
  return errors;
}

// insert_or_assign lets the last resource added win for every id.
void FluentBundle::add_resource_overriding(const Resource& resource) {
  for (const Entry& e : resource.entries) {
    if (e.kind == Entry::Kind::Message)
      messages_.insert_or_assign(e.message->id, e.message);
    else if (e.kind == Entry::Kind::Term)
      terms_.insert_or_assign(e.term->id, e.term);
  }
}

const Message* FluentBundle::get_message(std::string_view id) const {
  auto it = messages_.find(id);
  return it == messages_.end() ? nullptr : it->second.get();
}

const Term* FluentBundle::get_term(std::string_view id) const {
  auto it = terms_.find(id);
  return it == terms_.end() ? nullptr : it->second.get();
}

// Anything but a finite number is "other". The locale comes from the identifier's canonical text
// and falls back to the root locale if ICU rejects it. If the rules cannot be built, every call
// returns "other".
std::string FluentBundle::plural_category(const FluentValue& number) const {
  if (number.kind() != FluentValue::Kind::Number || !std::isfinite(number.num())) return "other";
  PluralState& ps = *plural_;
  std::call_once(ps.once, [&] {
    UErrorCode status = U_ZERO_ERROR;
    ps.locale = icu::Locale::forLanguageTag(locale_.to_string(), status);
    if (U_FAILURE(status)) ps.locale = icu::Locale::getRoot();
    status = U_ZERO_ERROR;
    ps.rules.reset(icu::PluralRules::forLocale(ps.locale, UPLURAL_TYPE_CARDINAL, status));
    if (U_FAILURE(status)) ps.rules.reset();
  });
  if (!ps.rules) return "other";

  // The operands depend on the visible fraction digits ("1" is one, "1.0" is other in
  // English), so the rules see the number as it is written.
  std::string text = number.as_string();
  std::size_t point = text.find('.');
  // Counts the digits after the point, capped at 999, so that "1.50" gives ICU two visible
  // fraction digits and the operands match what is shown.
  int fraction = point == std::string::npos ? 0 : static_cast<int>(std::min<std::size_t>(text.size() - point - 1, 999));
  std::lock_guard guard(ps.lock);
  UErrorCode status = U_ZERO_ERROR;
  // Formats the decimal text itself rather than the double; minFraction keeps trailing zeros so
  // that, for example, "1.0" selects differently from "1" in English.
  auto formatted = icu::number::NumberFormatter::withLocale(ps.locale)
                       .precision(icu::number::Precision::minFraction(fraction))
                       .formatDecimal(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  if (U_FAILURE(status)) return "other";
  icu::UnicodeString category = ps.rules->select(formatted, status);
  if (U_FAILURE(status)) return "other";
  std::string out;
  category.toUTF8String(out);
  return out;
}

// ---------------------------------------------------------------- resolver

namespace {

// Bounds the work of one formatting call: message references can multiply placeables.
constexpr std::size_t kMaxPlaceables = 100;
// The largest minimumFractionDigits that NUMBER accepts; any value outside 0 to 20 is ignored.
constexpr std::size_t kMaxFractionDigits = 20;

// First Strong Isolate and Pop Directional Isolate, written around isolated placeables.
constexpr std::string_view kFsi = "\u2068";
constexpr std::string_view kPdi = "\u2069";

// State of one format_pattern call. travelled is the stack of patterns being resolved and is used
// for cycle detection. placeables counts across the whole call, including nested messages. dirty
// stops all further output once the limit is passed. errors is the caller's vector.
struct Scope {
  const FluentBundle& bundle;
  bool use_isolating;
  const FluentArgs* args;
  const FluentArgs* local_args = nullptr;  // set while a term is resolved
  std::vector<const Pattern*> travelled;
  std::size_t placeables = 0;
  bool dirty = false;
  std::vector<ResolverError>& errors;

  void add(ResolverError::Kind kind, std::string text) { errors.push_back(ResolverError{kind, std::move(text)}); }
};

// The short form of an expression written in place of an unresolved one.
std::string error_form(const Expression& e) {
  switch (e.kind) {
    case ExprKind::MessageReference: return e.attribute ? e.value + "." + *e.attribute : e.value;
    case ExprKind::TermReference: return e.attribute ? "-" + e.value + "." + *e.attribute : "-" + e.value;
    case ExprKind::FunctionReference: return e.value + "()";
    case ExprKind::VariableReference: return "$" + e.value;
    // Only message, term, function and variable references carry a meaningful short form.
    default: return "???";
  }
}

void write_pattern(std::string& out, const Pattern& pattern, Scope& scope);
void write_expression(std::string& out, const Expression& e, Scope& scope);
FluentValue resolve_inline(const Expression& e, Scope& scope);

// Records a Reference error and writes the braced short form. For example, a missing attribute
// "bar" on message "foo" gives "Unknown attribute: foo.bar" and writes "{foo.bar}". Kinds not
// named fall to the variable text.
void write_ref_error(std::string& out, const Expression& e, Scope& scope) {
  std::string text;
  switch (e.kind) {
    case ExprKind::MessageReference:
      text = e.attribute ? fmt::format("Unknown attribute: {}.{}", e.value, *e.attribute)
                         : fmt::format("Unknown message: {}", e.value);
      break;
    case ExprKind::TermReference:
      text = e.attribute ? fmt::format("Unknown attribute: -{}.{}", e.value, *e.attribute)
                         : fmt::format("Unknown term: -{}", e.value);
      break;
    case ExprKind::FunctionReference: text = fmt::format("Unknown function: {}()", e.value); break;
    default: text = fmt::format("Unknown variable: ${}", e.value); break;
  }
  scope.add(ResolverError::Kind::Reference, std::move(text));
  out += "{" + error_form(e) + "}";
}

// Cycles are found by pattern address. Because format_pattern seeds travelled with the top
// pattern, a = { b } and b = { a } formatted from a pushes b, finds a again, and writes "{a}" with
// a Cyclic error.
void track(std::string& out, const Pattern& pattern, const Expression& e, Scope& scope) {
  if (std::find(scope.travelled.begin(), scope.travelled.end(), &pattern) != scope.travelled.end()) {
    scope.add(ResolverError::Kind::Cyclic, "Cyclical dependency detected");
    out += "{" + error_form(e) + "}";
    return;
  }
  scope.travelled.push_back(&pattern);
  write_pattern(out, pattern, scope);
  scope.travelled.pop_back();
}

const Pattern* find_attribute(const std::vector<Attribute>& attrs, const std::string& name) {
  for (const auto& a : attrs)
    if (a.id == name) return &a.value;
  return nullptr;
}

// The values are resolved in the current scope, so in write_term they still see the caller's
// arguments before local_args is switched.
FluentArgs resolve_named(const Expression& e, Scope& scope) {
  FluentArgs local;
  for (const auto& n : e.named) local.set(n.name, resolve_inline(n.value, scope));
  return local;
}

// Inside a term only its call's arguments are visible, even when there are none, because
// local_args is then non-null. The saved pointer is restored afterwards, so nested term references
// unwind to the outer term's arguments.
void write_term(std::string& out, const Expression& e, Scope& scope) {
  FluentArgs local = resolve_named(e, scope);
  const FluentArgs* saved = scope.local_args;
  scope.local_args = &local;
  const Term* term = scope.bundle.get_term(e.value);
  const Pattern* pattern = nullptr;
  if (term) pattern = e.attribute ? find_attribute(term->attributes, *e.attribute) : &term->value;
  if (pattern)
    track(out, *pattern, e, scope);
  else
    write_ref_error(out, e, scope);
  scope.local_args = saved;
}

// Only a whole number from 0 to kMaxFractionDigits qualifies; 2.5, -1 and text values give none.
std::optional<std::size_t> fraction_option(const FluentValue& v) {
  std::optional<std::size_t> n;
  if (v.kind() == FluentValue::Kind::Number && v.num() >= 0 && v.num() <= kMaxFractionDigits &&
      std::floor(v.num()) == v.num())
    n = static_cast<std::size_t>(v.num());
  return n;
}

// NUMBER(value, minimumFractionDigits: n). Argument values come as text from the program, so
// a text that reads as a number literal is taken as that number.
FluentValue call_number(const std::vector<FluentValue>& positional, const FluentArgs& named) {
  // A number argument passes through with its own fraction digits. A text argument is read by
  // try_number, so "3.50" keeps two. A valid minimumFractionDigits replaces the digit count, and
  // an invalid one is silently ignored. No first argument, or unreadable text, gives an error
  // value.
  if (positional.empty()) return FluentValue::error();
  std::optional<FluentValue> n;
  const FluentValue& arg = positional[0];
  if (arg.kind() == FluentValue::Kind::Number)
    n = arg;
  else if (arg.kind() == FluentValue::Kind::String)
    n = FluentValue::try_number(arg.str());
  if (!n) return FluentValue::error();
  if (const FluentValue* opt = named.get("minimumFractionDigits"))
    if (auto digits = fraction_option(*opt)) return FluentValue::number(n->num(), digits);
  return *n;
}

// Arguments are resolved before the name is checked, so unknown variables inside an unknown
// function's arguments are still reported. NUMBER is the only known function.
FluentValue call_function(const Expression& e, Scope& scope, bool& known) {
  std::vector<FluentValue> positional;
  for (const auto& p : e.positional) positional.push_back(resolve_inline(p, scope));
  FluentArgs named = resolve_named(e, scope);
  known = e.value == "NUMBER";
  if (!known) return FluentValue::error();
  return call_number(positional, named);
}

void write_inline(std::string& out, const Expression& e, Scope& scope) {
  switch (e.kind) {
    case ExprKind::StringLiteral: out += e.value; return;
    case ExprKind::NumberLiteral: {
      // A literal such as "1.50" is shown through try_number with its fraction digits kept;
      // unreadable text is written as is.
      auto n = FluentValue::try_number(e.value);
      out += n ? n->as_string() : e.value;
      return;
    }
    case ExprKind::VariableReference: {
      // Term arguments take precedence over the call's arguments. A value of error kind counts as
      // missing and is written as "{$name}".
      const FluentArgs* args = scope.local_args ? scope.local_args : scope.args;
      const FluentValue* v = args ? args->get(e.value) : nullptr;
      if (v && v->kind() != FluentValue::Kind::Error) {
        out += v->as_string();
        return;
      }
      // Inside a term only the term's own arguments are visible; a missing one is no error.
      if (!scope.local_args) scope.add(ResolverError::Kind::Reference, fmt::format("Unknown variable: ${}", e.value));
      out += "{$" + e.value + "}";
      return;
    }
    case ExprKind::MessageReference: {
      const Message* msg = scope.bundle.get_message(e.value);
      if (!msg) {
        write_ref_error(out, e, scope);
        return;
      }
      if (e.attribute) {
        if (const Pattern* p = find_attribute(msg->attributes, *e.attribute))
          track(out, *p, e, scope);
        else
          write_ref_error(out, e, scope);
        return;
      }
      // A message with only attributes has no value to write, so it reports NoValue.
      if (msg->value) {
        track(out, *msg->value, e, scope);
      } else {
        scope.add(ResolverError::Kind::NoValue, fmt::format("No value: {}", e.value));
        out += "{" + error_form(e) + "}";
      }
      return;
    }
    case ExprKind::TermReference: write_term(out, e, scope); return;
    case ExprKind::FunctionReference: {
      bool known = false;
      FluentValue v = call_function(e, scope, known);
      // Three outcomes: an unknown name, NUMBER with bad arguments (placeholder plus an error), or
      // the number's text.
      if (!known) {
        write_ref_error(out, e, scope);
      } else if (v.kind() == FluentValue::Kind::Error) {
        scope.add(ResolverError::Kind::Reference, fmt::format("Invalid arguments to {}()", e.value));
        out += "{" + error_form(e) + "}";
      } else {
        out += v.as_string();
      }
      return;
    }
    case ExprKind::Placeable: write_expression(out, e.positional[0], scope); return;
    case ExprKind::Select: write_expression(out, e, scope); return;
  }
}

// A numeric key matches only a number selector of equal value, so key "1" matches 1.0 but not the
// text "1". An identifier key compares text with text, and compares a number selector's plural
// category otherwise. Error selectors match nothing.
bool key_matches(const Variant& v, const FluentValue& selector, const Scope& scope) {
  if (v.numeric_key) {
    auto key = FluentValue::try_number(v.key);
    return key && selector.kind() == FluentValue::Kind::Number && key->num() == selector.num();
  }
  if (selector.kind() == FluentValue::Kind::String) return selector.str() == v.key;
  if (selector.kind() == FluentValue::Kind::Number) return scope.bundle.plural_category(selector) == v.key;
  return false;
}

// The selector is resolved once. The first matching variant in written order wins; failing that,
// the default variant is used. An error selector goes straight to the default. Without any
// default, nothing is written and MissingDefault is recorded.
void write_expression(std::string& out, const Expression& e, Scope& scope) {
  if (e.kind != ExprKind::Select) {
    write_inline(out, e, scope);
    return;
  }
  FluentValue selector = resolve_inline(e.positional[0], scope);
  if (selector.kind() != FluentValue::Kind::Error) {
    for (const auto& v : e.variants) {
      if (key_matches(v, selector, scope)) {
        write_pattern(out, v.value, scope);
        return;
      }
    }
  }
  for (const auto& v : e.variants) {
    if (v.is_default) {
      write_pattern(out, v.value, scope);
      return;
    }
  }
  scope.add(ResolverError::Kind::MissingDefault, "No default");
}

// Produces values for selectors and call arguments. Unlike write_inline, an argument is returned
// as stored, error kind included. Message and term references and select expressions are formatted
// into a string value.
FluentValue resolve_inline(const Expression& e, Scope& scope) {
  switch (e.kind) {
    case ExprKind::StringLiteral: return FluentValue::string(e.value);
    case ExprKind::NumberLiteral: {
      auto n = FluentValue::try_number(e.value);
      return n ? *n : FluentValue::error();
    }
    case ExprKind::VariableReference: {
      const FluentArgs* args = scope.local_args ? scope.local_args : scope.args;
      if (const FluentValue* v = args ? args->get(e.value) : nullptr) return *v;
      if (!scope.local_args) scope.add(ResolverError::Kind::Reference, fmt::format("Unknown variable: ${}", e.value));
      return FluentValue::error();
    }
    case ExprKind::FunctionReference: {
      bool known = false;
      FluentValue v = call_function(e, scope, known);
      if (!known) {
        std::string ignored;
        // The placeholder text is discarded; only the error is kept, and v is already an error
        // value.
        write_ref_error(ignored, e, scope);
      }
      return v;
    }
    case ExprKind::Placeable: return resolve_inline(e.positional[0], scope);
    default: {
      std::string text;
      write_expression(text, e, scope);
      return FluentValue::string(std::move(text));
    }
  }
}

// dirty is checked before every element, so once the placeable limit is hit, every enclosing
// pattern stops as well. Here the 101st placeable of the whole call aborts.
void write_pattern(std::string& out, const Pattern& pattern, Scope& scope) {
  const std::size_t len = pattern.elements.size();
  for (const auto& el : pattern.elements) {
    if (scope.dirty) return;
    if (!el.is_placeable()) {
      out += el.text;
      continue;
    }
    if (++scope.placeables > kMaxPlaceables) {
      scope.dirty = true;
      scope.add(ResolverError::Kind::TooManyPlaceables, "Too many placeables");
      return;
    }
    const Expression& e = *el.placeable;
    // Isolation needs more than one element in the pattern. Message and term references and string
    // literals are never wrapped, so "Hola { $name }" becomes the text, then FSI, the name, and
    // PDI.
    bool isolate = scope.use_isolating && len > 1 && e.kind != ExprKind::MessageReference &&
                   e.kind != ExprKind::TermReference && e.kind != ExprKind::StringLiteral;
    if (isolate) out += kFsi;
    write_expression(out, e, scope);
    if (isolate) out += kPdi;
  }
}

}  // namespace

std::string FluentBundle::format_pattern(const Pattern& pattern, const FluentArgs* args,
                                         std::vector<ResolverError>& errors) const {
  // A pattern of one plain text element is returned directly, with no scope, isolation or errors.
  if (pattern.elements.size() == 1 && !pattern.elements[0].is_placeable()) return pattern.elements[0].text;
  // The top pattern starts on the travelled stack, so a message that references itself is caught
  // on its first re-entry. Errors are appended to the caller's vector, never cleared.
  Scope scope{*this, use_isolating_, args, nullptr, {&pattern}, 0, false, errors};
  std::string out;
  write_pattern(out, pattern, scope);
  return out;
}

}  // namespace vocet_localize
