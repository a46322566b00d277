/*
 * Tests for layered configuration files. They cover the JSON document helpers (deep merge, sparse
 * difference, secret extraction) and how the config folder is found from environment variables.
 * They also cover loading config.json, credenciales.json and context.json in that order, each over
 * the one before, and saving a record as its difference from what lies below the target layer.
 * ConfigFolderTest fixtures supply dir_, the write, read and file helpers, and a captured event
 * log that tests drain with events_.take(), so each assertion sees only the events of its own
 * step.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>
#include <chrono>

#include "test_support.hpp"
#include "vuxo_config/layers.hpp"

namespace vc = vuxo_config;
namespace json = base::json;
using vuxo_test::ConfigFolderTest;
using vuxo_test::EnvVar;

namespace {

// A text that fails to parse records a test failure but returns a null Value, so the test keeps
// running. Every document is canonicalized before the helpers see it.
json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  json::Value out = v ? *v : json::Value();
  vc::canonicalize(out);
  return out;
}

std::string compact(const json::Value& v) { return json::to_string(v); }

// ---------------------------------------------------------------------------------------------
// Document operations

TEST(Document, MergeIsDeepForObjectsOnly) {
  json::Value base = parse(R"({"a": {"x": 1, "y": [1, 2]}, "b": 1, "c": {"k": 1}, "d": 5})");
  // Objects are merged key by key, while arrays, scalars and null replace whatever they land on.
  // In this example, a.x survives, a.y becomes [3], and z is stored as null rather than deleted.
  vc::merge_json(base, parse(R"({"a": {"y": [3], "z": null}, "b": {"n": 1}, "c": 2, "e": "new"})"));
  EXPECT_EQ(compact(base), R"({"a":{"x":1,"y":[3],"z":null},"b":{"n":1},"c":2,"d":5,"e":"new"})");

  json::Value whole = parse(R"({"a": 1})");
  // A non-object overlay replaces the whole document.
  vc::merge_json(whole, json::Value(7));
  EXPECT_EQ(compact(whole), "7");

  // Keys out of order and repeated keys behave as in a map: sorted, last one wins.
  auto raw = json::parse(R"({"b": 1, "a": 2, "b": 3})");
  json::Value into = parse("{}");
  vc::merge_json(into, *raw);
  EXPECT_EQ(compact(into), R"({"a":2,"b":3})");
}

// Layers with many keys interleaved between them, at the top and one level down: merged in one
// pass per level. The bound is far above the linear time and far below the quadratic one.
TEST(Document, MergeOfLargeInterleavedLayersTakesLinearTime) {
  // One layer holds the even keys and the other the odd keys, 40,000 each, so the merged result
  // has 80,000 keys plus "n".
  constexpr int kKeys = 80'000;
  const auto layer = [&](int parity) {
    json::Object top, inner;
    for (int i = parity; i < kKeys; i += 2) {
      // Zero padding makes string order match numeric order; for example, k000009 sorts before
      // k000010, so index i of the result holds key i.
      const std::string key = fmt::format("k{:06}", i);
      top.push_back(json::Member{key, json::Value(static_cast<double>(i)), {}});
      inner.push_back(json::Member{key, json::Value(static_cast<double>(-i)), {}});
    }
    top.push_back(json::Member{"n", json::Value(std::move(inner)), {}});
    json::Value v(std::move(top));
    vc::canonicalize(v);
    return v;
  };
  json::Value base = layer(0);
  json::Value overlay = layer(1);
  const auto start = std::chrono::steady_clock::now();
  vc::merge_json(base, std::move(overlay));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);

  const json::Object& top = base.as_object();
  ASSERT_EQ(top.size(), static_cast<std::size_t>(kKeys) + 1);
  ASSERT_EQ(top.back().key, "n");
  const json::Object& inner = top.back().value.as_object();
  ASSERT_EQ(inner.size(), static_cast<std::size_t>(kKeys));
  // Every 997th key is sampled to check position, value and the nested copy.
  for (int i = 0; i < kKeys; i += 997) {
    EXPECT_EQ(top[static_cast<std::size_t>(i)].key, fmt::format("k{:06}", i));
    EXPECT_EQ(top[static_cast<std::size_t>(i)].value.as_number().as_f64(), i);
    EXPECT_EQ(inner[static_cast<std::size_t>(i)].value.as_number().as_f64(), -i);
  }
}

// diff_sparse keeps only the values in current that differ from base, recursing into objects. Keys
// missing from current are not recorded, and arrays are compared as a whole. A new empty object is
// kept, but an object emptied of its keys is not. Differing scalars at the top give current, while
// equal nulls give {}.
TEST(Document, SparseDifference) {
  struct Case {
    const char* base;
    const char* current;
    const char* diff;
  } cases[] = {
      {R"({"a": 1, "b": {"x": 1, "y": 2}, "gone": 1})", R"({"a": 1, "b": {"x": 1, "y": 3}, "n": {}})",
       R"({"b":{"y":3},"n":{}})"},
      {R"({"a": 1})", R"({"a": 1.0})", R"({"a":1.0})"},  // number kinds differ
      {R"({"a": -1})", R"({"a": -1})", "{}"},
      {R"({"a": [1, {"k": 2}]})", R"({"a": [1, {"k": 2}]})", "{}"},
      {R"({"a": [1, 2]})", R"({"a": [1]})", R"({"a":[1]})"},
      {R"({"a": {"x": 1}})", R"({"a": {}})", "{}"},  // an emptied object cannot be expressed
      {R"({"a": {"x": 1}})", R"({"a": 5})", R"({"a":5})"},
      {"1", "2", "2"},
      {"null", "null", "{}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compact(vc::diff_sparse(parse(c.base), parse(c.current))), c.diff) << c.base << " / " << c.current;
}

// extraer_secretos moves members with secret keys, whatever their value type, into a parallel
// document under the same path. Arrays are not entered. Objects left empty are dropped, even
// "empty", which was empty from the start.
TEST(Document, SecretsAreSplitOffKeepingTheirPath) {
  json::Value v = parse(R"({
    "ai": {"llm": {"api_key": "sk", "model": "m"}, "ias": [{"api_key": "in-list"}]},
    "svc": {"token": 5, "password": {"x": 1}},
    "top": {"passphrase": "p", "secret": null},
    "empty": {},
    "keep": 1})");
  json::Value secrets = vc::extraer_secretos(v);
  EXPECT_EQ(compact(secrets), R"({"ai":{"llm":{"api_key":"sk"}},"svc":{"password":{"x":1},"token":5},)"
                              R"("top":{"passphrase":"p","secret":null}})");
  EXPECT_EQ(compact(v), R"({"ai":{"ias":[{"api_key":"in-list"}],"llm":{"model":"m"}},"keep":1})");

  json::Value scalar(3);
  // A non-object document has nothing to extract and is left unchanged.
  EXPECT_EQ(compact(vc::extraer_secretos(scalar)), "{}");
  EXPECT_EQ(compact(scalar), "3");
}

// ---------------------------------------------------------------------------------------------
// Folder

TEST(Folder, ComesFromTheXdgVariables) {
  // The folder is the absolute XDG_CONFIG_HOME, or HOME/.config, followed by vuxo/config; all
  // three layer files live there.
  EnvVar home("HOME"), config("XDG_CONFIG_HOME"), data("XDG_DATA_HOME");
  home.set("/home/ana");
  config.unset();
  data.unset();
  EXPECT_EQ(vc::config_dir(), std::filesystem::path("/home/ana/.config/vuxo/config"));
  config.set("/tmp/cfg");
  EXPECT_EQ(vc::config_dir(), std::filesystem::path("/tmp/cfg/vuxo/config"));
  EXPECT_EQ(vc::credentials_path(), std::filesystem::path("/tmp/cfg/vuxo/config/credenciales.json"));
  EXPECT_EQ(vc::VuxoConfig::path_for(vc::Capa::Contexto), std::filesystem::path("/tmp/cfg/vuxo/config/context.json"));
  EXPECT_EQ(vc::VuxoConfig::path(), vc::user_config_path());
  // The system layer has no path of its own here.
  EXPECT_EQ(vc::VuxoConfig::path_for(vc::Capa::Sistema), std::nullopt);
  // A relative XDG_CONFIG_HOME falls back to HOME.
  config.set("relative/dir");  // not absolute: ignored
  EXPECT_EQ(vc::config_dir(), std::filesystem::path("/home/ana/.config/vuxo/config"));

  // Both the roaming and the local folder must be known.
  home.unset();
  config.set("/tmp/cfg");
  // Without HOME, a config home alone is not enough; XDG_DATA_HOME must also be known.
  EXPECT_EQ(vc::config_dir(), std::nullopt);
  data.set("/tmp/data");
  EXPECT_NE(vc::config_dir(), std::nullopt);
}

// With no folder at all, every read gives the defaults or nullopt, and saving fails with
// NoConfigFolder.
TEST(Folder, WithoutAFolderEverythingFallsBack) {
  EnvVar home("HOME"), config("XDG_CONFIG_HOME"), data("XDG_DATA_HOME");
  home.unset();
  config.unset();
  data.unset();
  EXPECT_EQ(vc::config_dir(), std::nullopt);
  EXPECT_EQ(vc::user_config_path(), std::nullopt);
  EXPECT_EQ(vc::VuxoConfig::load(), vc::VuxoConfig{});
  EXPECT_EQ(vc::efectiva_hasta(), vc::VuxoConfig{}.to_value());
  EXPECT_EQ(vc::VuxoConfig::load_layer(vc::Capa::Usuario), std::nullopt);
  EXPECT_EQ(vc::load_layer_value(vc::Capa::Usuario), std::nullopt);
  auto saved = vc::VuxoConfig{}.save();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), vc::ConfigError::Kind::NoConfigFolder);
  EXPECT_FALSE(saved.error().display().empty());
}

// ---------------------------------------------------------------------------------------------
// Loading

using Loading = ConfigFolderTest;

TEST_F(Loading, NoFilesGiveTheDefaults) {
  EXPECT_EQ(vc::VuxoConfig::load(), vc::VuxoConfig{});
  EXPECT_EQ(vc::efectiva_hasta(), vc::VuxoConfig{}.to_value());
  EXPECT_TRUE(events_.take().empty());  // a missing file is not reported
}

// credenciales.json lies above config.json, so accent becomes pelvoc, and context.json lies above
// both, which sets lang.
TEST_F(Loading, LayersMergeInOrder) {
  write("config.json", R"({"entrada": {"rueda_touchpad": "natural"}, "accent": "miltor",
                           "modules": {"extra": false}, "agente": {"autoridades": ["a", "b"]}})");
  write("credenciales.json", R"({"ai": {"llm": {"api_key": "sk-1"}}, "accent": "pelvoc"})");
  write("context.json", R"({"agente": {"autoridades": ["c"]}, "lang": "qu-PE"})");
  vc::VuxoConfig c = vc::VuxoConfig::load();
  // A key no file sets keeps its default, here the empty string.
  EXPECT_EQ(c.entrada.rueda_raton, "");
  EXPECT_EQ(c.entrada.rueda_touchpad, "natural");
  EXPECT_EQ(c.accent, "pelvoc");
  EXPECT_EQ(c.lang, "qu-PE");
  EXPECT_EQ(c.ai.llm.api_key, "sk-1");
  EXPECT_EQ(c.agente.autoridades, std::vector<std::string>{"c"});  // lists replace
  EXPECT_EQ(c.modules.size(), 7u);
  EXPECT_FALSE(c.modules.at("extra"));
  EXPECT_TRUE(c.module_enabled("dravo"));

  // Below a layer: the sources under it only.
  EXPECT_EQ(vc::efectiva_hasta(vc::Capa::Usuario), vc::VuxoConfig{}.to_value());
  EXPECT_EQ(vc::efectiva_hasta(vc::Capa::Sistema), vc::VuxoConfig{}.to_value());
  // Below context lie config.json and the credentials: lang keeps its default es-PE, and accent
  // comes from the credentials.
  auto below_context = vc::VuxoConfig::from_value(vc::efectiva_hasta(vc::Capa::Contexto)).value();
  EXPECT_EQ(below_context.lang, "es-PE");
  EXPECT_EQ(below_context.accent, "pelvoc");

  // A single layer, read alone.
  auto ctx = vc::VuxoConfig::load_layer(vc::Capa::Contexto);
  ASSERT_TRUE(ctx);
  EXPECT_EQ(ctx->lang, "qu-PE");
  EXPECT_EQ(ctx->accent, "corvane");
  EXPECT_EQ(vc::VuxoConfig::load_layer(vc::Capa::Sistema), std::nullopt);
  EXPECT_TRUE(events_.take().empty());
}

// A value of the wrong type in any layer makes the whole merged record fall back to the defaults.
TEST_F(Loading, ABadValueAnywhereGivesTheDefaults) {
  write("config.json", R"({"accent": "miltor"})");
  write("context.json", R"({"lang": null})");
  EXPECT_EQ(vc::VuxoConfig::load(), vc::VuxoConfig{});
  write("context.json", "42");  // not an object: replaces the whole document
  EXPECT_EQ(vc::VuxoConfig::load(), vc::VuxoConfig{});
  EXPECT_TRUE(events_.take().empty());  // not reported
}

TEST_F(Loading, UnparsableFilesAreSkippedWithAnEvent) {
  // An empty text, a truncated object, bytes before the brace and trailing data all fail to parse.
  // Only the broken file is skipped; the other layers still apply.
  const char* broken[] = {"", "{", "\xEF\xBB\xBF{\"lang\": \"en-US\"}", "{\"a\": 1} {"};
  for (const char* text : broken) {
    write("config.json", text);
    write("context.json", R"({"accent": "sanvek"})");
    vc::VuxoConfig c = vc::VuxoConfig::load();
    EXPECT_EQ(c.accent, "sanvek") << text;
    EXPECT_EQ(c.lang, "es-PE") << text;
    auto ev = events_.take();
    ASSERT_EQ(ev.size(), 1u) << text;
    EXPECT_EQ(ev[0].message, "vuxo-config: parse failed");
    EXPECT_EQ(ev[0].path, "\"" + file("config.json").string() + "\"");
    EXPECT_FALSE(ev[0].error.empty());
    EXPECT_EQ(vc::load_layer_value(vc::Capa::Usuario), std::nullopt);
    // Discards any event raised by load_layer_value, so the next round starts from an empty log.
    events_.take();
  }
}

TEST_F(Loading, UnreadableFilesAreSkippedWithAnEvent) {
  std::filesystem::create_directories(file("config.json"));  // a folder cannot be read as a file
  write("context.json", R"({"accent": "sanvek"})");
  EXPECT_EQ(vc::VuxoConfig::load().accent, "sanvek");
  auto ev = events_.take();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].message, "vuxo-config: read failed");
  // The read error carries the system's message.
  EXPECT_NE(ev[0].error.find("os error"), std::string::npos);
}

// A single layer is parsed strictly, so repeated keys are an error there.
TEST_F(Loading, SingleLayerIsReadStrictly) {
  write("config.json", R"({"accent": "a", "accent": "b"})");
  EXPECT_EQ(vc::VuxoConfig::load_layer(vc::Capa::Usuario), std::nullopt);
  auto ev = events_.take();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].message, "vuxo-config: parse failed");
  EXPECT_EQ(ev[0].error, "duplicate field `accent` at line 1 column 24");
  // The merged document keeps the last value, as a map does.
  EXPECT_EQ(vc::VuxoConfig::load().accent, "b");
}

// The secret value has the wrong type, yet neither the logged events nor the save error may
// contain it.
TEST_F(Loading, ParseErrorsOfTheCredentialsNeverQuoteASecret) {
  write("credenciales.json", R"({"ai": {"llm": {"api_key": 5550123}}})");
  write("config.json", R"({"ai": {"llm": {"api_key": 5550123}}})");
  EXPECT_EQ(vc::VuxoConfig::load(), vc::VuxoConfig{});
  EXPECT_EQ(vc::VuxoConfig::load_layer(vc::Capa::Usuario), std::nullopt);
  for (const auto& e : events_.take()) EXPECT_EQ(e.error.find("5550123"), std::string::npos) << e.error;
  auto refused = vc::VuxoConfig{}.save();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display().find("5550123"), std::string::npos) << refused.error().display();
}

// ---------------------------------------------------------------------------------------------
// Saving

using Saving = ConfigFolderTest;

// A record equal to the defaults writes {}. Having no secrets removes the credentials file, and no
// temporary file is left behind.
TEST_F(Saving, DefaultRecordWritesAnEmptyObjectAndDropsCredentials) {
  write("credenciales.json", R"({"ai": {"llm": {"api_key": "old"}}})");
  auto path = vc::VuxoConfig{}.save();
  ASSERT_TRUE(path) << path.error().display();
  EXPECT_EQ(*path, file("config.json"));
  EXPECT_EQ(read("config.json"), "{}");
  EXPECT_FALSE(std::filesystem::exists(file("credenciales.json")));
  EXPECT_FALSE(std::filesystem::exists(file("config.json.tmp")));
}

TEST_F(Saving, OnlyWhatDiffersIsWritten) {
  vc::VuxoConfig c;
  c.accent = "miltor";
  ASSERT_TRUE(c.save());
  // Output is pretty-printed with two-space indentation.
  EXPECT_EQ(read("config.json"), "{\n  \"accent\": \"miltor\"\n}");

  // A stored value equal to its default disappears at the next save.
  write("config.json", R"({"accent": "miltor", "lang": "es-PE", "pirlet": {"reactiva": true}})");
  ASSERT_TRUE(vc::VuxoConfig::load().save());
  EXPECT_EQ(read("config.json"), "{\n  \"accent\": \"miltor\"\n}");

  // Nested values keep their path; non-ASCII text is written as is.
  c.entrada.rueda_raton = "natural";
  // Only the quote and the newline are escaped.
  c.wallpaper_kind = "ñ\"\n";
  ASSERT_TRUE(c.save());
  EXPECT_EQ(read("config.json"),
            "{\n  \"accent\": \"miltor\",\n  \"entrada\": {\n    \"rueda_raton\": \"natural\"\n  },\n"
            "  \"wallpaper_kind\": \"ñ\\\"\\n\"\n}");
  // What was saved loads back as an equal record.
  EXPECT_EQ(vc::VuxoConfig::load(), c);
}

TEST_F(Saving, SecretsGoToTheCredentialsFileOwnerOnly) {
  ::umask(022);
  write("credenciales.json.tmp", "left over");
  ::chmod(file("credenciales.json.tmp").c_str(), 0644);
  vc::VuxoConfig c;
  c.ai.llm.api_key = "sk-secreto";
  c.ai.llm.model = "m1";
  // A secret inside a list stays in config.json, because extraction does not enter arrays.
  c.ai.ias.push_back({"IA", {"b", "", "sk-en-lista", "", ""}});
  ASSERT_TRUE(c.save());

  EXPECT_EQ(read("credenciales.json"),
            "{\n  \"ai\": {\n    \"llm\": {\n      \"api_key\": \"sk-secreto\"\n    }\n  }\n}");
  struct stat st;
  ASSERT_EQ(::stat(file("credenciales.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(file("credenciales.json.tmp")));

  std::string config = read("config.json");
  EXPECT_EQ(config.find("sk-secreto"), std::string::npos);
  EXPECT_NE(config.find("\"model\": \"m1\""), std::string::npos);
  EXPECT_NE(config.find("sk-en-lista"), std::string::npos);  // inside a list: stays
  EXPECT_EQ(vc::VuxoConfig::load(), c);
}

TEST_F(Saving, UserLayerTakesContextValuesAndContextLayerOnlyItsOwn) {
  write("context.json", R"({"lang": "en-US"})");
  vc::VuxoConfig c = vc::VuxoConfig::load();
  c.accent = "brimvale";
  ASSERT_TRUE(c.save());
  // The user layer is diffed only against the layers below it, so the context value lang lands in
  // config.json.
  EXPECT_EQ(read("config.json"), "{\n  \"accent\": \"brimvale\",\n  \"lang\": \"en-US\"\n}");

  c.theme_variant = "Dark";
  c.ai.llm.api_key = "ctx-key";
  auto path = c.save_to(vc::Capa::Contexto);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, file("context.json"));
  // Below the context layer lie config.json and the credentials; secrets are not split here.
  EXPECT_EQ(read("context.json"),
            "{\n  \"ai\": {\n    \"llm\": {\n      \"api_key\": \"ctx-key\"\n    }\n  },\n"
            "  \"theme_variant\": \"Dark\"\n}");
  // The context save keeps its secret in context.json and does not create a credentials file.
  EXPECT_FALSE(std::filesystem::exists(file("credenciales.json")));

  auto sistema = c.save_to(vc::Capa::Sistema);
  ASSERT_FALSE(sistema);
  EXPECT_EQ(sistema.error().kind(), vc::ConfigError::Kind::NoConfigFolder);
}

// dir_ starts out missing, and the save must create it.
TEST_F(Saving, CreatesTheFolder) {
  ASSERT_FALSE(std::filesystem::exists(dir_));
  vc::VuxoConfig c;
  c.cuota.historias = 4;
  ASSERT_TRUE(c.save());
  EXPECT_EQ(vc::VuxoConfig::load().cuota.historias, 4u);
}

// If the merged document does not read, every save refuses. If only a file the user save would
// replace is broken, only that save refuses. In every case, all three files stay byte-for-byte the
// same.
TEST_F(Saving, RefusesWhenTheFilesDidNotReachTheRecord) {
  struct Case {
    const char* file;
    const char* text;
    bool context_refuses;
  } cases[] = {
      // The merged document does not read: every save refuses.
      {"context.json", R"({"lang": null})", true},
      {"config.json", R"({"lang": null})", true},
      {"credenciales.json", R"({"ai": {"llm": {"api_key": 1}}})", true},
      // A file that the user-layer save would replace is broken (the context save leaves it).
      {"config.json", R"({"accent": "miltor",)", false},
      {"credenciales.json", "\xEF\xBB\xBF{}", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    write("config.json", R"({"accent": "miltor"})");
    write("credenciales.json", R"({"ai": {"llm": {"api_key": "sk"}}})");
    write("context.json", R"({"theme_variant": "Dark"})");
    write(c.file, c.text);
    const std::string before[] = {read("config.json"), read("credenciales.json"), read("context.json")};

    vc::VuxoConfig record = vc::VuxoConfig::load();
    // The toggle makes the record differ, so a successful save would have had something to write.
    record.toggle_module("dravo");
    for (vc::Capa capa : {vc::Capa::Usuario, vc::Capa::Contexto}) {
      if (capa == vc::Capa::Contexto && !c.context_refuses) continue;
      auto r = record.save_to(capa);
      ASSERT_FALSE(r) << c.file << " " << c.text;
      EXPECT_EQ(r.error().kind(), vc::ConfigError::Kind::Json) << c.file;
      EXPECT_EQ(r.error().display().rfind("json: ", 0), 0u) << r.error().display();
    }
    EXPECT_EQ(read("config.json"), before[0]);
    EXPECT_EQ(read("credenciales.json"), before[1]);
    EXPECT_EQ(read("context.json"), before[2]);
    // Exactly three entries remain: no temporary file survives a refused save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3);
  }
}

// The context file lies above the user layer, so it neither blocks that save nor gets rewritten by
// it.
TEST_F(Saving, ABrokenContextFileDoesNotBlockSavingTheUserLayer) {
  write("context.json", "{");
  vc::VuxoConfig c;
  c.accent = "miltor";
  ASSERT_TRUE(c.save());
  EXPECT_EQ(read("context.json"), "{");
}

TEST_F(Saving, ToggleModule) {
  vc::VuxoConfig c;
  // A module with no entry counts as enabled. Toggling it stores false, and toggling again stores
  // true.
  EXPECT_TRUE(c.module_enabled("nuevo"));
  c.toggle_module("nuevo");
  EXPECT_FALSE(c.modules.at("nuevo"));
  EXPECT_FALSE(c.module_enabled("nuevo"));
  c.toggle_module("nuevo");
  EXPECT_TRUE(c.modules.at("nuevo"));
  c.toggle_module("dravo");
  EXPECT_FALSE(c.module_enabled("dravo"));

  // A module removed from the record comes back from the defaults.
  c.modules.erase("voz");
  ASSERT_TRUE(c.save());
  vc::VuxoConfig back = vc::VuxoConfig::load();
  EXPECT_TRUE(back.modules.at("voz"));
  EXPECT_FALSE(back.modules.at("dravo"));
  EXPECT_TRUE(back.modules.at("nuevo"));
}

}  // namespace
