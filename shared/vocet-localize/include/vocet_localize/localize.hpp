#pragma once
// Interface texts by message id, in the current locale.
//
// One process-wide state holds the current locale, one message bundle per locale that has
// been used, and the override catalogues registered per locale. Lookups never fail: a text
// that cannot be found comes back as its id, and no other locale is consulted.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vocet_localize/fluent.hpp"
#include "vocet_localize/log.hpp"

namespace vocet_localize {

// The built-in locales, in order; the first is the default.
inline constexpr std::array<std::string_view, 3> BUILTIN_LOCALES = {"es-PE", "qu-PE", "en-US"};

class LocalizeError {
 public:
  enum class Kind : std::uint8_t { NotCatalogued, CatalogueParse, InvalidIdentifier };

  static LocalizeError not_catalogued(std::string locale);
  // `errors`: the display texts of the syntax errors, joined with "; ".
  static LocalizeError catalogue_parse(std::string locale, std::string errors);
  // `reason`: the language-identifier parser's reason text.
  static LocalizeError invalid_identifier(std::string locale, std::string reason);

  Kind kind() const { return kind_; }
  const std::string& locale() const { return locale_; }
  const std::string& detail() const { return detail_; }
  std::string display() const;

 private:
  LocalizeError(Kind kind, std::string locale, std::string detail)
      : kind_(kind), locale_(std::move(locale)), detail_(std::move(detail)) {}
  Kind kind_;
  std::string locale_;
  std::string detail_;
};

// The localisation state. Every public member takes the state's reader-writer lock itself,
// except `known_locales` and `ensure_bundle`, which expect the caller to hold it.
class State {
 public:
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::string resolve(std::string_view id, const FluentArgs* args);
  std::expected<void, LocalizeError> set_locale(std::string_view locale);
  std::string current_locale() const;
  std::vector<std::string> available_locales() const;
  std::expected<void, LocalizeError> register_override(std::string_view locale, std::string text);
  std::size_t load_overrides_from_dir(const std::filesystem::path& dir);

  // "es-PE", "qu-PE", "en-US", then the other locales that have overrides. Lock held.
  std::vector<std::string> known_locales() const;
  // Builds and stores the locale's bundle if it is missing; warnings are appended to
  // `warnings` so that they can be reported once the lock is released. Exclusive lock held.
  std::expected<void, LocalizeError> ensure_bundle(const std::string& locale, std::vector<LogEvent>& warnings);

 private:
  mutable std::shared_mutex lock_;
  std::string current_ = "es-PE";
  std::map<std::string, std::unique_ptr<FluentBundle>, std::less<>> bundles_;
  std::map<std::string, std::vector<std::string>, std::less<>> overrides_;
};

// The process-wide state, created on first use.
struct StateCell {
  State& operator*() const;
  State* operator->() const { return &**this; }
};
inline constexpr StateCell STATE{};

// ------------------------------------------------------------------ operations on STATE

// The text of a message without arguments.
std::string t(std::string_view id);
// The text of a message with named text arguments; a later pair with the same name wins.
std::string t_args(std::string_view id, const std::vector<std::pair<std::string, std::string>>& args);
std::string resolve(std::string_view id, const FluentArgs* args);

// Makes `locale` current once its bundle exists. The text is taken as given: "es" or "en-GB"
// are not catalogued unless an override was registered under exactly that name.
std::expected<void, LocalizeError> set_locale(std::string_view locale);
std::string current_locale();
std::vector<std::string> available_locales();

// The user's override folder: the suite's configuration folder joined with "locales".
std::optional<std::filesystem::path> user_locales_dir();
// Stores an override catalogue for a locale ("es", "es_AR" and "es-MX" all go to "es-PE",
// "en-GB" to "en-US", any other language is a locale of its own). Built bundles are dropped
// and rebuilt on next use; the text is parsed then.
std::expected<void, LocalizeError> register_override(std::string_view locale, std::string text);
// Registers every "<locale>.ftl" file of a folder, in listing order; returns how many.
std::size_t load_overrides_from_dir(const std::filesystem::path& dir);
std::size_t load_system_overrides();
// Loads the user's overrides and chooses the locale from the system's locale.
void init();

namespace detail {
// The system's locale in BCP 47 form ("es_PE.UTF-8" gives "es-PE"), from LC_ALL, LC_MESSAGES
// or LANG; none for "C", "POSIX" or nothing set.
std::optional<std::string> system_locale();
// The known locale equal to `system`, else the first whose language part equals the
// system's, else "es-PE".
std::string choose_locale(const std::vector<std::string>& known, std::string_view system);
}  // namespace detail

}  // namespace vocet_localize
