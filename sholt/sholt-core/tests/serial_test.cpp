/*
 * Checks JSON reading and writing for the configuration model and its wire form. It covers round
 * trips of Config and WireConfig, fields that may be left out in favour of defaults and the exact
 * error text for malformed or out-of-range input. Stored wire texts must rewrite byte for byte,
 * and property kinds the wire lacks are dropped. Errors are compared through display(), so changes
 * to message wording or positions break these tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sholt_core/serial.hpp"

namespace sholt_core {
namespace {

// Expects the parse to fail and returns the displayed error. On an unexpected success it records a
// failure and returns an empty string, so the caller's comparison fails as well.
template <class T>
std::string read_error_of(std::string_view text) {
  auto r = from_json<T>(text);
  EXPECT_FALSE(r) << text;
  return r ? std::string() : r.error().display();
}

TEST(Serial, ConfigRoundTrip) {
  Config c = Config::preset();
  c.avisos = c.avisos.con({"correo", false, true});
  c.surfaces[0].reserve = false;
  c.surfaces[0].cards = {FloatingCard{{WidgetSpec{"clock", {}}}, std::nullopt, {1.5f, 2, 3, 4}}};
  c.surfaces[0].left[0] =
      c.surfaces[0].left[0].with("n", Prop::Int{-7}).with("f", Prop::Float{80.0}).with("b", Prop::Bool{true});
  c.general.ubicacion.localidades = {{"Lima", {-12.05, -77.04}}};
  std::string text = to_json(c);
  EXPECT_NE(text.find("\"opacity\": 0.62,"), std::string::npos);  // a float's own digits
  // A Float of 80 is written with a decimal point, which the round trip needs to read it back as
  // Float and not Int.
  EXPECT_NE(text.find("\"f\": 80.0"), std::string::npos);
  auto back = from_json<Config>(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, c);

  // The wire form round trips on its own as well, through its own to_json and from_json.
  WireConfig wire = to_wire(c);
  auto wire_back = from_json<WireConfig>(to_json(wire));
  ASSERT_TRUE(wire_back) << wire_back.error().display();
  EXPECT_EQ(*wire_back, wire);
}

TEST(Serial, NamedTextDefaultsOnly) {
  Config d;
  std::string text = to_json(d.general);
  for (std::string_view key :
       {"\"timezone\": \"auto\",", "\"menu_style\": \"list\",", "\"dravo_key\": \"Alt+Enter\","}) {
    // Each key is cut together with its trailing comma so the text stays valid JSON; each missing
    // field reads back as its default.
    std::string cut = text;
    cut.erase(cut.find(key), key.size());
    auto g = from_json<General>(cut);
    ASSERT_TRUE(g) << key << g.error().display();
    EXPECT_EQ(*g, d.general);
  }
  std::string no_size = text;
  // 19 is the length of "\"clock_size\": 22.0,"; clock_size has no default, so removing it is an
  // error.
  no_size.erase(no_size.find("\"clock_size\": 22.0,"), 19);
  // Only the first 28 characters are compared, because the message goes on to give a position.
  EXPECT_EQ(read_error_of<General>(no_size).substr(0, 28), "missing field `clock_size` a");

  std::string surface = to_json(Surface{});
  // 14 is the length of "\"output\": \"*\","; a missing output reads back as the default Surface's
  // value.
  surface.erase(surface.find("\"output\": \"*\","), 14);
  EXPECT_EQ(from_json<Surface>(surface).value(), Surface{});
}

TEST(Serial, BadInput) {
  // An array is read field by field, so its first element is checked against General.
  EXPECT_EQ(read_error_of<Config>("[1]"), "invalid type: integer `1`, expected struct General at line 1 column 2");
  EXPECT_EQ(read_error_of<Surface>("true"), "invalid type: boolean `true`, expected struct Surface at line 1 column 4");
  // WireProp must be an object whose single key names the variant.
  EXPECT_EQ(read_error_of<WireProp>("7"), "invalid type: integer `7`, expected enum WireProp at line 1 column 1");
  EXPECT_EQ(read_error_of<WireProp>(R"({"Long": 7})"),
            "unknown variant `Long`, expected one of `Bool`, `Int`, `Float`, `Text` at line 1 column 7");
  // 9223372036854775808 is 2^63, one past the largest i64.
  EXPECT_EQ(read_error_of<WireProp>(R"({"Int": 9223372036854775808})"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 27");
  // Each property pair must be a two-element array.
  EXPECT_EQ(read_error_of<WireWidget>(R"({"kind": "x", "props": [["max"]]})"),
            "invalid length 1, expected a tuple of size 2 at line 1 column 31");
  EXPECT_EQ(read_error_of<progreso::EstadoTransferencia>(R"("hecha")"),
            "unknown variant `hecha`, expected one of `pendiente`, `en_curso`, `terminada`, `fallida`, `cancelada` at "
            "line 1 column 7");
  EXPECT_EQ(from_json<progreso::EstadoTransferencia>(R"("terminada")").value(),
            progreso::EstadoTransferencia::Terminada);
  // null matches none of Prop's alternatives.
  EXPECT_EQ(read_error_of<WidgetSpec>(R"({"kind": "x", "props": {"a": null}})"),
            "data did not match any variant of untagged enum Prop at line 1 column 33");
  // placement must hold exactly four numbers.
  EXPECT_EQ(read_error_of<FloatingCard>(R"({"widgets": [], "title": null, "placement": [1, 2, 3]})"),
            "invalid length 3, expected an array of length 4 at line 1 column 53");

  // Numbers out of range: a float past the f32 range, an integer past i32.
  std::string text = to_json(Config::preset());
  std::string big = text;
  // 17 is the length of "\"thickness\": 40.0"; 1e39 lies beyond the largest f32, so the value is
  // rejected rather than turned into infinity.
  big.replace(big.find("\"thickness\": 40.0"), 17, "\"thickness\": 1e39");
  EXPECT_NE(read_error_of<Config>(big).find("invalid value: floating point `1e39`, expected f32"), std::string::npos);
  std::string wide = text;
  // 10 is the length of "\"aux_a\": 0"; 2147483648 is 2^31, one past the largest i32.
  wide.replace(wide.find("\"aux_a\": 0"), 10, "\"aux_a\": 2147483648");
  EXPECT_NE(read_error_of<Config>(wide).find("expected i32"), std::string::npos);
  std::string kind = text;
  // Variant names are case sensitive, so "Bar" is unknown.
  kind.replace(kind.find("\"kind\": \"bar\""), 13, "\"kind\": \"Bar\"");
  EXPECT_NE(read_error_of<Config>(kind).find("unknown variant `Bar`"), std::string::npos);
  std::string anchor = text;
  // 18 is the length of "\"anchor\": \"bottom\""; an anchor given as a number is rejected.
  anchor.replace(anchor.find("\"anchor\": \"bottom\""), 18, "\"anchor\": 1");
  EXPECT_NE(read_error_of<Config>(anchor).find("expected enum Anchor"), std::string::npos);

  // Text cut to nothing, one character, half or all but the last character fails to parse.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, text.size() / 2, text.size() - 1})
    EXPECT_FALSE(from_json<Config>(text.substr(0, cut))) << cut;
  EXPECT_FALSE(from_json<WireConfig>(std::string(300, '[')));
  // A string that is not valid UTF-8 is rejected.
  EXPECT_FALSE(from_json<WidgetSpec>("{\"kind\": \"\xc3\", \"props\": {}}"));
  // Trailing text after the JSON value is an error.
  EXPECT_FALSE(from_json<Config>(text + "x"));
}

TEST(Serial, StoredWireTextsWriteBackByteForByte) {
  const char* dir = std::getenv("SHOLT_WIRE_SEEDS");
  // The directory comes from the environment; without it the test stops here.
  ASSERT_NE(dir, nullptr) << "run through ctest, which names the stored texts";
  for (const char* name : {"mac", "small", "suite"}) {
    std::ifstream in(std::filesystem::path(dir) / name, std::ios::binary);
    // The whole file is read as raw bytes so the comparison below is exact.
    std::string text{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(text.empty()) << name;
    auto wire = from_json<WireConfig>(text);
    ASSERT_TRUE(wire) << name << ": " << wire.error().display();
    // Writing the parsed wire config must reproduce the stored bytes exactly, so any change in
    // field order, spacing or number format fails here.
    EXPECT_EQ(to_json(*wire), text) << name;
    Config c = from_wire(*wire);
    EXPECT_EQ(from_json<Config>(to_json(c)).value(), c) << name;
  }
}

// A property holds a form value; the kinds no widget reads stay out of both written forms, so
// what is written always reads back.
TEST(Serial, PropertiesOfOtherKindsAreLeftOut) {
  WidgetSpec w = WidgetSpec{"clock", {}}
                     .with("format", Prop::Text{"%H"})
                     .with("list", formik::FieldValue::List{{"a"}})
                     .with("choice", formik::FieldValue::Choice{"x"})
                     .with("unset", formik::FieldValue::Unset{});
  const WidgetSpec kept = WidgetSpec{"clock", {}}.with("format", Prop::Text{"%H"});
  // The list, choice and unset properties are dropped from JSON, from the wire form and on reading
  // back, leaving only "format".
  EXPECT_EQ(to_json(w), to_json(kept));
  EXPECT_EQ(from_json<WidgetSpec>(to_json(w)).value(), kept);
  EXPECT_EQ(to_wire(w), to_wire(kept));
  // A Choice property is not read as text, so str_prop gives the fallback.
  EXPECT_EQ(w.str_prop("choice", "none"), "none");
}

}  // namespace
}  // namespace sholt_core
