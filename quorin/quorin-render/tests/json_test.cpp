/*
 * Checks the text form of render models and drawing commands. Text written by to_json and read
 * back by from_json must compare equal, and in the compact form it must write the same text again.
 * every_field and every_command build inputs that use every optional field, record kind and
 * command kind, with awkward values such as escaped quotes, non-ASCII text, negative zero and the
 * largest unsigned 64-bit number. Further tests pin exact field names and float spelling. They
 * also require the reader to accept the positional array form and absent optionals, and to refuse
 * each malformed text with a message that gives its line and column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "quorin_render/json.hpp"
#include "quorin_render/sphere.hpp"
#include "quorin_render/wheel.hpp"

namespace json_test {

using namespace quorin_render;
using draw::DrawCommand;
using draw::Rgba;

// The fixture's chart with every optional field and record kind filled in at least once.
RenderModel every_field() {
  // The fixture supplies the layers, and the edits below index layers[2].glyphs[0], so it must
  // provide at least three layers with a glyph in the third.
  RenderModel m = fixture::full_chart();
  m.chart_id = quorin_model::ChartId::create();
  m.title = "Lima, PE · 1990-06-21";
  m.layers[2].glyphs[0].label = "13.2°";
  m.layers[2].glyphs[0].dignity = "+";
  Layer ring;
  ring.name = "pd_direct";
  ring.kind = LayerKind::Bodies;
  ring.order = 10;
  // A longitude past 360 and a set house byte must come back unchanged, not reduced or dropped.
  ring.glyphs.push_back(Glyph{"asc", std::nullopt, std::nullopt, 361.5f, std::uint8_t{12}, true});
  m.layers.push_back(ring);
  // Accented letters and embedded double quotes exercise string escaping in both directions.
  m.overlays = {{"transit", "Tránsitos"}, {"progression", "Progresiones \"secundarias\""}};
  // 0.1 + 0.2 is not exactly 0.3 as a double, so equality after reading back needs digits that
  // round-trip exactly; the last entry leaves its optional flag empty.
  m.aspect_summary = {{"natal", "sun", "venus", "conjunction", 4.9, true},
                      {"natal", "moon", "saturn", "sextile", 0.1 + 0.2, false},
                      {"transit", "sun", "mars", "square", 1e-7, std::nullopt}};
  m.uranian_groups = {{{"sun", "moon", "mc"}, 44.125}};
  m.rq_triggers = {{"sun", "asc", 100.5f, 101.25f, 0.75f, RqDirection::Converse, true},
                   {"moon", "mc", 8.3f, 9.0f, 0.7f, RqDirection::Direct, false}};
  // 32 values 1, 0.5, 0.333…, most of them not exact in binary.
  for (int k = 1; k <= 32; ++k) m.harmonic_spectrum.push_back(1.0f / static_cast<float>(k));
  // This is 2^64 − 1, which a double cannot hold exactly, so reading it back equal shows it was
  // not passed through a double.
  m.compute_ms = 18'446'744'073'709'551'615u;
  m.harmonic = 7;
  m.chart_kind = quorin_model::ChartKind::SolarReturn;
  return m;
}

std::vector<DrawCommand> every_command() {
  // Fractional channels and a partial alpha make colour floats part of the round trip.
  const Rgba red{1, 0, 0, 1}, glass{0.1f, 0.2f, 0.3f, 0.35f};
  // Covers every command kind, each optional both set and empty, -0.0, 1e-7 and 3e9, text with
  // markup and quote characters, and a polygon with no points.
  return {
      DrawCommand::Circle{1.5f, 2, 3, 0.5f, std::nullopt, glass},
      DrawCommand::Circle{-0.0f, 1e-7f, 3e9f, 0, red, std::nullopt},
      DrawCommand::Line{0, 1, 2, 3, red, 1.25f, std::nullopt},
      DrawCommand::Line{4, 5, 6, 7, glass, 0.7f, std::pair{3.0f, 2.5f}},
      DrawCommand::Text{draw::TextAnchor::End, 10, 20, 11.5f, glass, "A<B & \"C\" ♈ 13°12'"},
      DrawCommand::Polygon{0.8f, red, std::nullopt, {{1, 2}, {3.5f, -4}}},
      DrawCommand::Polygon{0, std::nullopt, glass, {}},
      DrawCommand::Path{1.2f, red, std::nullopt, R"(M 1 2 L 3 4 "q")"},
      DrawCommand::RadialGradient{300, 300, 120, glass, Rgba{0, 0, 0, 0}},
  };
}

TEST(TextForm, RenderModelsReadBackEqual) {
  const RenderModel m = every_field();
  const std::string text = to_json(m);
  const auto back = from_json<RenderModel>(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, m);
  // Writing the value read back must give byte-identical text, so the output has to be
  // deterministic.
  EXPECT_EQ(to_json(*back), text);

  // The indented form, and a freshly built model (every list empty, no title), read back too.
  base::json::Writer pretty(2);
  write_json(pretty, m);
  EXPECT_EQ(from_json<RenderModel>(pretty.text()), m);
  const RenderModel empty;
  EXPECT_EQ(from_json<RenderModel>(to_json(empty)), empty);
}

TEST(TextForm, DrawingCommandsReadBackEqual) {
  using Cmds = std::vector<DrawCommand>;
  const RenderModel m = every_field();
  // The wheel and sphere composers' output for the same model is round-tripped too, so every field
  // they set is covered.
  for (const Cmds& cmds : {every_command(), draw::compose_wheel(m, draw::CompositionOpts::defaults()),
                           sphere3d::compose::compose_sphere(m, {30, 50}, sphere3d::SphereOpts::defaults())}) {
    // An empty list would make the checks below pass trivially.
    ASSERT_FALSE(cmds.empty());
    const std::string text = to_json(cmds);
    const auto back = from_json<Cmds>(text);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, cmds);
  }
}

// Whole floats keep a trailing .0, 0.72f prints as 0.72 rather than its full float expansion,
// empty optionals are null, and a variant is an object keyed by its name.
TEST(TextForm, FieldNamesVariantsAndShortFloats) {
  EXPECT_EQ(
      to_json(DrawCommand{DrawCommand::Circle{1.5f, 2, 0.72f, 0.5f, std::nullopt, Rgba{1, 0, 0, 0.35f}}}),
      R"({"Circle":{"cx":1.5,"cy":2.0,"r":0.72,"stroke_width":0.5,"stroke":null,"fill":{"r":1.0,"g":0.0,"b":0.0,"a":0.35}}})");
  // A struct variant with no fields writes as an empty object.
  EXPECT_EQ(to_json(Geometry{Geometry::Ring{}}), R"({"Ring":{}})");
  EXPECT_EQ(to_json(Geometry{Geometry::Angles{{0, 30.5f}}}), R"({"Angles":[0.0,30.5]})");
  EXPECT_EQ(to_json(Glyph{"h1", std::nullopt, std::nullopt, 362, std::uint8_t{1}, false}),
            R"({"key":"h1","label":null,"dignity":null,"lon":362.0,"house":1,"retrograde":false})");
  // An enum field writes as its name string.
  EXPECT_EQ(to_json(RqTrigger{"sun", "asc", 1, 2, 1, RqDirection::Converse, false}),
            R"({"directed":"sun","target":"asc","target_lon":1.0,"directed_lon":2.0,"separation":1.0,)"
            R"("direction":"Converse","converging":false})");
}

TEST(TextForm, ReadersTakeTheArrayFormAndLeaveOutAbsentOptionals) {
  // Label, dignity and house are absent from the text and read back as empty optionals.
  EXPECT_EQ(from_json<Glyph>(R"({"key":"sun","lon":12.5,"retrograde":true})"),
            (Glyph{"sun", std::nullopt, std::nullopt, 12.5f, std::nullopt, true}));
  // A struct may also arrive as an array, with its values in field order.
  EXPECT_EQ(from_json<PointMark>(R"(["Mean Node","north_node",18.25])"),
            (PointMark{"Mean Node", "north_node", 18.25f}));
  // A six-element array for Line leaves the trailing optional dash empty.
  EXPECT_EQ(from_json<DrawCommand>(R"({"Line":[0,1,2,3,{"r":1,"g":1,"b":1,"a":1},2]})"),
            (DrawCommand{DrawCommand::Line{0, 1, 2, 3, Rgba{1, 1, 1, 1}, 2, std::nullopt}}));
  // An empty array is accepted for a struct variant with no fields.
  EXPECT_EQ(from_json<Geometry>(R"({"Ring":[]})"), (Geometry{Geometry::Ring{}}));
}

// Columns are 1-based and mark where parsing stopped; in {"Square":{}}, for example, column 9 is
// the closing quote of the unknown name.
TEST(TextForm, BadTextsAreRefusedWithThePlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case commands[] = {
      {R"({"Square":{}})",
       "unknown variant `Square`, expected one of `Circle`, `Line`, `Text`, `Polygon`, `Path`, "
       "`RadialGradient` at line 1 column 9"},
      {R"("Circle")", "invalid type: unit variant, expected struct variant at line 1 column 8"},
      {R"({"Circle":{"cx":1,"cy":2,"stroke_width":1}})", "missing field `r` at line 1 column 42"},
      {R"({"Line":{"x1":0,"y1":0,"x2":1,"y2":1,"color":{"r":1,"g":1,"b":1,"a":1},"width":1,"dash":[1]}})",
       "invalid length 1, expected a tuple of size 2 at line 1 column 91"},
      {R"({"Text":{"anchor":"Left","x":0,"y":0,"size":9,"color":[1,1,1,1],"text":""}})",
       "unknown variant `Left`, expected one of `Start`, `Middle`, `End` at line 1 column 24"},
      {R"({"Path":{"stroke_width":"1","d":""}})", "invalid type: string \"1\", expected f32 at line 1 column 27"},
  };
  for (const Case& c : commands) {
    const auto r = from_json<DrawCommand>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().display(), c.error) << c.text;
  }
  const Case models[] = {
      {R"({"label":"x"})", "missing field `chart_id` at line 1 column 13"},
      {R"({"Lines":[{"aspect":"trine"}]})", "missing field `body_a` at line 1 column 28"},
      {R"({"Angles":[1,null]})", "invalid type: null, expected f32 at line 1 column 17"},
      {R"("Ring")", "invalid type: unit variant, expected struct variant at line 1 column 6"},
      {R"({"Ring":{}} x)", "trailing characters at line 1 column 13"},
  };
  // Only the first case is read as a whole model; the remaining cases are read as Geometry.
  EXPECT_EQ(from_json<RenderModel>(models[0].text).error().display(), models[0].error);
  for (const Case& c : std::span(models).subspan(1)) {
    const auto r = from_json<Geometry>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().display(), c.error) << c.text;
  }
  // A glyph's house is a byte; an angle layer kind is a name.
  EXPECT_FALSE(from_json<Glyph>(R"({"key":"h1","lon":1,"house":256,"retrograde":false})"));
  // LayerKind is read by name, not by its integer value.
  EXPECT_FALSE(from_json<LayerKind>("2"));
}

}  // namespace json_test
