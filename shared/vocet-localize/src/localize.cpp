/*
 * Keeps one process-wide localisation state that turns message ids into text for the current
 * locale, using Fluent bundles built from embedded catalogues plus override texts registered at
 * run time or read from `.ftl` files. Bundles are built lazily by `ensure_bundle` and cached per
 * locale, and `register_override` appends text under a key locale and drops every cached bundle,
 * so the next `resolve` or `set_locale` rebuilds. One shared mutex guards `current_`, `overrides_`
 * and `bundles_`: formatting from a cached bundle takes it shared, while rebuilding takes it
 * exclusively. `resolve` and `set_locale` collect warnings while holding the lock and emit them
 * only after releasing it. `init` must load overrides before choosing, so that override-only
 * locales can be picked from the environment.
 */
#include "vocet_localize/localize.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/text.hpp"
#include "log_target.hpp"
#include "vocet_localize/catalogs.hpp"
#include "vocet_localize/langid.hpp"
#include "vuxo_config/layers.hpp"

namespace vocet_localize {
namespace {

// Builds a warning tagged with this library's log target, carrying one named field and its values.
LogEvent warning(std::string message, std::string field, std::vector<std::string> values) {
  return LogEvent{std::string(kLogTarget.name), std::move(message), std::move(field), std::move(values)};
}

void emit_all(const std::vector<LogEvent>& events) {
  for (const auto& e : events) emit_warning(e);
}

// Linear search of the embedded catalogues; gives nullopt when `locale` has none.
std::optional<std::string_view> builtin_catalogue(std::string_view locale) {
  for (const auto& c : BUILTIN_CATALOGUES)
    if (c.locale == locale) return c.text;
  return std::nullopt;
}

bool is_builtin(std::string_view locale) {
  for (auto b : BUILTIN_LOCALES)
    if (b == locale) return true;
  return false;
}

// The characters before the first "_" or "-".
std::string_view language_part(std::string_view locale) { return locale.substr(0, locale.find_first_of("_-")); }

// The locale whose overrides a registration under `locale` joins.
std::string override_key(std::string_view locale) {
  // A built-in locale keys itself. Otherwise the first built-in whose part before '-' equals the
  // language joins it; for example "es_MX" has language "es" and joins the first built-in locale
  // whose prefix is "es".
  if (is_builtin(locale)) return std::string(locale);
  std::string_view lang = language_part(locale);
  for (auto b : BUILTIN_LOCALES)
    if (b.substr(0, b.find('-')) == lang) return std::string(b);
  // No built-in shares the language, so the locale keeps its own overrides and becomes an extra
  // known locale.
  return std::string(locale);
}

// Reads a whole file as UTF-8 text; gives the failure text, empty on success. Non-blocking, so
// that a named pipe in the folder cannot stall start-up.
std::string read_text(const std::filesystem::path& path, std::string& text) {
  auto os_error = [] {
    int err = errno;
    return fmt::format("{} (os error {})", std::strerror(err), err);
  };
  // `O_NONBLOCK` makes opening a FIFO with no writer return at once instead of waiting.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return os_error();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried rather than reported as a failure.
      if (errno == EINTR) continue;
      // `errno` is captured before `close`, which could overwrite it.
      std::string e = os_error();
      ::close(fd);
      return e;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Validation runs only after the whole file is read; on failure `text` still holds the bytes,
  // and the caller discards them.
  if (!base::is_valid_utf8(text)) return "stream did not contain valid UTF-8";
  return {};
}

std::vector<std::string> error_texts(const std::vector<ParseError>& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.display());
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

}  // namespace

// ------------------------------------------------------------------ LocalizeError

LocalizeError LocalizeError::not_catalogued(std::string locale) {
  return LocalizeError(Kind::NotCatalogued, std::move(locale), {});
}
LocalizeError LocalizeError::catalogue_parse(std::string locale, std::string errors) {
  return LocalizeError(Kind::CatalogueParse, std::move(locale), std::move(errors));
}
LocalizeError LocalizeError::invalid_identifier(std::string locale, std::string reason) {
  return LocalizeError(Kind::InvalidIdentifier, std::move(locale), std::move(reason));
}

std::string LocalizeError::display() const {
  switch (kind_) {
    case Kind::NotCatalogued: return fmt::format("locale '{}' no está catalogado", locale_);
    case Kind::CatalogueParse: return fmt::format("parseando catálogo de '{}': {}", locale_, detail_);
    case Kind::InvalidIdentifier: return fmt::format("identificador de locale inválido '{}': {}", locale_, detail_);
  }
  // Reached only for a `kind_` outside the enumerators, giving an empty text.
  return {};
}

// ------------------------------------------------------------------ State

std::vector<std::string> State::known_locales() const {
  // Caller holds the lock. Built-ins come first; override keys that are built-in names are
  // skipped, so no locale is listed twice.
  std::vector<std::string> out(BUILTIN_LOCALES.begin(), BUILTIN_LOCALES.end());
  for (const auto& [locale, texts] : overrides_)
    if (!is_builtin(locale)) out.push_back(locale);
  return out;
}

// Caller holds `lock_` exclusively. On any failure nothing is cached, so the next call for that
// locale tries again.
std::expected<void, LocalizeError> State::ensure_bundle(const std::string& locale, std::vector<LogEvent>& warnings) {
  if (bundles_.contains(locale)) return {};

  std::optional<std::string_view> builtin = builtin_catalogue(locale);
  auto ov = overrides_.find(locale);
  // An override list that exists but is empty counts as no overrides.
  bool has_overrides = ov != overrides_.end() && !ov->second.empty();
  if (!builtin && !has_overrides) return std::unexpected(LocalizeError::not_catalogued(locale));

  auto lid = parse_language_identifier(locale);
  if (!lid) return std::unexpected(LocalizeError::invalid_identifier(locale, lid.error()));
  auto bundle = std::make_unique<FluentBundle>(*lid);
  // Turns off the Unicode isolation marks Fluent otherwise puts around placeables.
  bundle->set_use_isolating(false);

  if (builtin) {
    Resource res = parse_resource(*builtin);
    // A parse error in the embedded catalogue fails the whole locale, while a broken override is
    // only skipped below.
    if (!res.errors.empty())
      return std::unexpected(LocalizeError::catalogue_parse(locale, join(error_texts(res.errors), "; ")));
    // The returned strings describe entries that could not be added; the bundle is still used, and
    // the strings become a warning.
    auto dup = bundle->add_resource(res);
    if (!dup.empty())
      warnings.push_back(
          warning(fmt::format("errores al añadir recurso embebido a bundle '{}'", locale), "errs", std::move(dup)));
  }
  if (has_overrides) {
    for (const std::string& text : ov->second) {
      Resource res = parse_resource(text);
      if (!res.errors.empty()) {
        warnings.push_back(
            warning(fmt::format("override de '{}' no parsea — se omite", locale), "errs", error_texts(res.errors)));
        continue;
      }
      // Overrides are added in registration order, each replacing same-named messages, so the
      // latest registration wins.
      bundle->add_resource_overriding(res);
    }
  }
  bundles_.emplace(locale, std::move(bundle));
  return {};
}

namespace {

// The text of `id` in `bundle` (the current locale's, or none); the caller holds the lock.
std::string format_message(const FluentBundle* bundle, std::string_view id, const FluentArgs* args,
                           const std::string& locale, std::vector<LogEvent>& warnings) {
  // A null bundle, a missing message, or a message with only attributes gives the id itself; for
  // example an unknown "title" resolves to "title".
  const Message* msg = bundle ? bundle->get_message(id) : nullptr;
  if (!msg || !msg->value) return std::string(id);
  std::vector<ResolverError> errors;
  // Resolver errors still yield text; they are reported as one warning instead of failing.
  std::string text = bundle->format_pattern(*msg->value, args, errors);
  if (!errors.empty()) {
    std::vector<std::string> texts;
    for (const auto& e : errors) texts.push_back(e.display());
    warnings.push_back(
        warning(fmt::format("errores formateando '{}' en locale '{}'", id, locale), "errors", std::move(texts)));
  }
  return text;
}

}  // namespace

std::string State::resolve(std::string_view id, const FluentArgs* args) {
  std::vector<LogEvent> warnings;
  std::optional<std::string> result;
  {
    // Fast path: formats from a cached bundle under the shared lock, so concurrent lookups do not
    // block each other.
    std::shared_lock lock(lock_);
    if (auto it = bundles_.find(current_); it != bundles_.end())
      result = format_message(it->second.get(), id, args, current_, warnings);
  }
  if (!result) {
    // First use, or the bundles were dropped by a registration: rebuild the current locale's
    // bundle, and fall back to es-PE only when that cannot be done. The text is formatted under
    // the same lock, so a registration on another thread cannot drop the bundle in between.
    std::unique_lock lock(lock_);
    // Checked again under the exclusive lock, since another thread may have rebuilt the bundle
    // after the shared lock was released. If the current locale cannot be built, the fallback's
    // own failure is ignored, and a missing bundle then makes the id itself the result.
    if (!bundles_.contains(current_) && !ensure_bundle(current_, warnings)) {
      (void)ensure_bundle("es-PE", warnings);
      current_ = "es-PE";
    }
    auto it = bundles_.find(current_);
    result = format_message(it == bundles_.end() ? nullptr : it->second.get(), id, args, current_, warnings);
  }
  // Emitted outside the lock, so a log receiver that calls back into this state cannot deadlock on
  // `lock_`.
  emit_all(warnings);
  return std::move(*result);
}

std::expected<void, LocalizeError> State::set_locale(std::string_view locale) {
  std::vector<LogEvent> warnings;
  std::expected<void, LocalizeError> out;
  {
    std::unique_lock lock(lock_);
    std::string l(locale);
    // On failure `current_` stays as it was and the error is returned.
    out = ensure_bundle(l, warnings);
    if (out) current_ = std::move(l);
  }
  emit_all(warnings);
  return out;
}

std::string State::current_locale() const {
  std::shared_lock lock(lock_);
  return current_;
}

std::vector<std::string> State::available_locales() const {
  std::shared_lock lock(lock_);
  return known_locales();
}

std::expected<void, LocalizeError> State::register_override(std::string_view locale, std::string text) {
  // The identifier is checked before the lock is taken; the stored key may differ from `locale`,
  // as `override_key` chooses.
  auto lid = parse_language_identifier(locale);
  if (!lid) return std::unexpected(LocalizeError::invalid_identifier(std::string(locale), lid.error()));
  std::string key = override_key(locale);
  std::unique_lock lock(lock_);
  overrides_[key].push_back(std::move(text));
  // Every cached bundle is dropped, not just the key's; `resolve` rebuilds the current locale's on
  // next use.
  bundles_.clear();
  return {};
}

std::size_t State::load_overrides_from_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  // A missing or unreadable folder yields 0 with no warning.
  if (ec) return 0;
  std::size_t count = 0;
  // The non-throwing `increment` is used; an error ends the scan and keeps the count reached so
  // far.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::filesystem::path& path = it->path();
    const std::string ext = path.extension().native();
    const std::string stem = path.stem().native();
    // Only `.ftl` files are read, and the stem is the locale name, so "fr_CA.ftl" registers under
    // "fr_CA".
    if (ext != ".ftl" || !base::is_valid_utf8(stem)) continue;

    std::string text;
    std::string failure = read_text(path, text);
    if (!failure.empty()) {
      emit_warning(warning(fmt::format("no se pudo leer override '{}'", path.string()), "e", {failure}));
      continue;
    }
    auto r = register_override(stem, std::move(text));
    if (r) {
      // Counts registered files only; files that could not be read or registered are logged and
      // skipped.
      ++count;
    } else {
      emit_warning(warning(fmt::format("override '{}' inválido", path.string()), "e", {r.error().display()}));
    }
  }
  return count;
}

// Function-local static, so the state is created on first use, and C++ makes that creation
// thread-safe.
State& StateCell::operator*() const {
  static State state;
  return state;
}

// ------------------------------------------------------------------ free operations

std::string t(std::string_view id) { return STATE->resolve(id, nullptr); }

std::string t_args(std::string_view id, const std::vector<std::pair<std::string, std::string>>& args) {
  FluentArgs fa;
  // Every argument is passed to Fluent as a string value.
  for (const auto& [name, value] : args) fa.set(name, FluentValue::string(value));
  return STATE->resolve(id, &fa);
}

std::string resolve(std::string_view id, const FluentArgs* args) { return STATE->resolve(id, args); }

std::expected<void, LocalizeError> set_locale(std::string_view locale) { return STATE->set_locale(locale); }

std::string current_locale() { return STATE->current_locale(); }

std::vector<std::string> available_locales() { return STATE->available_locales(); }

std::optional<std::filesystem::path> user_locales_dir() {
  auto dir = vuxo_config::config_dir();
  if (!dir) return std::nullopt;
  // Overrides live in the "locales" folder under the configuration folder.
  return *dir / "locales";
}

std::expected<void, LocalizeError> register_override(std::string_view locale, std::string text) {
  return STATE->register_override(locale, std::move(text));
}

std::size_t load_overrides_from_dir(const std::filesystem::path& dir) { return STATE->load_overrides_from_dir(dir); }

std::size_t load_system_overrides() {
  auto dir = user_locales_dir();
  return dir ? load_overrides_from_dir(*dir) : 0;
}

// Overrides are loaded first so that `available_locales` includes override-only locales.
// `choose_locale` gives a known locale or "es-PE", and a failure of `set_locale` is ignored.
void init() {
  load_system_overrides();
  std::string system = detail::system_locale().value_or("es-PE");
  (void)set_locale(detail::choose_locale(available_locales(), system));
}

namespace detail {

std::optional<std::string> system_locale() {
  // Checked in POSIX precedence, LC_ALL before LC_MESSAGES before LANG; unset or empty variables
  // are skipped.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string s(v);
    // Drops the codeset and modifier, so "pt_BR.UTF-8@euro" becomes "pt_BR", then "pt-BR" below.
    s = s.substr(0, s.find_first_of(".@"));
    // "C" or "POSIX" ends the search with nullopt, without looking at later variables.
    if (s.empty() || s == "C" || s == "POSIX") return std::nullopt;
    for (char& c : s)
      if (c == '_') c = '-';
    return s;
  }
  return std::nullopt;
}

std::string choose_locale(const std::vector<std::string>& known, std::string_view system) {
  // An exact match wins first.
  for (const auto& k : known)
    if (k == system) return k;
  // Then the first known locale with the same language, for example "pt-PT" for a system "pt-BR";
  // failing both, "es-PE".
  std::string_view lang = language_part(system);
  for (const auto& k : known)
    if (std::string_view(k).substr(0, k.find('-')) == lang) return k;
  return "es-PE";
}

}  // namespace detail

}  // namespace vocet_localize
