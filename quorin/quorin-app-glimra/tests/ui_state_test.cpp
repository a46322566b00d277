/*
 * Tests the UI state's JSON form and its file in the configuration folder. `ui_state_json` writes
 * a `UiState` and `read_ui_state` parses text into a result that either holds the state or an
 * error whose `display()` text begins with a serde-style message and carries " at line ". The
 * reader tests check both the forms it accepts and the inputs where one bad value rejects the
 * whole text. The file tests pair `save_ui_state` with `load_ui_state` under the
 * `ConfigFolderTest` fixture, capturing standard error to check which cases log and which stay
 * silent.
 */
#include "quorin_app_glimra/persist/ui_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "quorin_app_glimra/model/orient.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "support.hpp"

namespace ui_state_test {

namespace fs = std::filesystem;
using namespace quorin_app_glimra::model;
using quorin_app_glimra::persist::read_ui_state;
using quorin_app_glimra::persist::UiState;

// These seven `cfg` keys are the ones the reader requires: dropping `use_now` or `theme_dark` is
// rejected below. `print_mode`, `radix_ascensional`, `user_location` and `hoy_locations` may be
// left out. There are no braces and no trailing comma, so `with_cfg` must add both.
constexpr const char* kSevenKeys =
    R"("theme_dark": false, "minor_aspects": true, "coord_labels": false, "dial_3d": false,
       "asc_cross": false, "rot_offset_deg": 15, "use_now": true)";

// `extra` must start with a comma to follow `"use_now": true`; `with_cfg("")` gives the seven keys
// alone inside braces.
std::string with_cfg(const std::string& extra) { return std::string("{") + kSevenKeys + extra + "}"; }

// A default-constructed `UiState` is the reference, and the four texts show that an empty object
// and an empty array parse to exactly it, whatever whitespace surrounds them.
TEST(UiStateDefaults, EmptyObjectAndEmptyArrayGiveTheDefaultRecord) {
  const UiState d;
  EXPECT_TRUE(d.cfg.theme_dark && d.cfg.coord_labels && d.cfg.dial_3d && d.cfg.asc_cross);
  EXPECT_FALSE(d.cfg.print_mode || d.cfg.minor_aspects || d.cfg.radix_ascensional || d.cfg.use_now);
  EXPECT_EQ(d.cfg.rot_offset_deg, 0.0f);
  EXPECT_FALSE(d.cfg.user_location);
  EXPECT_TRUE(d.cfg.hoy_locations.empty());
  EXPECT_EQ(d.overlays, std::vector{OverlayKind::Topocentric});
  EXPECT_EQ(d.expanded_panels,
            (std::vector{ToolPanel::Carta, ToolPanel::Aspectos, ToolPanel::Cualidades, ToolPanel::Uraniano,
                         ToolPanel::Cielo, ToolPanel::OrtoOcaso, ToolPanel::Rectificador, ToolPanel::Configuracion}));
  EXPECT_EQ(d.dock_left, std::vector{DockItem::Arbol});
  // Only the count of the default right dock is pinned here; its items are not.
  EXPECT_EQ(d.dock_right.size(), 4u);

  for (const char* text : {"{}", "[]", "  {}\n", "\t[ ]\r\n"}) {
    auto s = read_ui_state(text);
    ASSERT_TRUE(s) << text << ": " << s.error().display();
    EXPECT_EQ(*s, d) << text;
  }
}

// The writer puts floats with a trailing `.0` (232 becomes `232.0`), an empty optional as `null`
// and an empty list as `[]`. The two `EXPECT_LT` checks fix the key order, and the last check
// shows that reading the written text gives the defaults back.
TEST(UiStateWriter, WritesEveryKeyInOrderWithTwoSpaceIndent) {
  const std::string text = quorin_app_glimra::persist::ui_state_json(UiState{});
  EXPECT_NE(text.find("\n  \"nav_w\": 232.0,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"sphere_pitch\": -64.0"), std::string::npos);
  EXPECT_NE(text.find("\"user_location\": null"), std::string::npos);
  EXPECT_NE(text.find("\"hoy_locations\": []"), std::string::npos);
  EXPECT_LT(text.find("\"overlays\""), text.find("\"harmonic\""));
  EXPECT_LT(text.find("\"dock_right\""), text.find("\"sky_nadir\""));
  EXPECT_EQ(read_ui_state(text).value(), UiState{});
}

TEST(UiStateWriter, RoundTripsEveryFieldAndTheSphereView) {
  UiState s;
  s.overlays = {OverlayKind::Transit, OverlayKind::SolarArc};
  // 4294967295 is the largest `u32`; the reader rejects 4294967296, so this is the top of the
  // range that survives a round trip.
  s.harmonic = 4294967295u;
  s.cfg.print_mode = true;
  s.cfg.rot_offset_deg = 0.1f;
  // The embedded quotes check that labels are escaped on write and unescaped on read.
  s.cfg.user_location = GeoLoc{"Cusco \"Qosqo\"", -13.5319, -71.9675};
  s.cfg.hoy_locations = {GeoLoc{"Lima", -12.0464, -77.0428}, GeoLoc{"Polo", 90.0, 0.0}};
  s.nav_w = 300.5f;
  // A tiny float must come back bit-equal, since the comparison below is exact equality.
  s.tools_w = 1e-3f;
  s.chart_view = ChartView::Esfera25D;
  s.tool_cat = ToolCat::Sistema;
  s.expanded_panels = {};
  s.dock_left = {DockItem::Sistema, DockItem::Arbol, DockItem::Sistema};  // kept as written
  s.dock_right = {};
  s.tile_mode = s.sky_nadir = true;
  // The sphere goes to the file as yaw and pitch computed from the orientation.
  const auto yp = orient_to_yaw_pitch(yaw_pitch_to_orient(26.0f, -64.0f));
  EXPECT_NEAR(yp.yaw_deg, 26.0f, 1e-4f);
  EXPECT_NEAR(yp.pitch_deg, -64.0f, 1e-4f);
  s.sphere_yaw = yp.yaw_deg;
  s.sphere_pitch = yp.pitch_deg;

  auto back = read_ui_state(quorin_app_glimra::persist::ui_state_json(s));
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, s);
}

// NaN or infinity in a float field is written as that field's default (nav_w 232, rot_offset_deg
// 0, lat 0), so the file stays valid JSON. An optional location that holds a non-finite number
// stays present, with only the number replaced.
TEST(UiStateWriter, NonFiniteNumbersAreWrittenAsTheirDefaults) {
  UiState s;
  s.nav_w = std::nanf("");
  s.cfg.rot_offset_deg = INFINITY;
  s.cfg.user_location = GeoLoc{"x", NAN, 1.0};
  auto back = read_ui_state(quorin_app_glimra::persist::ui_state_json(s));
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(back->nav_w, 232.0f);
  EXPECT_EQ(back->cfg.rot_offset_deg, 0.0f);
  EXPECT_EQ(back->cfg.user_location->lat, 0.0);
}

TEST(UiStateReader, AcceptsTheseForms) {
  struct Case {
    std::string text;
    std::function<void(const UiState&)> check;
  };
  // The cases cover defaulted cfg keys, several other forms and unknown keys being skipped.
  // Locations are read as `[label, lat, lon]` arrays or as objects with keys in any order. Enums
  // are read as `{"cielo": null}` maps or as kebab-case names. An integer is read where a float
  // goes, and the positional array form is also accepted.
  const std::vector<Case> cases = {
      {R"({"cfg": )" + with_cfg("") + "}",
       [](const UiState& s) {
         EXPECT_FALSE(s.cfg.theme_dark);
         EXPECT_TRUE(s.cfg.minor_aspects);
         EXPECT_FALSE(s.cfg.coord_labels || s.cfg.dial_3d || s.cfg.asc_cross);
         EXPECT_FALSE(s.cfg.print_mode || s.cfg.radix_ascensional);
         EXPECT_EQ(s.cfg.rot_offset_deg, 15.0f);
         EXPECT_TRUE(s.cfg.use_now);
         EXPECT_FALSE(s.cfg.user_location);
         EXPECT_TRUE(s.cfg.hoy_locations.empty());
       }},
      {R"({"cfg": )" + with_cfg(R"(, "user_location": null, "hoy_locations": [["Casa", -12.5, -77]])") + "}",
       [](const UiState& s) {
         EXPECT_FALSE(s.cfg.user_location);
         EXPECT_EQ(s.cfg.hoy_locations, (std::vector{GeoLoc{"Casa", -12.5, -77.0}}));
       }},
      {R"({"cfg": )" + with_cfg(R"(, "user_location": {"lon": 2, "label": "P", "lat": 1})") + "}",
       [](const UiState& s) { EXPECT_EQ(s.cfg.user_location, (GeoLoc{"P", 1.0, 2.0})); }},
      {R"({"chart_view": {"cielo": null}})", [](const UiState& s) { EXPECT_EQ(s.chart_view, ChartView::Cielo); }},
      {R"({"chart_view": "esfera25-d", "tool_cat": "astronomia"})",
       [](const UiState& s) {
         EXPECT_EQ(s.chart_view, ChartView::Esfera25D);
         EXPECT_EQ(s.tool_cat, ToolCat::Astronomia);
       }},
      {R"({"nav_w": 300})",
       [](const UiState& s) {
         // Setting only `nav_w` leaves `tools_w` at its default of 360.
         EXPECT_EQ(s.nav_w, 300.0f);
         EXPECT_EQ(s.tools_w, 360.0f);
       }},
      {R"({"overlays": []})", [](const UiState& s) { EXPECT_TRUE(s.overlays.empty()); }},
      {R"({"window": {"w": [1, null, "x"]}, "nav_open": false})",
       [](const UiState& s) {
         EXPECT_FALSE(s.nav_open);
         // The unknown `window` key is skipped with its nested content of mixed types, and the
         // fields it does not name keep their defaults.
         EXPECT_EQ(s.overlays, std::vector{OverlayKind::Topocentric});
       }},
      {R"([["transit"], 4])",
       [](const UiState& s) {
         // The positional form fills fields in declaration order, overlays first, then harmonic,
         // and leaves later fields at their defaults.
         EXPECT_EQ(s.overlays, std::vector{OverlayKind::Transit});
         EXPECT_EQ(s.harmonic, 4u);
         EXPECT_EQ(s.nav_w, 232.0f);
       }},
      {R"({"harmonic": 0, "sphere_yaw": -1.5e2, "dock_right": ["arbol", "arbol"]})",
       [](const UiState& s) {
         EXPECT_EQ(s.harmonic, 0u);
         EXPECT_EQ(s.sphere_yaw, -150.0f);
         // Duplicate dock items are read as written.
         EXPECT_EQ(s.dock_right, (std::vector{DockItem::Arbol, DockItem::Arbol}));
       }},
  };
  for (const Case& c : cases) {
    auto s = read_ui_state(c.text);
    ASSERT_TRUE(s) << c.text << "\n" << s.error().display();
    c.check(*s);
  }
}

// Each case must fail. Its error text must start with the given prefix, and an empty prefix
// accepts any message. Every error must also contain a position.
TEST(UiStateReader, RefusesTheWholeFileForOneBadValue) {
  struct Case {
    std::string text;
    std::string error;  // the start of the error text
  };
  // Ten thousand nested arrays must stop at the recursion limit rather than exhaust the stack.
  std::string deep(10000, '[');
  // 127 nested arrays at the top level stay within the limit.
  std::string deep_127 = std::string(127, '[') + std::string(127, ']');
  // The surrounding object adds one level to the 127 arrays, which is enough to hit the limit.
  std::string deep_128 = R"({"window": )" + std::string(127, '[') + std::string(127, ']') + "}";
  const std::vector<Case> cases = {
      {R"({"cfg": {"theme_dark": true, "minor_aspects": true, "coord_labels": true, "dial_3d": true,
                   "asc_cross": true, "rot_offset_deg": 0}})",
       "missing field `use_now`"},
      {R"({"cfg": {}})", "missing field `theme_dark` at line 1 column 10"},
      {R"({"cfg": null})", "invalid type: null, expected struct QuorinConfig"},
      {R"({"cfg": [true]})", "invalid length 2, expected struct QuorinConfig with 11 elements"},
      {R"({"chart_view": "esfera25d"})", "unknown variant `esfera25d`"},
      {R"({"chart_view": "Cielo"})", "unknown variant `Cielo`, expected one of `estandar`, `uraniano`, "},
      {R"({"chart_view": {"cielo": 1}})", "invalid type"},
      {R"({"harmonic": 5.0})", "invalid type: floating point `5.0`, expected u32"},
      {R"({"harmonic": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"harmonic": 4294967296})", "invalid value"},
      {R"({"overlays": [], "overlays": []})", "duplicate field `overlays`"},
      {R"({"overlays": null})", "invalid type: null"},
      {R"({"nav_open": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"nav_w": "232"})", "invalid type"},
      {R"({"nav_w": 1e39})", "number out of range"},
      {R"({"nav_w": 1)" + std::string(400, '0') + "}", "number out of range"},
      {R"({"cfg": )" + with_cfg(R"(, "hoy_locations": [{"label": "x", "lat": 1}])") + "}", "missing field `lon`"},
      {R"({"cfg": )" + with_cfg(R"(, "hoy_locations": null)") + "}", "invalid type: null"},
      {R"({"cfg": )" + with_cfg(R"(, "user_location": ["x", 1, 2, 3])") + "}", "trailing characters"},
      {"\xEF\xBB\xBF{}", ""},
      {"{} x", "trailing characters"},
      {"[[], 1, [true, false, false, true, true, true, false, 0, false], 1, 1, true, true, \"estandar\", "
       "\"principal\", [], false, [], [], 1, 1, false, 0]",
       "trailing characters"},
      {R"({"nav_w": 232)", "EOF while parsing"},
      {"", "EOF while parsing a value"},
      {"{\"window\": \"\xC3\x28\"}", ""},
      {"true", "invalid type: boolean `true`, expected struct UiState"},
      {deep, "recursion limit exceeded"},
      {deep_128, "recursion limit exceeded"},
      {deep_127, "expected value"},  // 127 levels parse; the inner arrays are not overlays
  };
  for (const Case& c : cases) {
    auto s = read_ui_state(c.text);
    ASSERT_FALSE(s) << c.text.substr(0, 200);
    // `rfind(prefix, 0) == 0` is true only when the message begins with the prefix.
    EXPECT_EQ(s.error().display().rfind(c.error, 0), 0u) << c.text.substr(0, 200) << "\n" << s.error().display();
    EXPECT_NE(s.error().display().find(" at line "), std::string::npos) << s.error().display();
  }
}

// ---------------------------------------------------------------------------------------------
// The file in the configuration folder

using UiStateFile = app_test::ConfigFolderTest;
using quorin_app_glimra::persist::load_ui_state;
using quorin_app_glimra::persist::save_ui_state;

// `stderr_of` returns the lines the call wrote to standard error, so an empty result means the
// save and the load logged nothing.
TEST_F(UiStateFile, SaveThenLoadGivesTheSameStateAndNothingIsLogged) {
  UiState s;
  s.harmonic = 7;
  s.cfg.hoy_locations = {GeoLoc{"Lima", -12.0464, -77.0428}};
  std::vector<std::string> err = stderr_of([&] { save_ui_state(s); });
  EXPECT_TRUE(err.empty());
  UiState back;
  err = stderr_of([&] { back = load_ui_state(); });
  EXPECT_TRUE(err.empty());
  EXPECT_EQ(back, s);
  // After the save, only `quorin-ui.json` is left in the folder.
  EXPECT_EQ(app_test::names_in(dir_), std::vector<std::string>{"quorin-ui.json"});  // no temporary left over
}

// When nothing is saved yet, loading gives the defaults with no message.
TEST_F(UiStateFile, MissingFileOrFolderGivesDefaultsSilently) {
  UiState got;
  auto err = stderr_of([&] { got = load_ui_state(); });
  EXPECT_TRUE(err.empty());
  EXPECT_EQ(got, UiState{});

  // With both XDG_CONFIG_HOME and HOME unset there is no folder at all, and neither the load nor
  // the save may log anything.
  xdg_config_.unset();  // and no HOME either: no configuration folder at all
  app_test::EnvVar home("HOME");
  home.unset();
  err = stderr_of([&] {
    got = load_ui_state();
    save_ui_state(got);
  });
  EXPECT_TRUE(err.empty());
  EXPECT_EQ(got, UiState{});
}

// A file that fails to parse is not overwritten blindly. The load returns the defaults and logs
// two lines, the parse error with its path and position, then the path of the copy kept aside.
TEST_F(UiStateFile, ARejectedFileIsLoggedKeptAsideAndSurvivesTheNextSave) {
  const std::string bad = R"({"nav_w": 300, "cfg": {}})";
  write("quorin-ui.json", bad);
  UiState got;
  auto err = stderr_of([&] { got = load_ui_state(); });
  EXPECT_EQ(got, UiState{});
  ASSERT_EQ(err.size(), 2u);
  EXPECT_EQ(err[0], "quorin · ui-state: no se pudo parsear \"" + file("quorin-ui.json").string() +
                        "\": missing field `theme_dark` at line 1 column 24");
  EXPECT_EQ(err[1].rfind("quorin · ui-state: copia guardada en " + file("quorin-ui.json.bad-").string(), 0), 0u)
      << err[1];

  // The next save writes a new `quorin-ui.json` next to the kept copy, and that copy still holds
  // the rejected bytes unchanged.
  save_ui_state(got);
  auto names = app_test::names_in(dir_);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "quorin-ui.json");
  // Only the length of the kept copy's suffix is checked, against a sample name.
  EXPECT_EQ(names[1].size(), std::string("quorin-ui.json.bad-20261214T101500").size());
  EXPECT_EQ(quorin_app_glimra::persist::read_file(dir_ / names[1]), bad);
}

TEST_F(UiStateFile, AFailedWriteIsLoggedAndLeavesNoTemporaryFile) {
  // A directory in the file's place makes the write fail.
  fs::create_directories(file("quorin-ui.json"));  // a folder where the file should go
  auto err = stderr_of([&] { save_ui_state(UiState{}); });
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].rfind("quorin · ui-state: write fallido \"" + file("quorin-ui.json").string() + "\": ", 0), 0u)
      << err[0];
  // After the failed write only the directory is there, with no temporary file beside it.
  EXPECT_EQ(app_test::names_in(dir_), std::vector<std::string>{"quorin-ui.json"});
}

}  // namespace ui_state_test
