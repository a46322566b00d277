/*
 * Checks the configuration model through its own accessors: property lookup by kind with
 * fallbacks, the Avisos rule list, the lookup of input bars across surfaces and the two-step teeth
 * flag. It also covers which fields survive a wire round trip and the preset catalogue and named
 * presets. Every test builds its Config or Surface values by hand and reads them back, with no
 * file or JSON involved.
 */
#include <gtest/gtest.h>

#include "builders.hpp"
#include "sholt_core/config.hpp"
#include "sholt_core/wire.hpp"

namespace sholt_core {
namespace {

using sholt_test::spec;

TEST(WidgetSpec, PropertiesByKind) {
  // with() returns an updated copy, so calls chain; giving "f" twice keeps 3.5, not 2.5.
  WidgetSpec w = spec("clock")
                     .with("n", Prop::Int{7})
                     .with("t", Prop::Text{"x"})
                     .with("b", Prop::Bool{true})
                     .with("f", Prop::Float{2.5})
                     .with("f", Prop::Float{3.5});
  EXPECT_EQ(w.props.size(), 4u);  // "f" given twice keeps the second value
  // num_prop reads both Int and Float as a double: Int 7 gives 7.0.
  EXPECT_EQ(w.num_prop("n", 1.0), 7.0);
  EXPECT_EQ(w.num_prop("f", 1.0), 3.5);
  // A Text property read as a number gives the fallback, the same as a missing name.
  EXPECT_EQ(w.num_prop("t", 1.0), 1.0);
  EXPECT_EQ(w.num_prop("missing", 1.0), 1.0);
  EXPECT_EQ(w.str_prop("t", "d"), "x");
  // str_prop only reads Text, so the Int under "n" yields the fallback "d".
  EXPECT_EQ(w.str_prop("n", "d"), "d");
  EXPECT_TRUE(w.bool_prop("b", false));
  // bool_prop also falls back when the property is of another kind.
  EXPECT_FALSE(w.bool_prop("t", false));
}

TEST(Avisos, ConReplacesAndKeepsSorted) {
  // con replaces a rule with the same nombre rather than adding one and keeps reglas sorted by
  // nombre. Three calls therefore leave two rules, "captura" first and the last "correo" second.
  Avisos a = Avisos{}.con({"correo", false, false}).con({"captura", true, false}).con({"correo", true, true});
  ASSERT_EQ(a.reglas.size(), 2u);
  EXPECT_EQ(a.reglas[0].nombre, "captura");
  EXPECT_EQ(a.reglas[1], (ReglaAviso{"correo", true, true}));
  EXPECT_EQ(a.regla("captura"), (ReglaAviso{"captura", true, false}));

  struct Case {
    std::string_view name;
    bool destacada, activa;
  };
  // With no rules set, regla still returns built-in flags for some names: "correo" and "tiempo"
  // get true/true, "hueco" and "disparo" false/true. Any other name, the empty name and "Correo"
  // get false/false, so the lookup is case sensitive.
  for (const Case& c : {Case{"correo", true, true}, Case{"tiempo", true, true}, Case{"hueco", false, true},
                        Case{"disparo", false, true}, Case{"otro", false, false}, Case{"", false, false},
                        Case{"Correo", false, false}}) {
    ReglaAviso r = Avisos{}.regla(c.name);
    EXPECT_EQ(r, (ReglaAviso{std::string(c.name), c.destacada, c.activa})) << c.name;
  }
}

TEST(Config, InputBarLookup) {
  Config c;
  // A default Config has no surfaces, so there is no input and no thickness.
  EXPECT_FALSE(c.hay_input_en(Anchor::Bottom));
  EXPECT_EQ(c.grosor_input_en(Anchor::Bottom), std::nullopt);

  // A disabled bar holding the input does not count, so its 99 never shows up.
  Surface disabled = Surface::bar(Anchor::Bottom);
  disabled.enabled = false;
  disabled.thickness = 99.0f;
  disabled.center = {spec("dravo_input")};
  // A dock holding the input does not count either, as the pop_back case below shows.
  Surface dock = Surface::dock(Anchor::Bottom);
  dock.thickness = 77.0f;
  dock.left = {spec("dravo_input")};
  Surface plain = Surface::bar(Anchor::Bottom);  // no input
  plain.thickness = 55.0f;
  Surface thin = Surface::bar(Anchor::Bottom);
  thin.thickness = 0.5f;
  // The input counts in the right section too, even after another widget.
  thin.right = {spec("clock"), spec("dravo_input")};
  c.surfaces = {disabled, dock, plain, thin};
  EXPECT_TRUE(c.hay_input_en(Anchor::Bottom));
  // thin's thickness of 0.5 is reported as 1.0, so the reported value is raised to at least 1.
  EXPECT_EQ(c.grosor_input_en(Anchor::Bottom), 1.0f);
  EXPECT_FALSE(c.hay_input_en(Anchor::Top));

  // Removing thin leaves only the disabled bar, the dock and the input-less bar, and none of them
  // yields an input.
  c.surfaces.pop_back();
  EXPECT_FALSE(c.hay_input_en(Anchor::Bottom));
  EXPECT_EQ(c.grosor_input_en(Anchor::Bottom), std::nullopt);
}

TEST(Config, TwoStepTeeth) {
  Config c;
  c.surfaces = {Surface::sidebar(Anchor::Left), Surface::sidebar(Anchor::Right), Surface::bar(Anchor::Right)};
  // With the general flag off, every index gives false, including 3 and 4, which lie past the
  // three surfaces.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(c.diente_dos_pasos_en(i));
  c.general.diente_dos_pasos = true;
  EXPECT_TRUE(c.diente_dos_pasos_en(0));
  // Index 3 lies past the list yet gives true, so only a sidebar on the right edge is excluded.
  EXPECT_FALSE(c.diente_dos_pasos_en(1));  // a right-edge sidebar
  EXPECT_TRUE(c.diente_dos_pasos_en(2));
  EXPECT_TRUE(c.diente_dos_pasos_en(3));
}

// The wire keeps general, the widget lists, cards, thickness, anchor and kind. It drops avisos,
// vigilancia, name, enabled, reserve, dock_apps, dock_icon, the tab aux_flag and the three dock
// fields reset in from_wire, all of which come back as defaults.
TEST(Wire, RoundTripKeepsWhatTheWireCarriesAndResetsTheRest) {
  Config c;
  c.general.timezone = "Europe/Madrid";
  c.general.dravo_height = 0.7f;
  c.avisos = c.avisos.con({"correo", false, false});
  c.vigilancia.vigila_3 = false;
  Surface d = Surface::dock(Anchor::Left);
  d.name = "dock";
  d.dock_labels = true;
  d.dock_bandeja = true;
  d.dock_encaje = DockEncaje::Dentro;
  d.dock_icon = 80.0f;
  d.enabled = false;
  d.reserve = true;
  d.dock_apps = {"terrak"};
  d.thickness = 60.0f;
  d.left = {spec("z").with("b", Prop::Int{1}).with("a", Prop::Text{"t"})};
  d.tabs = {SidebarTab("i", "L", spec("w"))};
  d.tabs[0].aux_flag = true;
  d.cards = {FloatingCard{{spec("clock")}, "T", {1, 2, 3, 4}}};
  c.surfaces = {d};

  WireConfig wire = to_wire(c);
  ASSERT_EQ(wire.surfaces[0].left[0].props.size(), 2u);
  // The properties were added as "b" then "a" but come out in name order.
  EXPECT_EQ(wire.surfaces[0].left[0].props[0].first, "a");  // in name order

  Config back = from_wire(wire);
  EXPECT_EQ(back.general, c.general);
  EXPECT_TRUE(back.avisos.reglas.empty());
  EXPECT_EQ(back.vigilancia, Vigilancia{});
  const Surface& s = back.surfaces.at(0);
  EXPECT_FALSE(s.dock_labels);
  EXPECT_FALSE(s.dock_bandeja);
  EXPECT_EQ(s.dock_encaje, DockEncaje::Encima);
  // 44 is the dock_icon a default Surface starts with.
  EXPECT_EQ(s.dock_icon, 44.0f);
  EXPECT_EQ(s.name, "");
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.reserve, std::nullopt);
  EXPECT_TRUE(s.dock_apps.empty());
  EXPECT_FALSE(s.tabs.at(0).aux_flag);
  // The carried fields survive.
  EXPECT_EQ(s.left, d.left);
  EXPECT_EQ(s.cards, d.cards);
  EXPECT_EQ(s.thickness, 60.0f);
  EXPECT_EQ(s.anchor, Anchor::Left);
  EXPECT_EQ(s.kind, SurfaceKind::Dock);
}

TEST(Wire, LastPairOfANameWins) {
  // With duplicate names on the wire, the later pair wins outright, so the Float replaces the Int.
  WireWidget w{"x", {{"max", WireProp::Int{3}}, {"max", WireProp::Float{80.0}}}};
  WidgetSpec s = from_wire(w);
  ASSERT_EQ(s.props.size(), 1u);
  EXPECT_EQ(s.props.at("max"), Prop(Prop::Float{80.0}));
  EXPECT_TRUE(de_wire({}).empty());
}

// Collects the kind of each catalogue entry, keeping the catalogue's order.
std::vector<std::string_view> kinds(SurfaceKind k) {
  std::vector<std::string_view> out;
  for (const auto& e : widgets_for_surface(k)) out.push_back(e.kind);
  return out;
}

// The sidebar list is checked in exact order; bar has 22 kinds, dock shares bar's list, and panel
// and background have 30 each.
TEST(Presets, Catalogue) {
  EXPECT_EQ(kinds(SurfaceKind::Sidebar),
            (std::vector<std::string_view>{"window_tabs", "movrek", "dravo", "terrak", "navigator", "search", "rag",
                                           "tesvir", "sesion"}));
  EXPECT_EQ(kinds(SurfaceKind::Bar).size(), 22u);
  EXPECT_EQ(kinds(SurfaceKind::Dock), kinds(SurfaceKind::Bar));
  EXPECT_EQ(kinds(SurfaceKind::Panel).size(), 30u);
  EXPECT_EQ(kinds(SurfaceKind::Background).size(), 30u);
}

TEST(Presets, ByName) {
  // Name lookup is exact: a different case, an empty name or a trailing space gives no preset.
  for (std::string_view none : {"Mac", "windows", "", "zandor "}) EXPECT_FALSE(Config::vista_preset(none)) << none;
  // "zandor" maps to the same Config as preset().
  EXPECT_EQ(Config::vista_preset("zandor"), Config::preset());
  // Every accepted name gives at least one surface and leaves vigilancia at its default.
  for (std::string_view name : {"dwm", "hyprland", "windows-xp", "windows-3.1", "mac", "kde", "solaris"}) {
    auto c = Config::vista_preset(name);
    ASSERT_TRUE(c) << name;
    EXPECT_FALSE(c->surfaces.empty());
    EXPECT_EQ(c->vigilancia, Vigilancia{});
  }
  Config mac = *Config::vista_preset("mac");
  EXPECT_EQ(mac.general.menu_style, "grid");
  EXPECT_EQ(mac.surfaces[0].left[0].str_prop("label", ""), "\xEF\xA3\xBF");
  EXPECT_EQ(mac.surfaces[1].kind, SurfaceKind::Dock);
  EXPECT_EQ(Config::vista_preset("windows-xp")->general.menu_style, "xp");
}

TEST(Presets, SuiteLayout) {
  Config c = Config::preset();
  // The suite preset has four surfaces, and its bottom input bar is 40 thick.
  ASSERT_EQ(c.surfaces.size(), 4u);
  EXPECT_TRUE(c.hay_input_en(Anchor::Bottom));
  EXPECT_EQ(c.grosor_input_en(Anchor::Bottom), 40.0f);
  const Surface& sys = c.surfaces[2];
  // Surface 2 holds 13 extra tabs; index 9 and index 12 are checked by icon, label and widget
  // kind.
  ASSERT_EQ(sys.tabs_extra.size(), 13u);
  EXPECT_EQ(sys.tabs_extra[9].icon, "clima");
  EXPECT_EQ(sys.tabs_extra[9].label, "Clima y cielo");
  EXPECT_EQ(sys.tabs_extra[12].widget.kind, "captura");
  EXPECT_EQ(c.surfaces[1].tabs_source, TabsSource::Aplicaciones);
  EXPECT_EQ(c.surfaces[3].dock_reveal, DockReveal::Corner);

  Surface right = Surface::sidebar(Anchor::Right);
  Surface expected;
  expected.kind = SurfaceKind::Sidebar;
  expected.anchor = Anchor::Right;
  expected.thickness = 44.0f;
  // sidebar(Right) differs from a default Surface only in kind, anchor and a thickness of 44.
  EXPECT_EQ(right, expected);
  // background() anchors at Top.
  EXPECT_EQ(Surface::background().anchor, Anchor::Top);
}

}  // namespace
}  // namespace sholt_core
