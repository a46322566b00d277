/*
 * Checks the typed readers of base::json_record on parsed values: enums by name table, a variant's
 * payload, a unit variant, a fixed-length array, an optional string and a string list. It also
 * covers put and done_or and map reading. read_as picks a reader by name and returns either the
 * value as text or the error's display, so one table lists input and expected output.
 */
#include "base/json_record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace json_record_test {

namespace json = base::json;

enum class Edge { Top, Bottom };
// A name's index in the table is its enum value: "top" is Edge::Top.
constexpr std::array<std::string_view, 2> edge_names{"top", "bottom"};
constexpr std::array<std::string_view, 2> shape_names{"Dot", "Ring"};

// The value read back as text, or the error's display: one column of the table below.
template <class T>
std::string shown(const json::Read<T>& r, std::function<std::string(const T&)> text) {
  // display() is the error's message followed by "at line L column C".
  return r ? text(*r) : r.error().display();
}

// Any name not matched below, such as "strings", falls through to read_strings.
std::string read_as(std::string_view reader, const json::Value& v) {
  if (reader == "unit_enum")
    return shown<Edge>(json::read_unit_enum<Edge>(v, "Edge", edge_names),
                       [](Edge e) { return std::string(edge_names[static_cast<std::size_t>(e)]); });
  if (reader == "payload") {
    auto var = json::read_enum(v, "Shape", shape_names);
    if (!var) return var.error().display();
    // Gives a pointer to the payload inside {"Ring": ...}; a bare "Ring" has none and fails.
    return shown<const json::Value*>(json::payload_of(v, *var, "newtype variant"),
                                     [](const json::Value* p) { return json::to_string(*p); });
  }
  if (reader == "unit") {
    auto var = json::read_enum(v, "Shape", shape_names);
    if (!var) return var.error().display();
    // A bare name or a one-member object with null counts as having no payload; any other payload
    // fails.
    auto done = json::no_payload(*var);
    return done ? std::string(shape_names[var->index]) : done.error().display();
  }
  if (reader == "array")
    return shown<std::array<std::int32_t, 2>>(json::read_array<std::int32_t, 2>(v, json::read_integer<std::int32_t>),
                                              [](const auto& a) { return std::to_string(a[0] + a[1]); });
  if (reader == "optional")
    return shown<std::optional<std::string>>(json::read_optional_string(v),
                                             [](const auto& s) { return s ? *s : std::string("none"); });
  return shown<std::vector<std::string>>(json::read_strings(v), [](const auto& l) {
    std::string out;
    for (const std::string& s : l) out += s + ";";
    return out;
  });
}

TEST(JsonRecord, ReadersAndTheirErrors) {
  struct Case {
    const char* reader;
    const char* text;
    const char* expected;
  };
  // Errors on scalars point after their last byte ("left" ends at column 6). Type errors on
  // containers point at their start ("[]" at column 0), while a length error points after the
  // closing bracket ("[3]" at column 3).
  const Case cases[] = {
      {"unit_enum", R"("bottom")", "bottom"},
      {"unit_enum", R"({"top": null})", "top"},
      {"unit_enum", "1", "invalid type: integer `1`, expected enum Edge at line 1 column 1"},
      {"unit_enum", R"("left")", "unknown variant `left`, expected `top` or `bottom` at line 1 column 6"},
      {"payload", R"({"Ring": [1]})", "[1]"},
      {"payload", R"("Ring")", "invalid type: unit variant, expected newtype variant at line 1 column 6"},
      {"payload", "[]", "invalid type: sequence, expected enum Shape at line 1 column 0"},
      {"unit", R"("Dot")", "Dot"},
      {"unit", R"({"Dot": null})", "Dot"},
      {"unit", R"({"Dot": 2})", "invalid type: integer `2`, expected unit at line 1 column 9"},
      {"array", "[3, 4]", "7"},
      {"array", "[3]", "invalid length 1, expected an array of length 2 at line 1 column 3"},
      {"array", "3", "invalid type: integer `3`, expected an array of length 2 at line 1 column 1"},
      {"array", R"([3, "4"])", "invalid type: string \"4\", expected i32 at line 1 column 7"},
      {"optional", "null", "none"},
      {"optional", R"("x")", "x"},
      {"strings", R"(["a", "b"])", "a;b;"},
      {"strings", R"(["a", 1])", "invalid type: integer `1`, expected a string at line 1 column 7"},
  };
  for (const Case& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(read_as(c.reader, *v), c.expected) << c.reader << " " << c.text;
  }
}

TEST(JsonRecord, PutStoresOnlyAValue) {
  std::string field = "before";
  // put stores a successful read into the field.
  EXPECT_TRUE(json::put(field, json::Read<std::string>("after")));
  EXPECT_EQ(field, "after");
  // A failed read leaves the field at its previous value. message() is the error text without a
  // position.
  auto failed = json::put(field, json::read_string(json::Value(1)));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(field, "after");
  // done_or passes an error through unchanged and turns Done into the value given.
  EXPECT_EQ(json::done_or(std::move(failed), std::string("record")).error().message(),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(json::done_or(json::Done{}, std::string("record")).value(), "record");
}

TEST(JsonRecord, MapsKeepTheLastOfARepeatedKeyAndSeeEachKey) {
  std::vector<std::string> keys;
  auto read = [&](std::string_view text) {
    // The callback runs for every member in text order, repeats included, while the resulting map
    // keeps the last value of a repeated key.
    return json::read_map(*json::parse(text), [&](const json::Member& m) {
      keys.push_back(m.key);
      return json::read_bool(m.value);
    });
  };
  auto m = read(R"({"b": true, "a": false, "b": false})");
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (std::map<std::string, bool>{{"a", false}, {"b", false}}));
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "b"}));
  EXPECT_EQ(read("[]").error().display(), "invalid type: sequence, expected a map at line 1 column 0");
  EXPECT_EQ(read(R"({"a": 1})").error().display(), "invalid type: integer `1`, expected a boolean at line 1 column 7");

  json::Writer w;
  // Writes the list compactly, with no spaces.
  json::write_strings(w, {"x", "y"});
  EXPECT_EQ(w.text(), R"(["x","y"])");
}

}  // namespace json_record_test
