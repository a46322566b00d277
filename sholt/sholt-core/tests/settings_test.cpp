/*
 * Checks Config::apply and apply_surface_field, which write one value into the config by a
 * section.field path. Numbers are clamped to each field's range, and a value of the wrong kind is
 * ignored while still reporting success. Surface paths take the form surfaceN, and unknown paths
 * produce a fixed error message. Enum fields read their ids, in some cases with a fallback for
 * unknown text. The settings schema built from a config gets one section per surface with fields
 * that depend on the surface kind, and every field it lists must be accepted by apply.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sholt_core/config.hpp"
#include "sholt_core/settings.hpp"

namespace sholt_core {
using formik::FieldPath;
using formik::FieldValue;

namespace {

// Parses the path text with FieldPath::from before applying, so path syntax is covered here too.
std::expected<void, formik::FormikError> apply(Config& c, std::string_view path, FieldValue v) {
  return c.apply(FieldPath::from(path), std::move(v));
}

// Expects the apply to fail and returns the error text; the Bool value is only a placeholder,
// since the path is what fails.
std::string error_of(Config& c, std::string_view path, FieldValue v = FieldValue::Bool{true}) {
  auto r = apply(c, path, std::move(v));
  EXPECT_FALSE(r.has_value()) << path;
  return r ? std::string() : r.error().display();
}

// Index 0 is a top bar and index 1 is a bottom dock, so surface indices 0 and 1 are valid and 2 is
// not.
Config two_surfaces() {
  Config c;
  c.surfaces = {Surface::bar(Anchor::Top), Surface::dock(Anchor::Bottom)};
  return c;
}

TEST(Apply, GeneralFieldsClampAndIgnoreTheWrongKind) {
  Config c;
  // Int 5 is clamped to the top of the range, 1.0; the Text that follows is ignored yet still
  // succeeds, leaving 1.0.
  ASSERT_TRUE(apply(c, "general.dravo_height", FieldValue::Int{5}));
  EXPECT_EQ(c.general.dravo_height, 1.0f);
  ASSERT_TRUE(apply(c, "general.dravo_height", FieldValue::Text{"0.3"}));
  EXPECT_EQ(c.general.dravo_height, 1.0f);
  ASSERT_TRUE(apply(c, "general.dravo_width", FieldValue::Float{0.0}));
  // 0.0 is raised to the minimum of 0.2; clock_size is capped at 48 and date_size floored at 7,
  // even for -1e300.
  EXPECT_EQ(c.general.dravo_width, 0.2f);
  ASSERT_TRUE(apply(c, "general.clock_size", FieldValue::Float{100.0}));
  EXPECT_EQ(c.general.clock_size, 48.0f);
  ASSERT_TRUE(apply(c, "general.date_size", FieldValue::Float{-1e300}));
  EXPECT_EQ(c.general.date_size, 7.0f);
  ASSERT_TRUE(apply(c, "general.timezone", FieldValue::Choice{"America/Lima"}));
  EXPECT_EQ(c.general.timezone, "America/Lima");
  // A Bool for a text field is ignored and the default key stays.
  ASSERT_TRUE(apply(c, "general.dravo_key", FieldValue::Bool{true}));
  EXPECT_EQ(c.general.dravo_key, "Alt+Enter");
  ASSERT_TRUE(apply(c, "general.clock_digital", FieldValue::Bool{false}));
  EXPECT_FALSE(c.general.clock_digital);
  // Paths under "sidebar" and "avisos" write fields of general; the Int sent to dientes_animados
  // is the wrong kind, so it stays true.
  ASSERT_TRUE(apply(c, "sidebar.docked", FieldValue::Bool{false}));
  EXPECT_FALSE(c.general.docked);
  ASSERT_TRUE(apply(c, "avisos.dientes_animados", FieldValue::Int{0}));
  EXPECT_TRUE(c.general.dientes_animados);
}

TEST(Apply, UnknownPaths) {
  Config c = two_surfaces();
  // A leading plus and leading zeros are accepted in the surface index, and gap has no bounds.
  ASSERT_TRUE(apply(c, "surface+0.gap", FieldValue::Int{3}));
  EXPECT_EQ(c.surfaces[0].gap, 3.0f);
  ASSERT_TRUE(apply(c, "surface1.gap", FieldValue::Float{-4.5}));  // sizes are unbounded
  EXPECT_EQ(c.surfaces[1].gap, -4.5f);
  ASSERT_TRUE(apply(c, "surface000000000000000000000000000001.gap", FieldValue::Int{2}));  // leading zeros
  EXPECT_EQ(c.surfaces[1].gap, 2.0f);

  // Each of these paths is rejected with the full path in the message. They include a missing,
  // negative, out-of-range or overflowing index, junk around the digits, the wrong case, a section
  // alone, an extra segment, a field under the wrong section and the empty path.
  for (std::string_view path :
       {"surface.gap", "surface-1.gap", "surface7.gap", "surface2.gap", "surface++0.gap", "surface0x.gap",
        "surface 0.gap", "surface+.gap", "surface999999999999999999999999999999.gap", "Surface0.gap", "general",
        "general.timezone.extra", "general.nope", "sidebar.timezone", "avisos.docked", "", "nada.gap"})
    EXPECT_EQ(error_of(c, path), "ruta de config desconocida: " + std::string(path));
  // A surface's unknown field is named alone.
  EXPECT_EQ(error_of(c, "surface0.nope"), "ruta de config desconocida: nope");
}

TEST(Apply, SurfaceFields) {
  Surface s = Surface::dock(Anchor::Bottom);
  // Each set must report success, even when the value ends up ignored.
  auto set = [&](std::string_view field, FieldValue v) { ASSERT_TRUE(apply_surface_field(s, field, v)); };
  set("opacity", FieldValue::Float{1.5});
  EXPECT_EQ(s.opacity, 1.0f);
  set("radius", FieldValue::Float{-3});
  EXPECT_EQ(s.radius, 0.0f);
  set("margin", FieldValue::Float{std::nan("")});
  EXPECT_EQ(s.margin, 0.0f);
  set("dock_icon", FieldValue::Int{1000});
  // dock_icon is capped at 128, dock_zoom and dock_zoom_radius floored at 1, and dock_align
  // floored at 0.
  EXPECT_EQ(s.dock_icon, 128.0f);
  set("dock_zoom", FieldValue::Int{0});
  EXPECT_EQ(s.dock_zoom, 1.0f);
  set("dock_zoom_radius", FieldValue::Float{0.5});
  EXPECT_EQ(s.dock_zoom_radius, 1.0f);
  set("dock_align", FieldValue::Float{-7});
  EXPECT_EQ(s.dock_align, 0.0f);
  set("thickness", FieldValue::Float{1e300});
  // thickness is not clamped, so 1e300 overflows the float to infinity.
  EXPECT_TRUE(std::isinf(s.thickness));
  set("kind", FieldValue::Choice{"sidebar"});
  EXPECT_EQ(s.kind, SurfaceKind::Sidebar);
  set("kind", FieldValue::Text{"Bar"});
  EXPECT_EQ(s.kind, SurfaceKind::Sidebar);
  set("anchor", FieldValue::Text{"left"});
  EXPECT_EQ(s.anchor, Anchor::Left);

  set("reserve", FieldValue::Choice{"reserva"});
  EXPECT_EQ(s.reserve, true);
  set("reserve", FieldValue::Bool{false});  // a stray kind keeps the setting
  EXPECT_EQ(s.reserve, true);
  set("reserve", FieldValue::Text{"flota"});
  EXPECT_EQ(s.reserve, false);
  set("reserve", FieldValue::Text{"whatever"});
  EXPECT_EQ(s.reserve, std::nullopt);

  set("dock_indicator", FieldValue::Text{"bar"});
  EXPECT_EQ(s.dock_indicator, DockIndicator::Bar);
  set("dock_indicator", FieldValue::Int{2});
  EXPECT_EQ(s.dock_indicator, DockIndicator::Bar);
  set("dock_indicator", FieldValue::Text{"x"});
  EXPECT_EQ(s.dock_indicator, DockIndicator::Dot);

  set("dock_encaje", FieldValue::Text{"encima"});
  EXPECT_EQ(s.dock_encaje, DockEncaje::Encima);
  set("dock_encaje", FieldValue::Text{"?"});
  EXPECT_EQ(s.dock_encaje, DockEncaje::Dentro);
}

// dock_appear sets autohide, dock_dodge and dock_reveal from one choice. "fixed" turns autohide
// off, "autohide" and "hover" reveal on hover, and "dodge" adds dodging. An unknown choice leaves
// the suite dock's values as they were.
TEST(Apply, DockAppearance) {
  struct Case {
    std::string_view value;
    bool autohide, dodge;
    DockReveal reveal;
  };
  // Each row starts from the suite dock ("corner").
  for (const Case& c :
       {Case{"fixed", false, false, DockReveal::Corner}, Case{"autohide", true, false, DockReveal::Hover},
        Case{"hover", true, false, DockReveal::Hover}, Case{"corner", true, false, DockReveal::Corner},
        Case{"dodge", true, true, DockReveal::Corner}, Case{"bogus", true, false, DockReveal::Corner}}) {
    Surface s = Config::preset().surfaces[3];
    ASSERT_TRUE(apply_surface_field(s, "dock_appear", FieldValue::Choice{std::string(c.value)}));
    EXPECT_EQ(s.autohide, c.autohide) << c.value;
    EXPECT_EQ(s.dock_dodge, c.dodge) << c.value;
    EXPECT_EQ(s.dock_reveal, c.reveal) << c.value;
  }
}

std::vector<std::string> field_ids(const formik::Section& s) {
  std::vector<std::string> out;
  for (const auto& f : s.fields()) out.push_back(f.id());
  return out;
}

// A config with no surfaces still has three sections, and general lists four fields.
TEST(Schema, Sections) {
  Config empty;
  auto sections = empty.schema().sections();
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].id(), "general");
  EXPECT_EQ(sections[1].id(), "sidebar");
  EXPECT_EQ(sections[2].id(), "avisos");
  EXPECT_EQ(field_ids(sections[0]), (std::vector<std::string>{"dravo_height", "dravo_width", "dravo_bg", "dravo_key"}));

  Config c = Config::preset();
  c.surfaces.push_back(Surface::background());
  formik::Schema schema = c.schema();
  // Three fixed sections plus one per surface, five here, give eight; surface sections start at
  // index 3, with zero-based ids and one-based titles.
  ASSERT_EQ(schema.sections().size(), 8u);
  const formik::Section& first = schema.sections()[3];
  EXPECT_EQ(first.id(), "surface0");
  EXPECT_EQ(first.title(), "Superficie 1");
  EXPECT_EQ(first.icon(), "🎛");
  EXPECT_EQ(field_ids(first), (std::vector<std::string>{"kind", "thickness", "autohide", "padding", "gap", "opacity",
                                                        "radius", "margin"}));
  EXPECT_EQ(schema.sections()[4].fields()[1].label(), "Ancho del rail");
  // A background surface has no reserve field; its section has only kind, opacity and radius.
  EXPECT_EQ(schema.find_field(FieldPath::from("surface4.reserve")), nullptr);  // surface 4 is a background
  EXPECT_EQ(schema.find_field(FieldPath::from("surface1.reserve"))->value(), FieldValue(FieldValue::Choice{"auto"}));
  EXPECT_EQ(schema.find_field(FieldPath::from("surface3.dock_appear"))->value(),
            FieldValue(FieldValue::Choice{"corner"}));
  EXPECT_EQ(field_ids(schema.sections()[5]).size(), 10u);
  EXPECT_EQ(field_ids(schema.sections()[6]).size(), 19u);

  const formik::Section& bg = schema.sections()[7];
  EXPECT_EQ(field_ids(bg), (std::vector<std::string>{"kind", "opacity", "radius"}));
  EXPECT_EQ(bg.fields()[0].value(), FieldValue(FieldValue::Choice{"background"}));
  // The kind dropdown offers four options.
  EXPECT_EQ(bg.fields()[0].control().get_if<formik::Control::Dropdown>()->options.size(), 4u);

  // Every field the schema shows is one apply accepts.
  for (const auto& e : schema.walk_settings()) {
    Config copy = c;
    EXPECT_TRUE(copy.apply(e.path, FieldValue::Unset{})) << e.path.display();
  }
}

TEST(Ids, FromId) {
  // Ids are exact and lowercase: "Right" and "" give nullopt.
  EXPECT_EQ(anchor_from_id("right"), Anchor::Right);
  EXPECT_EQ(anchor_from_id("Right"), std::nullopt);
  EXPECT_EQ(surface_kind_from_id("background"), SurfaceKind::Background);
  EXPECT_EQ(surface_kind_from_id(""), std::nullopt);
}

}  // namespace
}  // namespace sholt_core
