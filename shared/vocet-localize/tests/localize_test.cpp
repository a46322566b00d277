// The localisation state: lookups, locale choice, override catalogues and their files, start-up,
// and the process-wide operations.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base_testing/temp_dir.hpp"
#include "vocet_localize/localize.hpp"

namespace vl = vocet_localize;
namespace fs = std::filesystem;

namespace {

// Collects the warnings reported while it lives.
class WarningLog {
 public:
  // The receiver captures this, and the lock guards events_ so that take() can run while a report
  // is being appended; the receiver it replaces is kept for the destructor.
  WarningLog() {
    previous_ = vl::set_log_receiver([this](const vl::LogEvent& e) {
      std::lock_guard g(lock_);
      events_.push_back(e);
    });
  }
  // Puts the earlier receiver back so no warning reaches this object once it is gone, since the
  // installed lambda holds a pointer to it.
  ~WarningLog() { vl::set_log_receiver(previous_); }
  std::vector<vl::LogEvent> take() {
    std::lock_guard g(lock_);
    // Hands over everything collected so far and leaves the log empty, so each later take() sees
    // only newer events.
    return std::exchange(events_, {});
  }

 private:
  std::mutex lock_;
  std::vector<vl::LogEvent> events_;
  vl::LogReceiver previous_;
};

using base_testing::TempDir;

// Sets environment variables for one scope and restores them.
class EnvScope {
 public:
  // Only the first set of a name in this scope saves its old value, so setting the same variable
  // twice still restores what it held before the scope; a null value unsets it.
  void set(const char* name, const char* value) {
    if (!saved_.contains(name)) {
      const char* old = ::getenv(name);
      // nullopt records that the variable was unset, as distinct from set to an empty string, so
      // the destructor unsets it instead of writing "".
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A lookup without arguments: resolve receives a null argument set.
std::string t(vl::State& s, std::string_view id) { return s.resolve(id, nullptr); }

std::string t_args(vl::State& s, std::string_view id, std::vector<std::pair<std::string, std::string>> kv) {
  vl::FluentArgs a;
  // Every value goes in as a string, and set is called in list order.
  for (auto& [k, v] : kv) a.set(k, vl::FluentValue::string(v));
  return s.resolve(id, &a);
}

// The names of a folder's entries, in the order the folder lists them.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  // The order is whatever directory_iterator yields, which the filesystem leaves unspecified;
  // tests use it to learn which file was applied last.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// The built-in locales in the order available_locales reports them, with es-PE first and chosen by
// default.
const std::vector<std::string> kBuiltin = {"es-PE", "qu-PE", "en-US"};

}  // namespace

// A fresh State starts in es-PE, and an unknown id comes back as the id itself without raising a
// warning.
TEST(Localize, FirstLookupUsesSpanish) {
  WarningLog log;
  vl::State s;
  EXPECT_EQ(s.current_locale(), "es-PE");
  EXPECT_EQ(t(s, "quorin-about"), "Acerca de quorin");
  EXPECT_EQ(t(s, "no-such-id"), "no-such-id");
  EXPECT_EQ(s.available_locales(), kBuiltin);
  EXPECT_TRUE(log.take().empty());
}

// With no arguments, each variable is written as {$name}, and a single event carries all three
// errors in the order the variables appear in the message.
TEST(Localize, MissingArgumentsWriteTheirNamesAndWarn) {
  WarningLog log;
  vl::State s;
  EXPECT_EQ(t(s, "quorin-header"), "quorin · {$title} · Asc {$asc}° · MC {$mc}°");
  auto events = log.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "vocet-localize");
  EXPECT_EQ(events[0].message, "errores formateando 'quorin-header' en locale 'es-PE'");
  EXPECT_EQ(events[0].field, "errors");
  EXPECT_EQ(events[0].values,
            (std::vector<std::string>{"Unknown variable: $title", "Unknown variable: $asc", "Unknown variable: $mc"}));
}

TEST(Localize, CorpusHeaderWithoutIsolationMarks) {
  vl::State s;
  const std::vector<std::pair<std::string, std::string>> args = {{"pasajes", "12"}, {"huecos", "3"}, {"total", "40"}};
  EXPECT_EQ(t_args(s, "quorin-corpus-header", args), "12 pasajes · 3 huecos · 40 combinaciones");
  ASSERT_TRUE(s.set_locale("en-US"));
  EXPECT_EQ(t_args(s, "quorin-corpus-header", args), "12 passages · 3 gaps · 40 combos");
  ASSERT_TRUE(s.set_locale("qu-PE"));
  EXPECT_EQ(t_args(s, "quorin-corpus-header", args), "12 pasaje · 3 t'uqu · 40 combinación");
  // A later pair with the same name replaces the earlier one.
  EXPECT_EQ(t_args(s, "quorin-status-error", {{"err", "a"}, {"err", "b"}}), "pantay: b");
}

// Matching is exact: no language-only match ("es"), no case folding ("es-pe"), no empty name; each
// failure leaves the current locale unchanged.
TEST(Localize, SetLocaleTakesTheTextAsGiven) {
  vl::State s;
  for (const char* name : {"es", "en-GB", "es-pe", "", "zz-ZZ"}) {
    auto r = s.set_locale(name);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().kind(), vl::LocalizeError::Kind::NotCatalogued);
    EXPECT_EQ(s.current_locale(), "es-PE");
  }
  EXPECT_EQ(s.set_locale("es").error().display(), "locale 'es' no está catalogado");
  for (const char* name : {"qu-PE", "en-US", "es-PE"}) {
    ASSERT_TRUE(s.set_locale(name)) << name;
    EXPECT_EQ(s.current_locale(), name);
  }
  ASSERT_TRUE(s.set_locale("en-US"));
  EXPECT_EQ(t(s, "quorin-about"), "About quorin");
  ASSERT_TRUE(s.set_locale("qu-PE"));
  EXPECT_EQ(t(s, "quorin-about"), "quorinmanta");
}

// An override under "es" lands in es-PE, and after switching to en-US the id comes back as itself
// instead of falling back to the Spanish text.
TEST(Localize, NoFallbackToAnotherLocale) {
  vl::State s;
  ASSERT_TRUE(s.register_override("es", "solo-es = Solo en castellano"));
  EXPECT_EQ(t(s, "solo-es"), "Solo en castellano");
  ASSERT_TRUE(s.set_locale("en-US"));
  EXPECT_EQ(t(s, "solo-es"), "solo-es");
}

// A name whose language is built in maps to that locale whatever its region or separator, while
// any other valid name becomes a locale of its own, written as given ("fr", "ES").
TEST(Localize, OverrideKeys) {
  struct Case {
    const char* name;
    const char* locale;  // where the override shows
  } cases[] = {
      {"es", "es-PE"}, {"es_AR", "es-PE"}, {"es-MX", "es-PE"}, {"es-PE", "es-PE"}, {"en-GB", "en-US"},
      {"en", "en-US"}, {"qu", "qu-PE"},    {"qu_BO", "qu-PE"}, {"fr", "fr"},       {"ES", "ES"},
  };
  for (const auto& c : cases) {
    vl::State s;
    ASSERT_TRUE(s.register_override(c.name, "probe = from " + std::string(c.name))) << c.name;
    ASSERT_TRUE(s.set_locale(c.locale)) << c.name;
    EXPECT_EQ(t(s, "probe"), "from " + std::string(c.name)) << c.name;
  }
  vl::State s;
  auto r = s.register_override("not a locale", "x = y");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "identificador de locale inválido 'not a locale': The given language subtag is invalid");
  // A rejected name adds no locale.
  EXPECT_EQ(s.available_locales(), kBuiltin);
}

// Registering drops the built bundles; the chosen locale stays and its bundle is rebuilt.
TEST(Localize, RegisteringKeepsTheChosenLocale) {
  vl::State s;
  ASSERT_TRUE(s.set_locale("en-US"));
  EXPECT_EQ(t(s, "quorin-about"), "About quorin");
  // Registering drops the built bundles, so the next lookup rebuilds en-US and picks up the en-GB
  // text without the locale changing.
  ASSERT_TRUE(s.register_override("en-GB", "quorin-about = About quorin (GB)"));
  EXPECT_EQ(s.current_locale(), "en-US");
  EXPECT_EQ(t(s, "quorin-about"), "About quorin (GB)");
  EXPECT_EQ(s.current_locale(), "en-US");

  ASSERT_TRUE(s.register_override("fr", "bonjour = Bonjour"));
  ASSERT_TRUE(s.set_locale("fr"));
  // A second override for the same locale adds to the first rather than replacing it: both salut
  // and bonjour resolve.
  ASSERT_TRUE(s.register_override("fr", "salut = Salut"));
  EXPECT_EQ(t(s, "salut"), "Salut");
  EXPECT_EQ(t(s, "bonjour"), "Bonjour");
  EXPECT_EQ(s.current_locale(), "fr");
}

TEST(Localize, OverrideFilesForSpanish) {
  WarningLog log;
  TempDir dir;
  dir.write("es_AR.ftl", "quorin-about = Acerca de quorin (AR)\nquorin-angles = Ángulos (AR)");
  dir.write("es-MX.ftl", "quorin-about = Acerca de quorin (MX)");
  dir.write("es-PE.FTL", "quorin-about = ignored: upper-case extension");
  dir.write("es.txt", "quorin-about = ignored: not ftl");
  vl::State s;
  // Only files ending in lowercase .ftl count, and the return value is the number of files
  // registered; both es_AR and es-MX feed es-PE.
  EXPECT_EQ(s.load_overrides_from_dir(dir.path()), 2u);

  // Files apply in listing order: the later of the two wins where both define an id.
  std::string later;
  // Finds which of the two files the folder lists last, since that one's quorin-about is the one
  // that shows.
  for (const auto& name : listing(dir.path()))
    if (name == "es_AR.ftl" || name == "es-MX.ftl") later = name;
  EXPECT_EQ(t(s, "quorin-about"), later == "es_AR.ftl" ? "Acerca de quorin (AR)" : "Acerca de quorin (MX)");
  EXPECT_EQ(t(s, "quorin-angles"), "Ángulos (AR)");
  EXPECT_EQ(t(s, "quorin-analysis"), "Análisis");  // built-in text where no override speaks
  EXPECT_EQ(s.available_locales(), kBuiltin);
  EXPECT_TRUE(log.take().empty());
}

// A file that fails to parse loses all its messages, even the good first line, while a sibling
// file for the same locale still applies; only one warning is raised.
TEST(Localize, OverrideWithASyntaxErrorContributesNothing) {
  WarningLog log;
  TempDir dir;
  dir.write("es.ftl", "quorin-about = Roto\nquorin-angles = { $x");
  dir.write("es_AR.ftl", "quorin-analysis = Análisis (AR)");
  vl::State s;
  EXPECT_EQ(s.load_overrides_from_dir(dir.path()), 2u);  // registered; parsed when the bundle is built
  EXPECT_EQ(t(s, "quorin-about"), "Acerca de quorin");
  EXPECT_EQ(t(s, "quorin-angles"), "Ángulos");
  EXPECT_EQ(t(s, "quorin-analysis"), "Análisis (AR)");
  auto events = log.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "override de 'es-PE' no parsea — se omite");
  EXPECT_EQ(events[0].field, "errs");
  ASSERT_EQ(events[0].values.size(), 1u);
  EXPECT_EQ(events[0].values[0], "line 2: Expected token: \"}\"");
}

TEST(Localize, OverrideFileForANewLocale) {
  TempDir dir;
  dir.write("fr.ftl", "quorin-about = À propos de quorin");
  vl::State s;
  EXPECT_EQ(s.load_overrides_from_dir(dir.path()), 1u);
  // A new locale is appended after the built-in ones.
  EXPECT_EQ(s.available_locales(), (std::vector<std::string>{"es-PE", "qu-PE", "en-US", "fr"}));
  ASSERT_TRUE(s.set_locale("fr"));
  EXPECT_EQ(t(s, "quorin-about"), "À propos de quorin");
  EXPECT_EQ(t(s, "quorin-angles"), "quorin-angles");  // only that file's messages
}

// Invalid bytes, a directory named like a file, and an invalid locale name each raise one warning,
// while a missing folder returns 0 without any, giving three events in all.
TEST(Localize, UnusableOverrideFilesAreSkippedWithAWarning) {
  WarningLog log;
  TempDir dir;
  fs::path bad_utf8 = dir.write("es.ftl", "quorin-about = \xff\xfe");
  fs::path bad_name = dir.write("not a locale.ftl", "quorin-about = x");
  fs::create_directory(dir.path() / "en.ftl");  // listed, but cannot be read as a file
  vl::State s;
  EXPECT_EQ(s.load_overrides_from_dir(dir.path()), 0u);
  EXPECT_EQ(s.load_overrides_from_dir(dir.path() / "missing"), 0u);
  EXPECT_EQ(t(s, "quorin-about"), "Acerca de quorin");
  std::map<std::string, vl::LogEvent> by_message;
  for (auto& e : log.take()) by_message[e.message] = e;
  ASSERT_EQ(by_message.size(), 3u);
  ASSERT_TRUE(by_message.contains("no se pudo leer override '" + bad_utf8.string() + "'"));
  EXPECT_EQ(by_message["no se pudo leer override '" + bad_utf8.string() + "'"].field, "e");
  EXPECT_TRUE(by_message.contains("no se pudo leer override '" + (dir.path() / "en.ftl").string() + "'"));
  auto& invalid = by_message["override '" + bad_name.string() + "' inválido"];
  EXPECT_EQ(invalid.field, "e");
  EXPECT_EQ(invalid.values,
            std::vector<std::string>{
                "identificador de locale inválido 'not a locale': The given language subtag is invalid"});
}

// Each malformed file is rejected whole: its one good message does not show either.
TEST(Localize, MalformedOverrideFilesAreRejectedWhole) {
  // The bodies cover unclosed or stray braces, bad indentation, a comment without a space, an
  // embedded NUL, and encoding faults, each named by its label.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"unterminated placeable", "quorin-analysis = Hola { $name"},
      {"unterminated placeable at end", "quorin-analysis = Hola {"},
      {"unterminated select", "quorin-analysis = { $n ->\n  *[other] x\n"},
      {"unterminated string", "quorin-analysis = { \"abc"},
      {"value not indented", "quorin-analysis =\nHola"},
      {"entry indented", "  quorin-analysis = Hola"},
      {"variant key unclosed", "quorin-analysis = { $n ->\n *[other x\n}"},
      {"stray closing brace", "quorin-analysis = a } b"},
      {"stray closing brace line", "quorin-analysis = a\n}"},
      {"stray opening brace", "quorin-analysis = {"},
      {"empty placeable", "quorin-analysis = {}"},
      {"deep nesting", "quorin-analysis = " + std::string(100000, '{')},
      {"comment without space", "#comment\nquorin-analysis = Hola"},
      {"NUL in identifier", std::string("quorin-analysis\0 = Hola", 23)},
      {"BOM", "\xEF\xBB\xBFquorin-analysis = Hola"},
      {"invalid UTF-8", "quorin-analysis = \xc0\xaf"},
      {"surrogate", "quorin-analysis = \xed\xa0\x80"},
      {"truncated sequence", "quorin-analysis = Hola \xe2\x82"},
  };
  for (const auto& [name, body] : files) {
    WarningLog log;
    TempDir dir;
    // A valid quorin-about follows every broken body, so the test sees whether anything of the
    // file survives.
    dir.write("es_AR.ftl", body + "\nquorin-about = Acerca (AR)\n");
    vl::State s;
    s.load_overrides_from_dir(dir.path());
    EXPECT_EQ(t(s, "quorin-about"), "Acerca de quorin") << name;
    EXPECT_EQ(t(s, "quorin-analysis"), "Análisis") << name;
    // Exactly one warning per rejected file.
    EXPECT_EQ(log.take().size(), 1u) << name;
  }
}

// Four reader threads resolve text and list locales while the main thread switches locale and
// registers overrides 50 times, alternating between es and de; each read must still return text.
TEST(Localize, ConcurrentLookupsAndChanges) {
  vl::State s;
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        std::string text = t_args(s, "quorin-corpus-header", {{"pasajes", "1"}, {"huecos", "2"}, {"total", "3"}});
        EXPECT_FALSE(text.empty());
        (void)s.available_locales();
      }
    });
  }
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(s.set_locale(i % 2 ? "en-US" : "qu-PE"));
    ASSERT_TRUE(s.register_override(i % 3 ? "es" : "de", "probe = " + std::to_string(i)));
  }
  // The readers capture s and stop by reference, so they are stopped and joined before those
  // objects go out of scope.
  stop = true;
  for (auto& r : readers) r.join();
}

// choose_locale picks an exact match first, then a known locale of the same language, and
// otherwise es-PE, as de-DE shows.
TEST(Localize, ChoosingTheLocaleAtStartUp) {
  const std::vector<std::string> known = {"es-PE", "qu-PE", "en-US", "fr"};
  struct Case {
    const char* system;
    const char* chosen;
  } cases[] = {
      {"es-PE", "es-PE"}, {"qu-PE", "qu-PE"}, {"en-US", "en-US"}, {"en-GB", "en-US"}, {"en", "en-US"},
      {"es-AR", "es-PE"}, {"qu-BO", "qu-PE"}, {"fr-CA", "fr"},    {"fr", "fr"},       {"de-DE", "es-PE"},
  };
  for (const auto& c : cases) EXPECT_EQ(vl::detail::choose_locale(known, c.system), c.chosen) << c.system;

  struct Env {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::optional<std::string> locale;
  } envs[] = {
      {nullptr, nullptr, "es_PE.UTF-8", "es-PE"}, {"", "qu_PE", "es_PE.UTF-8", "qu-PE"},
      {"en_US.UTF-8", "qu_PE", "es_PE", "en-US"}, {nullptr, nullptr, "sr_RS.UTF-8@latin", "sr-RS"},
      {"C", nullptr, "es_PE", std::nullopt},      {nullptr, "POSIX", nullptr, std::nullopt},
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  // system_locale reads LC_ALL, then LC_MESSAGES, then LANG, skipping unset or empty ones; the
  // first found wins even when it is C or POSIX, which give nullopt, and the encoding and
  // @modifier are dropped with _ turned into -.
  for (const auto& e : envs) {
    EnvScope env;
    env.set("LC_ALL", e.lc_all);
    env.set("LC_MESSAGES", e.lc_messages);
    env.set("LANG", e.lang);
    EXPECT_EQ(vl::detail::system_locale(), e.locale) << (e.lang ? e.lang : "-");
  }
}

// The path comes from XDG_CONFIG_HOME alone; XDG_DATA_HOME, set to another folder, does not appear
// in it.
TEST(Localize, UserLocalesFolder) {
  EnvScope env;
  env.set("XDG_CONFIG_HOME", "/tmp/vocet-cfg");
  env.set("XDG_DATA_HOME", "/tmp/vocet-data");
  EXPECT_EQ(vl::user_locales_dir(), fs::path("/tmp/vocet-cfg/vuxo/config/locales"));
}

// The only test that touches the process-wide state, so it sees it as the program does.
TEST(Localize, ProcessWideState) {
  // Before init, the process-wide state behaves like a fresh State in es-PE.
  EXPECT_EQ(vl::current_locale(), "es-PE");
  EXPECT_EQ(vl::t("quorin-about"), "Acerca de quorin");
  EXPECT_EQ(vl::t_args("welcome-user", {{"name", "Ana"}}), "Bienvenido, Ana.");

  TempDir cfg;
  fs::create_directories(cfg.path() / "vuxo" / "config" / "locales");
  cfg.write("vuxo/config/locales/en_GB.ftl", "quorin-about = About quorin (GB)");
  cfg.write("vuxo/config/locales/fr.ftl", "quorin-about = À propos");
  EnvScope env;
  env.set("XDG_CONFIG_HOME", cfg.path().c_str());
  env.set("XDG_DATA_HOME", cfg.path().c_str());
  env.set("LC_ALL", nullptr);
  env.set("LC_MESSAGES", nullptr);
  env.set("LANG", "en_AU.UTF-8");
  // LANG en_AU has no exact match, so init picks en-US by language, and it loads en_GB.ftl and
  // fr.ftl from the user folder under XDG_CONFIG_HOME.
  vl::init();
  EXPECT_EQ(vl::current_locale(), "en-US");
  EXPECT_EQ(vl::t("quorin-about"), "About quorin (GB)");
  EXPECT_EQ(vl::available_locales(), (std::vector<std::string>{"es-PE", "qu-PE", "en-US", "fr"}));
  EXPECT_EQ(vl::t_args("quorin-corpus-header", {{"pasajes", "12"}, {"huecos", "3"}, {"total", "40"}}),
            "12 passages · 3 gaps · 40 combos");
  EXPECT_FALSE(vl::set_locale("es"));
  EXPECT_EQ(vl::current_locale(), "en-US");
  EXPECT_TRUE(vl::set_locale("fr"));
  EXPECT_EQ(vl::t("quorin-about"), "À propos");
  EXPECT_TRUE(vl::set_locale("es-PE"));
  // Reloading reads the same two files from the user folder again and counts both.
  EXPECT_EQ(vl::load_system_overrides(), 2u);
}
