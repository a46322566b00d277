/*
 * Tests the model's ids, chart validation, enum texts and JSON reading and writing with
 * GoogleTest. The id tests check the 26-character text, case-insensitive parsing, the timestamp
 * bits and the exact error for each malformed text. The JSON tests pin exact output bytes and
 * exact error messages with line and column. A change to key order, number format or error wording
 * in json.cpp or the base JSON library therefore fails here. Many expected columns are counted in
 * the 138-character kLima text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "quorin_model/chart.hpp"
#include "quorin_model/ids.hpp"
#include "quorin_model/json.hpp"

namespace qm = quorin_model;
using namespace std::chrono_literals;

namespace {

// Digits and upper-case letters without I, L, O and U; MalformedTextsAreRefused expects those four
// letters to be refused.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Parsing is case-insensitive: the lower-cased text gives back the same id.
TEST(Ids, FreshIdsRoundTripThroughText) {
  for (int k = 0; k < 50; ++k) {
    qm::ChartId id = qm::ChartId::create();
    std::string text = id.display();
    ASSERT_EQ(text.size(), 26u);
    for (char c : text) EXPECT_NE(kAlphabet.find(c), std::string_view::npos) << text;
    EXPECT_EQ(qm::ChartId::from_str(text).value(), id);
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(qm::ChartId::from_str(lower).value(), id);
  }
}

// 26 characters of 5 bits hold 130 bits, two more than the id's 128, so the first character is at
// most 7. All-ones therefore prints as 7 followed by 25 Z, and the zero id as 26 zeros.
TEST(Ids, KnownTextAndExtremes) {
  auto u = base::Ulid::from_str("01ARYZ6S41TSV4RRFFQ69G5FAV").value();
  EXPECT_EQ(u.timestamp_ms(), 1469918176385u);
  EXPECT_EQ(u.display(), "01ARYZ6S41TSV4RRFFQ69G5FAV");
  EXPECT_EQ(base::Ulid(~0ull, ~0ull).display(), "7ZZZZZZZZZZZZZZZZZZZZZZZZZ");
  EXPECT_EQ(base::Ulid().display(), "00000000000000000000000000");
}

// Length is checked before characters, so the empty text reports invalid length. A lower-case o
// fails because its upper-case form O is not in kAlphabet.
TEST(Ids, MalformedTextsAreRefused) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {std::string(25, '0'), "invalid length"},
      {std::string(27, '0'), "invalid length"},
      {"", "invalid length"},
      {"0000000000000000000000000I", "invalid character"},
      {"0000000000000000000000000L", "invalid character"},
      {"0000000000000000000000000o", "invalid character"},
      {"U000000000000000000000000A", "invalid character"},
      {"000000000000-0000000000000", "invalid character"},
      {"0000000000000 000000000000", "invalid character"},
      // 26 bytes, but one character is two bytes long.
      {"000000000000000000000000\xC3\xA9", "invalid character"},
  };
  for (const auto& c : cases) {
    auto r = qm::GroupId::from_str(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().display(), c.error) << c.text;
  }
}

// Two ids made at the same instant share the timestamp yet differ, and one made 1 ms later has a
// larger timestamp.
TEST(Ids, TimeFillsTheTopBitsAndRandomTheRest) {
  auto t = std::chrono::system_clock::time_point(1700000000123ms);
  base::Ulid a = base::Ulid::at(t), b = base::Ulid::at(t), later = base::Ulid::at(t + 1ms);
  EXPECT_EQ(a.timestamp_ms(), 1700000000123u);
  EXPECT_NE(a, b);
  EXPECT_GT(later.timestamp_ms(), a.timestamp_ms());
  // A time 5 s before the epoch gives timestamp 0 rather than a negative or wrapped value.
  EXPECT_EQ(base::Ulid::at(std::chrono::system_clock::time_point(-5s)).timestamp_ms(), 0u);
  // Ids made now carry the current time.
  auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto fresh = qm::ContactId::create().ulid().timestamp_ms();
  // Allows 5000 ms between the clock read above and the one inside create.
  EXPECT_LE(std::llabs(static_cast<long long>(fresh) - now_ms), 5000);
  EXPECT_EQ(qm::FreeChartId::sky_now().text, "sky-now");
}

// Sets only kind, coordinates and, when `related` is true, a fresh related_chart_id; every other
// field keeps its default.
qm::Chart chart(qm::ChartKind kind, double lat, double lon, bool related) {
  qm::Chart c;
  c.kind = kind;
  c.birth_data.latitude_deg = lat;
  c.birth_data.longitude_deg = lon;
  if (related) c.related_chart_id = qm::ChartId::create();
  return c;
}

// The cases fix the order of the checks in validate. A Synastry chart at latitude 95 reports the
// missing related_chart_id, and latitude 95 with NaN longitude reports the latitude. Bounds are
// inclusive: 90 and -180 pass, 90.0001 fails, and infinities and NaN fail. Messages are the
// model's Spanish wording and must match exactly.
TEST(ChartValidation, RulesInOrder) {
  using K = qm::ChartKind;
  struct Case {
    qm::Chart c;
    const char* error;  // null = valid
  } cases[] = {
      {chart(K::Synastry, 95, 0, false), "chart Synastry requiere related_chart_id pero recibió None"},
      {chart(K::Davison, 0, 0, false), "chart Davison requiere related_chart_id pero recibió None"},
      {chart(K::Natal, 90, -180, false), nullptr},
      {chart(K::Natal, -90, 180, false), nullptr},
      {chart(K::Natal, 90.0001, 0, false), "invalid field latitude_deg: 90.0001 fuera de [-90, 90]"},
      {chart(K::Natal, 100, 0, false), "invalid field latitude_deg: 100 fuera de [-90, 90]"},
      {chart(K::Natal, -INFINITY, 0, false), "invalid field latitude_deg: -inf fuera de [-90, 90]"},
      {chart(K::Natal, 10, NAN, false), "invalid field longitude_deg: NaN fuera de [-180, 180]"},
      {chart(K::Natal, 95, NAN, false), "invalid field latitude_deg: 95 fuera de [-90, 90]"},
      {chart(K::Natal, 0, 180.5, false), "invalid field longitude_deg: 180.5 fuera de [-180, 180]"},
      {chart(K::Composite, 10, 10, true), nullptr},
      {chart(K::Transit, 10, 10, true), nullptr},
  };
  for (const auto& c : cases) {
    auto r = c.c.validate();
    if (c.error == nullptr) {
      EXPECT_TRUE(r.has_value()) << r.error().display();
    } else {
      ASSERT_FALSE(r.has_value()) << c.error;
      EXPECT_EQ(r.error().display(), c.error);
    }
  }
  // The message carries the group's id text.
  auto id = qm::GroupId::from_str("01ARZ3NDEKTSV4RRFFQ69G5FAV").value();
  EXPECT_EQ(qm::ModelError::group_own_ancestor(id).display(),
            "group 01ARZ3NDEKTSV4RRFFQ69G5FAV no puede ser su propio ancestro");
}

// With only altitude_m infinite, altitude is named; once second is NaN too, second is named
// instead, so second is checked first.
TEST(ChartValidation, NonFiniteFloatsAreNamed) {
  qm::StoredBirthData b;
  EXPECT_TRUE(b.check_finite().has_value());
  b.altitude_m = INFINITY;
  EXPECT_EQ(b.check_finite().error().display(), "invalid field altitude_m: inf no es finito");
  b.second = NAN;
  EXPECT_EQ(b.check_finite().error().display(), "invalid field second: NaN no es finito");
}

// text_form is the JSON spelling, such as whole-sign or roundedhour, and to_string is the
// enumerator name. The loop holds only while ChartKind's enumerators run from zero in
// kChartKindTexts order. Unquoted natal is not a JSON string and fails.
TEST(EnumForms, TextsAndVariantNames) {
  EXPECT_EQ(qm::text_form(qm::HouseSystem::WholeSign), "whole-sign");
  EXPECT_EQ(qm::to_string(qm::HouseSystem::WholeSign), "WholeSign");
  EXPECT_EQ(qm::to_string(qm::HouseSystem::Topocentrico), "Topocentrico");
  EXPECT_EQ(qm::to_string(qm::Zodiac::Draconic), "Draconic");
  EXPECT_EQ(qm::text_form(qm::TimeCertainty::RoundedHour), "roundedhour");
  EXPECT_EQ(qm::to_string(qm::ChartKind::PrimaryDirection), "PrimaryDirection");
  EXPECT_EQ(qm::to_json(qm::ChartKind::Natal), "\"natal\"");
  EXPECT_EQ(qm::to_json(qm::ChartKind::SecondaryProgression), "\"secondary_progression\"");
  for (std::size_t i = 0; i < qm::kChartKindTexts.size(); ++i) {
    auto k = static_cast<qm::ChartKind>(i);
    EXPECT_EQ(qm::from_json<qm::ChartKind>(qm::to_json(k)).value(), k);
  }
  EXPECT_FALSE(qm::from_json<qm::ChartKind>("natal").has_value());
}

// Holds only the nine required keys in 138 characters; the error columns below are counted in this
// text.
constexpr const char* kLima =
    R"({"year":1990,"month":6,"day":21,"hour":12,"minute":0,"second":0,"tz_offset_minutes":-300,"latitude_deg":-12.0464,"longitude_deg":-77.0428})";

// Returns the error text, or an empty string with a failure recorded when the read unexpectedly
// succeeds.
std::string birth_error(const std::string& text) {
  auto r = qm::from_json<qm::StoredBirthData>(text);
  EXPECT_FALSE(r.has_value()) << text;
  return r ? std::string() : r.error().display();
}

std::string without(std::string text, const std::string& part) {
  auto at = text.find(part);
  EXPECT_NE(at, std::string::npos);
  return text.erase(at, part.size());
}

// Whole doubles keep a .0, as altitude_m 0.0 and later 154.0 show. The changed record then reads
// back equal from both compact and pretty text, the name with escaped quotes included.
TEST(BirthDataJson, CompactTextHasEveryKeyInOrder) {
  qm::StoredBirthData b;
  b.year = 1990;
  b.month = 6;
  b.day = 21;
  b.hour = 12;
  b.second = 30.5;
  b.tz_offset_minutes = -300;
  b.latitude_deg = -12.0464;
  b.longitude_deg = -77.0428;
  EXPECT_EQ(qm::to_json(b),
            R"({"year":1990,"month":6,"day":21,"hour":12,"minute":0,"second":30.5,"tz_offset_minutes":-300,)"
            R"("latitude_deg":-12.0464,"longitude_deg":-77.0428,"altitude_m":0.0,"time_certainty":"exact",)"
            R"("subject_name":null,"birthplace_label":null})");
  b.subject_name = "Ana \"Q\"";
  b.time_certainty = qm::TimeCertainty::RoundedDay;
  b.altitude_m = 154;
  auto back = qm::from_json<qm::StoredBirthData>(qm::to_json(b));
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, b);
  EXPECT_EQ(qm::from_json<qm::StoredBirthData>(qm::to_json_pretty(b)).value(), b);
  EXPECT_NE(qm::to_json(b).find("\"altitude_m\":154.0"), std::string::npos);
}

// Each level is indented by two spaces, each colon is followed by a space, and each array element
// gets its own line.
TEST(BirthDataJson, PrettyFormIsIndentedByTwo) {
  qm::StoredChartConfig c;
  c.bodies = {"sun"};
  EXPECT_EQ(qm::to_json_pretty(c),
            "{\n"
            "  \"zodiac\": \"tropical\",\n"
            "  \"house_system\": \"placidus\",\n"
            "  \"ayanamsha\": null,\n"
            "  \"bodies\": [\n"
            "    \"sun\"\n"
            "  ],\n"
            "  \"include_south_node\": true,\n"
            "  \"include_lilith\": false,\n"
            "  \"include_main_belt_asteroids\": false,\n"
            "  \"include_fixed_stars\": false,\n"
            "  \"orb_table\": null\n"
            "}");
}

TEST(BirthDataJson, ReadsTheMinimalObjectWithDefaults) {
  auto b = qm::from_json<qm::StoredBirthData>(kLima);
  ASSERT_TRUE(b.has_value()) << b.error().display();
  EXPECT_EQ(b->year, 1990);
  EXPECT_EQ(b->tz_offset_minutes, -300);
  EXPECT_EQ(b->second, 0.0);
  EXPECT_EQ(b->latitude_deg, -12.0464);
  EXPECT_EQ(b->altitude_m, 0.0);
  EXPECT_EQ(b->time_certainty, qm::TimeCertainty::Exact);
  EXPECT_FALSE(b->subject_name.has_value());
  EXPECT_FALSE(b->birthplace_label.has_value());
  // Extra keys are skipped, keys may come in any order.
  std::string extra = std::string(kLima);
  // Puts an unknown nested key first and gives time_certainty in the one-key object form
  // {"roundedhour":null}, which reads as RoundedHour.
  extra.insert(1, R"("zz":{"deep":[1,2,{"x":null}]},"subject_name":"Ana","time_certainty":{"roundedhour":null},)");
  auto e = qm::from_json<qm::StoredBirthData>(extra);
  ASSERT_TRUE(e.has_value()) << e.error().display();
  EXPECT_EQ(e->subject_name, "Ana");
  EXPECT_EQ(e->time_certainty, qm::TimeCertainty::RoundedHour);
}

TEST(BirthDataJson, ReadingErrors) {
  const std::string lima = kLima;
  // Removing the 11 characters of "minute":0, leaves 127, so the missing field is reported at the
  // closing brace.
  EXPECT_EQ(birth_error(without(lima, R"("minute":0,)")), "missing field `minute` at line 1 column 127");
  // With hour and year both removed, year is named; only the message's start is compared.
  EXPECT_EQ(birth_error(without(without(lima, R"("hour":12,)"), R"("year":1990,)")).substr(0, 21),
            "missing field `year` ");
  // Column 19 is the closing quote of the second "year" key.
  EXPECT_EQ(birth_error(R"({"year":1990,"year":1991})"), "duplicate field `year` at line 1 column 19");
  struct Case {
    const char* field;
    const char* replacement;
    const char* error_start;
  } cases[] = {
      {R"("month":6)", R"("month":-1)", "invalid value: integer `-1`, expected u32 at line 1 column "},
      {R"("month":6)", R"("month":6.0)", "invalid type: floating point `6.0`, expected u32 at line 1 column "},
      {R"("month":6)", R"("month":4294967296)", "invalid value: integer `4294967296`, expected u32 at "},
      {R"("year":1990)", R"("year":null)", "invalid type: null, expected i32 at "},
      {R"("second":0)", R"("second":null)", "invalid type: null, expected f64 at "},
      {R"("second":0)", R"("second":"0")", "invalid type: string \"0\", expected f64 at "},
  };
  // Each case swaps one value in kLima and compares only the message start, leaving the column
  // out.
  for (const auto& c : cases) {
    std::string text = lima;
    text.replace(text.find(c.field), std::string(c.field).size(), c.replacement);
    EXPECT_EQ(birth_error(text).substr(0, std::string(c.error_start).size()), c.error_start) << text;
  }
  // Eight values are fewer than the nine required; the message counts all 13 fields and points at
  // the closing bracket, column 17.
  EXPECT_EQ(birth_error("[1,2,3,4,5,6,7,8]"),
            "invalid length 8, expected struct StoredBirthData with 13 elements at line 1 column 17");
  // Columns 3 and 4 are the last characters of "x" and null.
  EXPECT_EQ(birth_error("\"x\""), "invalid type: string \"x\", expected struct StoredBirthData at line 1 column 3");
  EXPECT_EQ(birth_error("null"), "invalid type: null, expected struct StoredBirthData at line 1 column 4");
  // kLima is 138 characters, so after the space the x stands at column 140.
  EXPECT_EQ(birth_error(lima + " x"), "trailing characters at line 1 column 140");
  // The positional form: nine values required, the rest defaulted.
  auto p = qm::from_json<qm::StoredBirthData>("[1990,6,21,12,0,0,-300,-12.0464,-77.0428]");
  ASSERT_TRUE(p.has_value()) << p.error().display();
  EXPECT_EQ(*p, qm::from_json<qm::StoredBirthData>(kLima).value());
  // Fourteen values: the thirteen slots are filled, and the fourteenth value, 7 at column 48, is
  // trailing.
  EXPECT_EQ(birth_error("[1990,6,21,12,0,0,-300,1,2,0,\"exact\",null,null,7]"),
            "trailing characters at line 1 column 48");
}

TEST(BirthDataJson, CertaintyAndHouseSystemTexts) {
  const std::string lima = kLima;
  auto with_certainty = [&](const char* v) {
    std::string t = lima;
    // The inserted value starts at column 156, right after the 18 characters of ,"time_certainty":
    // that follow the first 137.
    t.insert(t.size() - 1, std::string(",\"time_certainty\":") + v);
    return t;
  };
  for (std::string bad : {"RoundedHour", "rounded_hour", "Exact"}) {
    std::string expect = "unknown variant `" + bad + "`, expected one of `exact`, ";
    EXPECT_EQ(birth_error(with_certainty(("\"" + bad + "\"").c_str())).substr(0, expect.size()), expect);
  }
  // The 14-character "rounded_hour" spans columns 156 to 169, and the unknown variant is reported
  // at its closing quote.
  EXPECT_EQ(
      birth_error(with_certainty("\"rounded_hour\"")),
      "unknown variant `rounded_hour`, expected one of `exact`, `roundedhour`, `roundedday`, `estimated` at line 1 "
      "column 169");
  // A null certainty is refused rather than defaulted, at its first character, column 156.
  EXPECT_EQ(birth_error(with_certainty("null")), "expected value at line 1 column 156");
  EXPECT_EQ(qm::from_json<qm::StoredBirthData>(with_certainty("{\"roundedhour\":null}"))->time_certainty,
            qm::TimeCertainty::RoundedHour);

  // House systems use a hyphen, so whole_sign is unknown and whole-sign reads as WholeSign.
  auto cfg = qm::from_json<qm::StoredChartConfig>(R"({"house_system":"whole_sign"})");
  ASSERT_FALSE(cfg.has_value());
  EXPECT_EQ(cfg.error().display(),
            "unknown variant `whole_sign`, expected one of `placidus`, `koch`, `regiomontanus`, `campanus`, "
            "`porphyry`, `equal`, `whole-sign`, `topocentrico` at line 1 column 28");
  EXPECT_EQ(qm::from_json<qm::StoredChartConfig>(R"({"house_system":"whole-sign"})")->house_system,
            qm::HouseSystem::WholeSign);
}

TEST(ChartConfigJson, DefaultsAndOverrides) {
  const qm::StoredChartConfig defaults = qm::StoredChartConfig::defaults();
  EXPECT_EQ(defaults.bodies.size(), 11u);
  EXPECT_EQ(defaults.bodies.back(), "mean_node");
  EXPECT_TRUE(defaults.include_south_node);
  // Every key is optional, so {} and [] both give the defaults, while an explicit empty bodies
  // array stays empty.
  EXPECT_EQ(qm::from_json<qm::StoredChartConfig>("{}").value(), defaults);
  EXPECT_EQ(qm::from_json<qm::StoredChartConfig>("[]").value(), defaults);
  EXPECT_TRUE(qm::from_json<qm::StoredChartConfig>(R"({"bodies":[]})")->bodies.empty());
  auto off = qm::from_json<qm::StoredChartConfig>(R"({"include_south_node":false})").value();
  qm::StoredChartConfig expect = defaults;
  expect.include_south_node = false;
  EXPECT_EQ(off, expect);
  // Every non-default field, both optional texts included, survives a write and a read.
  auto full = defaults;
  full.zodiac = qm::Zodiac::Sidereal;
  full.ayanamsha = "lahiri";
  full.orb_table = "tight";
  full.include_fixed_stars = true;
  EXPECT_EQ(qm::from_json<qm::StoredChartConfig>(qm::to_json(full)).value(), full);

  // Present keys are type-checked, not defaulted: null is refused for bodies and booleans, and 3
  // is not a zodiac. In the ten-null array the first slot, zodiac, already fails at column 2.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"bodies":null})", "invalid type: null, expected a sequence at line 1 column 14"},
      {R"({"bodies":"sun"})", "invalid type: string \"sun\", expected a sequence at line 1 column 15"},
      {R"({"include_lilith":1})", "invalid type: integer `1`, expected a boolean at line 1 column 19"},
      {R"({"include_lilith":null})", "invalid type: null, expected a boolean at line 1 column 22"},
      {R"({"zodiac":3})", "expected value at line 1 column 11"},
      {R"([null,null,null,null,null,null,null,null,null,null])", "expected value at line 1 column 2"},
      {"5", "invalid type: integer `5`, expected struct StoredChartConfig at line 1 column 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qm::from_json<qm::StoredChartConfig>(c.text).error().display(), c.error) << c.text;
  // Absent optional texts come from null.
  EXPECT_FALSE(qm::from_json<qm::StoredChartConfig>(R"({"ayanamsha":null})")->ayanamsha.has_value());
}

// NaN is written as null, and the required f64 latitude_deg then refuses it; message() gives the
// text without a position.
TEST(BirthDataJson, NonFiniteValuesAreWrittenNullAndDoNotReadBack) {
  qm::StoredBirthData b;
  b.latitude_deg = NAN;
  std::string text = qm::to_json(b);
  EXPECT_NE(text.find("\"latitude_deg\":null"), std::string::npos);
  EXPECT_EQ(qm::from_json<qm::StoredBirthData>(text).error().message(), "invalid type: null, expected f64");
}

TEST(RecordJson, LibraryRecordsAreReadable) {
  const std::string id = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
  std::string chart_text = R"({"id":")" + id + R"(","contact_id":")" + id + R"(","kind":"synastry","label":"L",)" +
                           R"("birth_data":)" + kLima + R"(,"config":{},"related_chart_id":")" + id +
                           R"(","created_at_ms":5})";
  // The config of {} becomes StoredChartConfig::defaults().
  auto c = qm::from_json<qm::Chart>(chart_text);
  ASSERT_TRUE(c.has_value()) << c.error().display();
  EXPECT_EQ(c->kind, qm::ChartKind::Synastry);
  EXPECT_EQ(c->related_chart_id->display(), id);
  EXPECT_EQ(c->config, qm::StoredChartConfig::defaults());
  EXPECT_EQ(c->created_at_ms, 5);

  auto g = qm::from_json<qm::Group>(R"({"id":")" + id + R"(","name":"n","created_at_ms":1,"sort_order":-1})");
  ASSERT_TRUE(g.has_value()) << g.error().display();
  EXPECT_FALSE(g->parent_id.has_value());
  EXPECT_EQ(g->sort_order, -1);
  // The id "0123" fails at column 12, its closing quote.
  auto bad = qm::from_json<qm::Contact>(R"({"id":"0123","name":"n","created_at_ms":1})");
  EXPECT_EQ(bad.error().display(), "invalid length at line 1 column 12");
  auto m = qm::from_json<qm::ModuleState>(R"({"chart_id":")" + id +
                                          R"(","module_id":"m","enabled":true,"config_json":{"a":[1]}})");
  ASSERT_TRUE(m.has_value()) << m.error().display();
  EXPECT_EQ(base::json::to_string(m->config_json), R"({"a":[1]})");
  // TreeSelection needs the one-key object form; the bare name "Chart" is refused.
  auto t = qm::from_json<qm::TreeSelection>(R"({"Contact":")" + id + "\"}");
  ASSERT_TRUE(t.has_value()) << t.error().display();
  EXPECT_TRUE(std::holds_alternative<qm::ContactId>(t->node));
  EXPECT_FALSE(qm::from_json<qm::TreeSelection>("\"Chart\"").has_value());
}

}  // namespace
