/*
 * Checks formik's JSON reading and writing. A schema that uses every control kind must write and
 * read back equal. Malformed texts must fail with exact messages that name the expected shape,
 * line and column. sample() supplies the round-trip input, and the check lambda compares each
 * failure message in full.
 */
#include <gtest/gtest.h>

#include "formik/serial.hpp"

namespace formik {
namespace {

// Covers section icon and help, a slider, a dropdown, a list, a table with row actions, inline
// actions over an Unset value, a negative integer, and a radio button inside a subsection.
Schema sample() {
  return Schema().section(
      Section("a", "A")
          .icon("▦")
          .help("h")
          .field(Field("s", "S", FieldValue::Float{0.5}, Control::Slider{0, 1, 0.05}).help("x"))
          .field(Field::dropdown("d", "D", "two", {{"one", "1"}, {"two", "2"}}))
          .field(Field("l", "L", FieldValue::List{{"a", "b"}}, Control::List{"add"}))
          .field(Field("t", "T", FieldValue::Table{{{"1", "2"}}},
                       Control::Table{{{"c0", "C0"}, {"c1", "C1"}}, {{"del", "Borrar"}}}))
          .field(Field("u", "U", FieldValue::Unset{}, Control::InlineActions{{{"go", "Ir"}}}))
          .field(Field("n", "N", FieldValue::Int{-3}, Control::Number{}))
          .subsection(Section("b", "B").field(Field("c", "C", FieldValue::Choice{"x"}, Control::Radio{{{"x", "X"}}}))));
}

TEST(FormikSerial, RoundTrip) {
  Schema s = sample();
  std::string text = to_json(s);
  auto back = from_json<Schema>(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, s);
  // A path is written as a pretty-printed JSON array of its segments. An empty string segment
  // reads back as the path of "a.".
  EXPECT_EQ(to_json(FieldPath::from("a.b")), "[\n  \"a\",\n  \"b\"\n]");
  EXPECT_EQ(from_json<FieldPath>(R"(["a", ""])").value(), FieldPath::from("a."));
  // A payload-free variant such as Toggle is read from an object whose value is null.
  EXPECT_EQ(from_json<Control>(R"({"Toggle": null})").value(), Control(Control::Toggle{}));
  // Help texts, icons and subsections may be left out.
  auto f = from_json<Field>(R"({"id":"x","label":"X","control":"Text","value":{"Text":"v"}})");
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, Field::text("x", "X", "v"));
}

TEST(FormikSerial, ErrorsNameTheShape) {
  // Generic so that one lambda serves every target type. The third argument only labels which case
  // failed.
  auto check = [](auto r, const std::string& expected, std::string_view what) {
    ASSERT_FALSE(r) << what;
    EXPECT_EQ(r.error().display(), expected) << what;
  };
  // An empty array is refused with a message saying Schema expects one element.
  check(from_json<Schema>("[]"), "invalid length 0, expected struct Schema with 1 elements at line 1 column 2",
        "schema");
  check(from_json<Field>("5"), "invalid type: integer `5`, expected struct Field at line 1 column 1", "field");
  check(from_json<Control>("5"), "invalid type: integer `5`, expected enum Control at line 1 column 1", "control");
  check(from_json<Control>(R"({"Slider": {"min": 0, "max": 1}})"), "missing field `step` at line 1 column 31",
        "slider");
  check(from_json<Control>(R"({"Slider": 3})"),
        "invalid type: integer `3`, expected struct variant Control::Slider at line 1 column 12", "slider kind");
  // A bare string reads as a unit variant, which is refused because Slider carries fields.
  check(from_json<Control>(R"("Slider")"), "invalid type: unit variant, expected struct variant at line 1 column 8",
        "bare slider");
  // The message lists all eight FieldValue variant names in their declared order.
  check(from_json<FieldValue>(R"({"Nope": 1})"),
        "unknown variant `Nope`, expected one of `Bool`, `Int`, `Float`, `Text`, `Choice`, `Unset`, `List`, `Table` "
        "at line 1 column 7",
        "variant");
  check(from_json<FieldValue>(R"({"Int": 1.5})"),
        "invalid type: floating point `1.5`, expected i64 at line 1 column 11", "payload");
  // A path must be an array; its dotted text form is refused.
  check(from_json<FieldPath>(R"("a.b")"),
        "invalid type: string \"a.b\", expected tuple struct FieldPath at line 1 column 5", "path");
  check(from_json<EnumOption>(R"({"value": "x"})"), "missing field `label` at line 1 column 14", "option");
  check(from_json<Column>(R"({"id": "x", "label": 1})"),
        "invalid type: integer `1`, expected a string at line 1 column 22", "column");
  check(from_json<Section>(R"({"id":"a","title":"A","fields":[],"subsections":[{"id":"b"}]})"),
        "missing field `title` at line 1 column 59", "nested");
  // The byte 0xff cannot occur in UTF-8, so reading the string fails.
  EXPECT_FALSE(from_json<FieldValue>("{\"Text\": \"\xff\"}"));  // not UTF-8
  // Two hundred unclosed brackets must fail to read.
  std::string deep(200, '[');
  EXPECT_FALSE(from_json<Schema>(deep));
  // A schema text cut off after 40 characters must fail.
  EXPECT_FALSE(from_json<Schema>(to_json(sample()).substr(0, 40)));
}

}  // namespace
}  // namespace formik
