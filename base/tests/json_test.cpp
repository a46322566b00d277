/*
 * Checks base::json's strict parser: member order and duplicates, line and column positions,
 * number kinds, error texts for non-strict input, and the nesting limit. It also covers the writer
 * (number_text, quote, compact and indented to_string) and the typed readers for integers, f64,
 * strings, bools, sequences, optionals and unit variants. StructReader is tested on objects and
 * arrays, with records read through a field callback and BASE_TRY.
 */
#include "base/json.hpp"
#include "base/result.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace json = base::json;

namespace {

// Expects a failure. If parsing succeeds instead, it returns an empty string so the caller's
// comparison fails too.
std::string parse_error(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_FALSE(v.has_value()) << text;
  return v ? std::string() : v.error().display();
}

TEST(JsonParse, KeepsMemberOrderDuplicatesAndPositions) {
  // The object keeps all three members in text order, including the repeated "b".
  auto v = json::parse("{\"b\":1,\n  \"a\": [true, null],\"b\":\"x\"}");
  ASSERT_TRUE(v.has_value()) << v.error().display();
  const json::Object& o = v->as_object();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].key, "b");
  EXPECT_EQ(o[1].key, "a");
  EXPECT_EQ(o[2].key, "b");
  // A map lookup keeps the last of a repeated key.
  EXPECT_EQ(v->find("b")->as_string(), "x");
  EXPECT_EQ(v->find("zzz"), nullptr);
  // Positions: line and bytes before the value on its line; end = after its last byte.
  EXPECT_EQ(o[0].value.start(), (json::Position{1, 5}));
  EXPECT_EQ(o[0].value.end(), (json::Position{1, 6}));
  // Two spaces plus "a" make 5 bytes, so the key ends at column 5.
  EXPECT_EQ(o[1].key_end, (json::Position{2, 5}));
  const json::Value& arr = o[1].value;
  EXPECT_EQ(arr.start(), (json::Position{2, 7}));
  // The array starts after the 7 bytes of  "a":  and spans the 12 bytes of [true, null], ending at
  // 7 + 12 = 19.
  EXPECT_EQ(arr.end(), (json::Position{2, 19}));
  EXPECT_EQ(arr.as_array()[1].start(), (json::Position{2, 14}));
  EXPECT_EQ(v->end(), (json::Position{2, 28}));
}

TEST(JsonParse, NumbersKeepTheirWrittenKind) {
  using T = json::Number::Type;
  struct Case {
    const char* text;
    T type;
    double value;
  } cases[] = {
      {"0", T::PosInt, 0},
      {"18446744073709551615", T::PosInt, 18446744073709551615.0},
      {"18446744073709551616", T::Float, 18446744073709551616.0},  // beyond u64
      {"-1", T::NegInt, -1},
      {"-9223372036854775808", T::NegInt, -9223372036854775808.0},
      {"-9223372036854775809", T::Float, -9223372036854775809.0},
      {"-0", T::Float, -0.0},
      {"6.0", T::Float, 6.0},
      {"1e2", T::Float, 100.0},
      {"-12.0464", T::Float, -12.0464},
      {"1e-400", T::Float, 0.0},  // underflow reads as zero
      {"4.9406564584124654e-324", T::Float, 4.9406564584124654e-324},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text << ": " << v.error().display();
    EXPECT_EQ(v->as_number().type, c.type) << c.text;
    EXPECT_EQ(v->as_number().as_f64(), c.value) << c.text;
  }
  // -0 keeps its sign bit as a Float.
  EXPECT_TRUE(std::signbit(json::parse("-0")->as_number().f));
  // A long text below the smallest subnormal reads as zero; a long one above the largest double
  // is refused, whatever the sign of the written exponent.
  auto tiny = json::parse("-0." + std::string(324, '0') + "1");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(tiny->as_number().f, 0.0);
  EXPECT_TRUE(std::signbit(tiny->as_number().f));
  // 313 ones with E-2 is about 1.1e310 despite the negative exponent. Column 316 is after the last
  // of its 316 bytes.
  EXPECT_EQ(json::parse(std::string(313, '1') + "E-2").error().display(), "number out of range at line 1 column 316");
  EXPECT_EQ(json::parse("18446744073709551615")->as_number().u, UINT64_MAX);
  EXPECT_EQ(json::parse("-9223372036854775808")->as_number().i, INT64_MIN);
}

TEST(JsonParse, RefusesWhatIsNotStrictJson) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\":1} x", "trailing characters at line 1 column 9"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{a:1}", "key must be a string at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"+1", "expected value at line 1 column 1"},
      {"NaN", "expected value at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"1e999", "number out of range at line 1 column 5"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"tab\there\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"ab", "EOF while parsing a string at line 1 column 3"},
      {"\"\xC3(\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},  // encoded surrogate
      {"[\n1,\n", "EOF while parsing a value at line 3 column 0"},
      {"// c\n1", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST(JsonParse, NestingIsLimited) {
  // 127 nested arrays parse; a 128th level is refused at the byte after that bracket.
  std::string ok(127, '['), too_deep(128, '[');
  ok += std::string(127, ']');
  too_deep += std::string(128, ']');
  EXPECT_TRUE(json::parse(ok).has_value());
  EXPECT_EQ(parse_error(too_deep), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonParse, StringEscapesDecode) {
  auto v = json::parse(R"("a\"b\\c\/\b\f\n\r\t\u00e9\ud83d\ude00 ñ")");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->as_string(), "a\"b\\c/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80 \xC3\xB1");
}

// Finite values always get a point or an exponent, so they read back as Float. Non-finite values
// are written as null, and these cases switch to exponent form at 1e16 and below 1e-5.
TEST(JsonWrite, FloatTextIsShortestWithPointZero) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {154.0, "154.0"},
      {0.1, "0.1"},
      {-12.0464, "-12.0464"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e17, "1.5e17"},
      {1e-5, "0.00001"},
      {1.5e-6, "1.5e-6"},
      {123456.789, "123456.789"},
      {0.30000000000000004, "0.30000000000000004"},
      {NAN, "null"},
      {INFINITY, "null"},
      {-INFINITY, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::number_text(c.v), c.text) << c.text;
  // Every finite text reads back to the same value.
  for (double v : {1e300, 5e-324, 2.5e-5, 9007199254740993.0, -1.7976931348623157e308})
    EXPECT_EQ(json::parse(json::number_text(v))->as_number().as_f64(), v);
}

TEST(JsonWrite, QuotesWithStandardEscapesAndRepairsBadUtf8) {
  EXPECT_EQ(json::quote("a\"b\\c\n\t\x01\x7f/é"), "\"a\\\"b\\\\c\\n\\t\\u0001\x7f/é\"");
  // The invalid byte is replaced by U+FFFD (EF BF BD).
  EXPECT_EQ(json::quote("x\xFFy"), "\"x\xEF\xBF\xBDy\"");
  // The repaired text reads back.
  EXPECT_TRUE(json::parse(json::quote("\xC3\x28\xE2\x82")).has_value());
}

TEST(JsonWrite, CompactAndPrettyForms) {
  auto v = json::parse(R"({"a":1,"b":[true,null,-2,"s"],"c":{},"d":[],"e":{"x":0.5}})");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(json::to_string(*v), R"({"a":1,"b":[true,null,-2,"s"],"c":{},"d":[],"e":{"x":0.5}})");
  // The second argument is the indent width; empty containers stay {} and [] on one line.
  EXPECT_EQ(json::to_string(*v, 2),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [\n"
            "    true,\n"
            "    null,\n"
            "    -2,\n"
            "    \"s\"\n"
            "  ],\n"
            "  \"c\": {},\n"
            "  \"d\": [],\n"
            "  \"e\": {\n"
            "    \"x\": 0.5\n"
            "  }\n"
            "}");
  // Writing and reading again gives the same document.
  EXPECT_EQ(*json::parse(json::to_string(*v, 2)), *v);
}

TEST(JsonRead, ScalarTypeErrors) {
  auto val = [](const char* text) { return *json::parse(text); };
  EXPECT_EQ(base::json::read_integer<std::uint32_t>(val("6")).value(), 6u);
  // Integer reads refuse floats even when integral ("6.0", "1e2") and report out-of-range integers
  // as invalid values. A float in an error is shown in its shortest form with .0, so 1e2 appears
  // as "100.0".
  EXPECT_EQ(json::read_integer<std::uint32_t>(val("-1")).error().display(),
            "invalid value: integer `-1`, expected u32 at line 1 column 2");
  EXPECT_EQ(json::read_integer<std::uint32_t>(val("6.0")).error().display(),
            "invalid type: floating point `6.0`, expected u32 at line 1 column 3");
  EXPECT_EQ(json::read_integer<std::int32_t>(val("2147483648")).error().display(),
            "invalid value: integer `2147483648`, expected i32 at line 1 column 10");
  EXPECT_EQ(json::read_integer<std::int32_t>(val("-2147483648")).value(), INT32_MIN);
  EXPECT_EQ(json::read_integer<std::int64_t>(val("1e2")).error().display(),
            "invalid type: floating point `100.0`, expected i64 at line 1 column 3");
  EXPECT_EQ(json::read_f64(val("0")).value(), 0.0);
  EXPECT_EQ(json::read_f64(val("null")).error().display(), "invalid type: null, expected f64 at line 1 column 4");
  EXPECT_EQ(json::read_string(val("\"a\\\"b\"")).value(), "a\"b");
  EXPECT_EQ(json::read_string(val("5")).error().display(),
            "invalid type: integer `5`, expected a string at line 1 column 1");
  EXPECT_EQ(json::read_bool(val("\"true\"")).error().display(),
            "invalid type: string \"true\", expected a boolean at line 1 column 6");
  // Containers are reported before their opening bracket.
  EXPECT_EQ(json::read_string(val(" [1]")).error().display(),
            "invalid type: sequence, expected a string at line 1 column 1");
  EXPECT_EQ(json::read_string(val("{}")).error().display(), "invalid type: map, expected a string at line 1 column 0");
}

TEST(JsonRead, OptionalsAndSequences) {
  auto v = *json::parse(R"([["a","b"],null,[],5])");
  const json::Array& a = v.as_array();
  // read_vec applies the element reader to each item. An error reports the failing element's
  // position: in ["a",1] that is column 6, after the 1.
  auto strings = [](const json::Value& e) { return json::read_vec(e, json::read_string); };
  EXPECT_EQ(strings(a[0]).value(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(strings(a[2])->empty());
  // null is not an empty sequence; its error points after null at column 15.
  EXPECT_EQ(strings(a[1]).error().display(), "invalid type: null, expected a sequence at line 1 column 15");
  // read_optional turns null into an empty optional and passes anything else to the inner reader.
  EXPECT_FALSE(json::read_optional(a[1], json::read_string).value().has_value());
  EXPECT_EQ(json::read_optional(a[3], json::read_string).error().message(),
            "invalid type: integer `5`, expected a string");
  auto nested = *json::parse(R"(["a",1])");
  EXPECT_EQ(strings(nested).error().display(), "invalid type: integer `1`, expected a string at line 1 column 6");
}

TEST(JsonRead, UnitVariants) {
  static constexpr std::array<std::string_view, 3> names{"tropical", "sidereal", "whole-sign"};
  auto read = [](const char* text) {
    return json::read_text(text, [](const json::Value& v) { return json::read_unit_variant(v, names); });
  };
  EXPECT_EQ(read("\"sidereal\"").value(), 1u);
  EXPECT_EQ(read("{\"whole-sign\":null}").value(), 2u);
  // Names match case-sensitively, and the error lists every name in order.
  EXPECT_EQ(read("\"Sidereal\"").error().display(),
            "unknown variant `Sidereal`, expected one of `tropical`, `sidereal`, `whole-sign` at line 1 column 10");
  // An unknown key in object form is reported after the key, at column 4.
  EXPECT_EQ(read("{\"x\":null}").error().display(),
            "unknown variant `x`, expected one of `tropical`, `sidereal`, `whole-sign` at line 1 column 4");
  EXPECT_EQ(read("{\"tropical\":1}").error().display(), "invalid type: integer `1`, expected unit at line 1 column 13");
  // For null, numbers, booleans and arrays, the error is "expected value" at column 1, whatever
  // the text. An empty object and one with two members give the same message.
  for (const char* text : {"null", "1", "true", "[\"tropical\"]"})
    EXPECT_EQ(read(text).error().display(), "expected value at line 1 column 1") << text;
  EXPECT_EQ(read("{}").error().message(), "expected value");
  EXPECT_EQ(read("{\"tropical\":null,\"sidereal\":null}").error().message(), "expected value");
  EXPECT_EQ(read("\"sidereal\" x").error().display(), "trailing characters at line 1 column 12");
  // Fewer names, fewer words.
  static constexpr std::array<std::string_view, 2> two{"a", "b"};
  // With only two names, the list reads "`a` or `b`" instead of "one of".
  EXPECT_EQ(json::read_unit_variant(*json::parse("\"c\""), two).error().message(),
            "unknown variant `c`, expected `a` or `b`");
}

struct Rec {
  std::int32_t a = 0;
  std::string b;
  bool c = true;
};

std::expected<Rec, json::Error> read_rec(const json::Value& v, bool deny_unknown = false) {
  // true marks a field that must appear: a missing `a` or `b` is an error, while a missing `c`
  // keeps its default.
  static constexpr json::FieldSpec fields[] = {{"a", true}, {"b", true}, {"c", false}};
  Rec out;
  json::StructReader reader("Rec", fields);
  if (deny_unknown) reader.deny_unknown_fields();
  // The callback gets the field's index in `fields` and its value. BASE_TRY returns the first
  // error from read_rec at once, leaving `out` unused.
  BASE_TRY(reader.read(v, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
    switch (i) {
      case 0: out.a = BASE_TRY(json::read_integer<std::int32_t>(f)); break;
      case 1: out.b = BASE_TRY(json::read_string(f)); break;
      case 2: out.c = BASE_TRY(json::read_bool(f)); break;
      default: break;  // the reader passes only indices of `fields`
    }
    return {};
  }));
  return out;
}

std::string rec_error(const char* text, bool deny_unknown = false) {
  auto r = json::read_text(text, [&](const json::Value& v) { return read_rec(v, deny_unknown); });
  EXPECT_FALSE(r.has_value()) << text;
  return r ? std::string() : r.error().display();
}

TEST(JsonRead, StructsFromObjectsAndArrays) {
  // Unknown fields such as "zz" are skipped unless denied, and fields may come in any order. In
  // array form, fields are taken by position.
  auto r = json::read_text(R"({"zz":[1,{"q":2}],"b":"x","a":-3})", [](const json::Value& v) { return read_rec(v); });
  ASSERT_TRUE(r.has_value()) << r.error().display();
  EXPECT_EQ(r->a, -3);
  EXPECT_EQ(r->b, "x");
  EXPECT_TRUE(r->c);  // missing optional field keeps its default
  auto p = json::read_text(R"([7,"y"])", [](const json::Value& v) { return read_rec(v); });
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->a, 7);
  EXPECT_EQ(p->b, "y");

  struct Case {
    const char* text;
    const char* error;
    bool deny = false;
  } cases[] = {
      {R"({"a":1})", "missing field `b` at line 1 column 7"},
      {R"({})", "missing field `a` at line 1 column 2"},
      {R"({"a":1,"a":2,"b":"x"})", "duplicate field `a` at line 1 column 10"},
      // Errors come in the order of the text: the bad value before the duplicate.
      {R"({"b":5,"a":1,"a":2})", "invalid type: integer `5`, expected a string at line 1 column 6"},
      {R"({"a":1,"b":"x","q":0})", "unknown field `q`, expected one of `a`, `b`, `c` at line 1 column 18", true},
      {R"([1])", "invalid length 1, expected struct Rec with 3 elements at line 1 column 3"},
      {R"([1,"x",true,4])", "trailing characters at line 1 column 13"},
      {R"("rec")", "invalid type: string \"rec\", expected struct Rec at line 1 column 5"},
      {R"(null)", "invalid type: null, expected struct Rec at line 1 column 4"},
      {"{\n  \"a\": 1,\n  \"c\": 0\n}", "invalid type: integer `0`, expected a boolean at line 3 column 8"},
      {"{\n  \"a\": 1\n  }", "missing field `b` at line 3 column 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(rec_error(c.text, c.deny), c.error) << c.text;
}

}  // namespace
