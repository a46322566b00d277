/*
 * Tests reading and writing the `VuxoConfig` record. Text goes through `from_text`, and a parsed
 * value goes through `from_value`. The tests cover defaults for missing keys, strict integer and
 * null handling, errors that name the innermost record of the wrong kind, the positional array
 * form, unknown and duplicate keys, error text that leaves out credential values, the wheel and
 * theme helpers, and writing with a round trip. The two helpers let a failed expectation be
 * reported without stopping the test: each returns a harmless value so later checks still run.
 */
#include <gtest/gtest.h>

#include <string>

#include "vuxo_config/config.hpp"

namespace vc = vuxo_config;
namespace json = base::json;

namespace {

// Returns the parsed record. On failure it reports the error text as a non-fatal failure and
// returns a default record, so the caller's comparisons still run, and fail, instead of crashing.
vc::VuxoConfig read_ok(std::string_view text) {
  auto r = vc::VuxoConfig::from_text(text);
  EXPECT_TRUE(r.has_value()) << text << " -> " << (r ? "" : r.error().display());
  return r ? *r : vc::VuxoConfig{};
}

// Returns the displayed error. If parsing unexpectedly succeeds it returns an empty string, so
// every later `find` on it gives npos and each `EXPECT_NE(... npos)` fails as well.
std::string read_error(std::string_view text) {
  auto r = vc::VuxoConfig::from_text(text);
  EXPECT_FALSE(r.has_value()) << text;
  return r ? std::string() : r.error().display();
}

TEST(Record, EmptyObjectIsTheDefaultRecord) {
  vc::VuxoConfig c = read_ok("{}");
  EXPECT_EQ(c.theme_variant, "aurora");
  EXPECT_EQ(c.accent, "corvane");
  EXPECT_EQ(c.lang, "es-PE");
  EXPECT_TRUE(c.pirlet.reactiva);
  EXPECT_TRUE(c.pirlet.titila_idle);
  EXPECT_EQ(c.dravo_opacidad, 92);
  EXPECT_EQ(c.wallpaper_interval_hours, 6u);
  EXPECT_TRUE(c.timefmt_24h);
  EXPECT_TRUE(c.confirmar_destructivas);
  EXPECT_FALSE(c.dientes_outside);
  EXPECT_TRUE(c.sidebar_docked);
  // `default_modules()` is the same map that the writing test below finds with six entries, all
  // `true`.
  EXPECT_EQ(c.modules, vc::default_modules());
  EXPECT_EQ(c, vc::VuxoConfig::defaults());
  // A sub-record given without keys, or partly, fills the rest from its defaults.
  EXPECT_EQ(read_ok(R"({"pirlet": {}})").pirlet, vc::PirletSettings{});
  // Only the keys that are named change: `reactiva` becomes false while `titila_idle` keeps its
  // default `true`, and `historias` is set inside `cuota`.
  vc::VuxoConfig partial = read_ok(R"({"pirlet": {"reactiva": false}, "cuota": {"historias": 7}})");
  EXPECT_FALSE(partial.pirlet.reactiva);
  EXPECT_TRUE(partial.pirlet.titila_idle);
  EXPECT_EQ(partial.cuota.historias, 7u);
}

TEST(Record, IntegersMustBePlainAndInRangeAndNullIsRefused) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"dravo_opacidad": 300})", "invalid value: integer `300`, expected u8 at line 1 column 22"},
      {R"({"dravo_opacidad": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"dravo_opacidad": 92.5})", "invalid type: floating point `92.5`, expected u8"},
      {R"({"dravo_opacidad": 92.0})", "invalid type: floating point `92.0`, expected u8"},
      {R"({"dravo_opacidad": 9e1})", "invalid type: floating point `90.0`, expected u8"},
      {R"({"wallpaper_interval_hours": 4294967296})", "expected u32"},
      {R"({"lang": null})", "invalid type: null, expected a string"},
      {R"({"timefmt_24h": null})", "invalid type: null, expected a boolean"},
      {R"({"modules": {"dravo": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"modules": []})", "invalid type: sequence, expected a map"},
      {R"({"agente": {"escritorios": [1, -2]}})", "invalid value: integer `-2`, expected u64"},
  };
  // Each case only needs its fragment to appear in the error. The first fragment also includes the
  // position suffix that `from_text` appends. Integral floats such as `92.0` and `9e1` are still
  // refused as floating point, and `9e1` is shown as `90.0`.
  for (const Case& c : cases) {
    std::string e = read_error(c.text);
    EXPECT_NE(e.find(c.error), std::string::npos) << c.text << " -> " << e;
  }
  // The top values of u8 and u32 are accepted; 4294967295 is exactly one below the refused
  // 4294967296.
  EXPECT_EQ(read_ok(R"({"dravo_opacidad": 255, "wallpaper_interval_hours": 4294967295})").dravo_opacidad, 255);
}

TEST(Record, WrongKindsNameTheExpectedRecord) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"5", "struct VuxoConfig"},
      {"null", "struct VuxoConfig"},
      {R"("aurora")", "struct VuxoConfig"},
      {R"({"cuota": true})", "struct CuotaSettings"},
      {R"({"entrada": "natural"})", "struct EntradaConfig"},
      {R"({"pirlet": null})", "struct PirletSettings"},
      {R"({"ai": 1})", "struct AiConfig"},
      {R"({"ai": {"llm": false}})", "struct LlmSettings"},
      {R"({"ai": {"ias": [["x"]]}})", "struct NamedLlm"},
      {R"({"ai": {"semantic": "on"}})", "struct SemanticSettings"},
      {R"({"ai": {"voz": 0}})", "struct VozSettings"},
      {R"({"agente": []})", ""},  // an empty array is a record of defaults
      {R"({"agente": 3})", "struct AgenteSettings"},
  };
  for (const Case& c : cases) {
    auto r = vc::VuxoConfig::from_text(c.text);
    // An empty `expected` marks a case that must parse: an empty array for `agente` gives a record
    // of defaults.
    if (*c.expected == '\0') {
      EXPECT_TRUE(r.has_value()) << c.text;
      continue;
    }
    ASSERT_FALSE(r.has_value()) << c.text;
    // This searches `message()`, which has no position, for "expected struct X". The named struct
    // is the innermost one whose value has the wrong kind, so `{"ai": {"llm": false}}` names
    // `LlmSettings`, not `AiConfig`.
    EXPECT_NE(r.error().message().find("expected " + std::string(c.expected)), std::string::npos)
        << c.text << " -> " << r.error().display();
  }
}

TEST(Record, ArrayFormFillsFieldsInDeclaredOrder) {
  // An array fills fields by position. A single element sets only `theme_variant`, the first
  // field, and everything else stays equal to the default record.
  vc::VuxoConfig c = read_ok(R"(["Dark"])");
  vc::VuxoConfig expected;
  expected.theme_variant = "Dark";
  EXPECT_EQ(c, expected);

  // Four elements set `theme_variant`, `accent`, `lang` and `timefmt_24h` in that order, so
  // `confirmar_destructivas` comes later and keeps its default `true`.
  vc::VuxoConfig more = read_ok(R"(["Light", "miltor", "en-US", false])");
  EXPECT_EQ(more.accent, "miltor");
  EXPECT_EQ(more.lang, "en-US");
  EXPECT_FALSE(more.timefmt_24h);
  EXPECT_TRUE(more.confirmar_destructivas);
  // Sub-records too.
  EXPECT_EQ(read_ok(R"({"pirlet": [false]})").pirlet, (vc::PirletSettings{false, true}));

  // An array with more elements than `entrada` takes is refused with "trailing characters" instead
  // of the extras being dropped.
  EXPECT_NE(read_error(R"({"entrada": ["a", "b", "c"]})").find("trailing characters"), std::string::npos);
}

TEST(Record, UnknownKeysAreSkippedAndDuplicatesRefused) {
  // The unknown keys `otra_cosa` (top level, with a nested value) and `nueva` (inside `entrada`,
  // with null) are skipped entirely. Null is refused only for known fields.
  vc::VuxoConfig c = read_ok(R"({"otra_cosa": {"x": [1, 2]}, "accent": "miltor",
                                 "entrada": {"nueva": null, "rueda_raton": "natural"}})");
  vc::VuxoConfig expected;
  expected.accent = "miltor";
  expected.entrada.rueda_raton = "natural";
  EXPECT_EQ(c, expected);

  // The reported position is column 24, which points into the second `accent`. Duplicates are
  // refused in nested records too, as the `model` case shows.
  EXPECT_EQ(read_error(R"({"accent": "a", "accent": "b"})"), "duplicate field `accent` at line 1 column 24");
  EXPECT_NE(read_error(R"({"ai": {"llm": {"model": "a", "model": "b"}}})").find("duplicate field `model`"),
            std::string::npos);
  // Map keys are not fields: the last one wins, as in the document model.
  EXPECT_FALSE(read_ok(R"({"modules": {"voz": true, "voz": false}})").modules.at("voz"));
  // Trailing text after the document.
  EXPECT_NE(read_error("{} x").find("trailing characters"), std::string::npos);
}

// Under `api_key`, the third element of the `llm` array form, a `token` module and a `secret` key
// under `por_app`, the error still gives "invalid type:" and ", expected a ". It leaves out the
// offending value, both number and `true`.
TEST(Record, ErrorsNeverQuoteACredential) {
  const char* texts[] = {
      R"({"ai": {"llm": {"api_key": 918273645}}})",
      R"({"ai": {"llm": ["b", "m", 918273645]}})",
      R"({"ai": {"ias": [{"nombre": "x", "api_key": 918273645.5}]}})",
      R"({"ai": {"llm": {"api_key": true}}})",
      R"({"modules": {"token": "918273645"}})",
      R"({"ai": {"por_app": {"secret": 918273645}}})",
  };
  for (const char* t : texts) {
    std::string e = read_error(t);
    EXPECT_EQ(e.find("918273645"), std::string::npos) << e;
    EXPECT_EQ(e.find("`true`"), std::string::npos) << e;
    EXPECT_NE(e.find("invalid type:"), std::string::npos) << e;
    EXPECT_NE(e.find(", expected a "), std::string::npos) << e;
  }
  // Other keys keep the full wording.
  EXPECT_NE(read_error(R"({"modules": {"voz": "918273645"}})").find("string \"918273645\""), std::string::npos);
}

TEST(Record, FromValueDropsPositions) {
  auto v = json::parse(R"({"lang": null})");
  ASSERT_TRUE(v);
  // The same null error as through `from_text`, but the whole display ends at the expectation,
  // with no " at line … column …" suffix.
  auto r = vc::VuxoConfig::from_value(*v);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid type: null, expected a string");
}

TEST(Record, WheelDirection) {
  vc::EntradaConfig e;
  // Surrounding white space is trimmed and the rest must equal "natural" exactly. Matching is
  // case-sensitive ("Natural" fails), and extra words ("natural x") fail. The mouse and touchpad
  // settings are checked independently.
  e.rueda_raton = " \t natural\n";
  EXPECT_TRUE(e.raton_natural());
  EXPECT_FALSE(e.touchpad_natural());
  e.rueda_touchpad = "\u3000natural\u00A0";  // Unicode white space counts
  EXPECT_TRUE(e.touchpad_natural());
  e.rueda_raton = "Natural";
  EXPECT_FALSE(e.raton_natural());
  e.rueda_raton = "natural x";
  EXPECT_FALSE(e.raton_natural());
}

TEST(Record, CanonicalThemeNames) {
  struct Case {
    const char* in;
    std::optional<std::string_view> out;
  } cases[] = {
      {"sunset", "Sunset"}, {"SuNsEt", "Sunset"},    {"SUNSET", "Sunset"},    {"brim", "Brim"},
      {"BRIM", "Brim"},     {"Dark", "Dark"},        {"light", "Light"},      {"AURORA", "Aurora"},
      {"", std::nullopt},   {"Print", std::nullopt}, {"dark ", std::nullopt},
  };
  // Matching ignores case and returns the capitalised name. Empty input, unknown names and names
  // with a trailing space give nullopt, because unlike the wheel setting there is no trimming
  // here.
  for (const Case& c : cases) EXPECT_EQ(vc::canonical_theme_name(c.in), c.out) << c.in;
}

TEST(Record, WritingTheDefaultRecord) {
  // The default record writes as an object of 19 members. Their keys are strictly ascending, which
  // also rules out duplicates, starting at "accent".
  json::Value v = vc::VuxoConfig{}.to_value();
  ASSERT_TRUE(v.is_object());
  const json::Object& o = v.as_object();
  ASSERT_EQ(o.size(), 19u);
  EXPECT_EQ(o.front().key, "accent");
  for (std::size_t i = 1; i < o.size(); ++i) EXPECT_LT(o[i - 1].key, o[i].key);
  const json::Value* modules = v.find("modules");
  ASSERT_NE(modules, nullptr);
  ASSERT_EQ(modules->as_object().size(), 6u);
  for (const json::Member& m : modules->as_object()) EXPECT_EQ(m.value, json::Value(true)) << m.key;
  // Integers are written as integers, and every sub-record with all its keys.
  EXPECT_EQ(v.find("dravo_opacidad")->as_number().type, json::Number::Type::PosInt);
  EXPECT_EQ(v.find("pirlet")->as_object().size(), 2u);
  // Written without indentation the output is compact, and `cuota` keeps its empty string and zero
  // instead of dropping them.
  EXPECT_EQ(json::to_string(*v.find("cuota")), R"({"certificador_bin":"","historias":0})");
}

TEST(Record, RoundTripOfAFullRecord) {
  // The values sit at the edges: zero opacity, a module key not among the defaults, a path with
  // backslash, quote, non-ASCII and newline to exercise escaping, and the largest u64. The record
  // must come back equal both through indented text and directly from the value.
  vc::VuxoConfig c;
  c.theme_variant = "Sunset";
  c.modules["nuevo"] = false;
  c.dravo_opacidad = 0;
  c.wallpaper_anim_path = "C:\\fondos\\\"ñandú\".webp\n";
  c.ai.llm.api_key = "sk-1";
  c.ai.ias.push_back({"IA", {"b", "m", "k", "e", "a"}});
  c.ai.por_rol["chat"] = "IA";
  c.ai.voz.wake = true;
  c.agente.observe = false;
  c.agente.escritorios = {1, 18446744073709551615u};
  c.agente.equipos = {"x"};
  c.entrada.rueda_touchpad = "natural";
  c.cuota.historias = 3;
  std::string text = json::to_string(c.to_value(), 2);
  EXPECT_EQ(read_ok(text), c);
  EXPECT_EQ(vc::VuxoConfig::from_value(c.to_value()).value(), c);
}

}  // namespace
