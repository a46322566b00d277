/*
 * Tests how model::Model edits its own state and how the UI state is persisted. Dock moves, panel
 * and tree toggles and the house-system lookup change the model in place. apply_ui_state copies a
 * persist::UiState into a model, and ui_state reads one back. Yaw and pitch return only within
 * 1e-4, while every other field must match exactly. Also checks the enumeration tables and two
 * text formatters.
 */
#include "quorin_app_glimra/model/model.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorin_app_glimra/persist/ui_state.hpp"
#include "quorin_app_glimra/services/format.hpp"

namespace model_test {

using namespace quorin_app_glimra::model;
namespace persist = quorin_app_glimra::persist;
using D = DockItem;

TEST(ModelDocks, MoveSortsTheTargetAndActivatesTheItem) {
  Model m;
  // false sends the item to the left dock. It is removed from the right, the left stays sorted and
  // the item becomes the left's active item.
  m.dock_move(D::Sistema, false);
  EXPECT_EQ(m.dock_left, (std::vector{D::Arbol, D::Sistema}));
  EXPECT_EQ(m.dock_right, (std::vector{D::Principal, D::Analisis, D::Astronomia}));
  EXPECT_EQ(m.dock_active(0), D::Sistema);
  EXPECT_EQ(m.dock_active(1), D::Principal);

  // The right dock remembered astronomia; once it moves away the dock falls back to its first item.
  m.dock_right_active = D::Astronomia;
  m.dock_move(D::Astronomia, false);
  EXPECT_EQ(m.dock_left, (std::vector{D::Arbol, D::Astronomia, D::Sistema}));
  // dock_right_active still names Astronomia, but dock_active(1) ignores an item the dock no
  // longer holds and returns its first item.
  EXPECT_EQ(m.dock_right_active, D::Astronomia);
  EXPECT_EQ(m.dock_active(1), D::Principal);

  // Duplicates on both sides (a file may hold them) all go.
  m.dock_left = {D::Analisis, D::Arbol, D::Analisis};
  m.dock_right = {D::Analisis};
  m.dock_move(D::Analisis, true);
  EXPECT_EQ(m.dock_left, std::vector{D::Arbol});
  EXPECT_EQ(m.dock_right, std::vector{D::Analisis});

  m.dock_left.clear();
  EXPECT_EQ(m.dock_active(0), std::nullopt);
}

TEST(ModelLists, TogglesAndTheActiveHouseSystem) {
  Model m;
  const auto before = m.expanded_panels;
  // The first toggle removes the panel and the second appends it, so the count is unchanged but
  // the panel ends up last.
  m.toggle_panel(ToolPanel::Aspectos);
  m.toggle_panel(ToolPanel::Aspectos);
  EXPECT_EQ(m.expanded_panels.size(), before.size());
  EXPECT_EQ(m.expanded_panels.back(), ToolPanel::Aspectos);
  EXPECT_EQ(m.expanded_panels[1], ToolPanel::Cualidades);

  m.toggle_nav("g:x");
  EXPECT_TRUE(m.nav_expanded.contains("g:x"));
  m.toggle_nav("g:x");
  EXPECT_TRUE(m.nav_expanded.empty());

  m.chart.config.house_system = quorin_model::HouseSystem::Koch;
  EXPECT_EQ(m.active_house_system(), quorin_model::HouseSystem::Koch);
  OpenTab a{m.chart, {}, std::nullopt}, b{m.chart, {}, std::nullopt};
  b.chart.config.house_system = quorin_model::HouseSystem::WholeSign;
  m.tabs = {a, b};
  m.active_tab = 7;
  // With no tabs, the system comes from m.chart; with active_tab 7 past the two tabs, it comes
  // from the last tab.
  EXPECT_EQ(m.active_house_system(), quorin_model::HouseSystem::WholeSign);
}

TEST(ModelUiState, SeedsTheModelAndComesBackWithTheSameSphereView) {
  quorin_app_glimra::persist::UiState s;
  s.dock_left = {};
  s.dock_right = {D::Sistema, D::Arbol};
  s.sphere_yaw = 26.0f;
  s.sphere_pitch = -64.0f;
  // apply_ui_state does not clamp widths.
  s.nav_w = 3000.0f;  // taken as it is
  Model m;
  persist::apply_ui_state(m, s);
  // An empty left dock gets no active item; the right dock's falls on its first entry.
  EXPECT_EQ(m.dock_left_active, std::nullopt);
  EXPECT_EQ(m.dock_right_active, D::Sistema);
  EXPECT_EQ(m.host_tools, (std::vector<std::uint32_t>{4, 0}));
  EXPECT_EQ(m.nav_w, 3000.0f);
  EXPECT_EQ(m.sidebar_left.width, 3000.0f);  // the docks' drawers open at the stored widths
  EXPECT_EQ(m.sidebar_right.width, s.tools_w);
  EXPECT_TRUE(m.sidebar_left.fixed);

  auto back = persist::ui_state(m);
  EXPECT_NEAR(back.sphere_yaw, 26.0f, 1e-4f);
  EXPECT_NEAR(back.sphere_pitch, -64.0f, 1e-4f);
  // Yaw and pitch are copied over after the tolerance check, so the rest of the state must
  // round-trip exactly.
  back.sphere_yaw = s.sphere_yaw;
  back.sphere_pitch = s.sphere_pitch;
  EXPECT_EQ(back, s);

  // A fresh model's menu animation has already finished.
  EXPECT_EQ(m.menu_anim.progress(), 1.0f);

  // A fresh model's orientation is the file's default.
  auto fresh = persist::ui_state(Model{});
  EXPECT_NEAR(fresh.sphere_yaw, 26.0f, 1e-4f);
  EXPECT_NEAR(fresh.sphere_pitch, -64.0f, 1e-4f);
  // A zero quaternion gives a yaw of exactly 0.
  EXPECT_EQ(orient_to_yaw_pitch(Quat{0, 0, 0, 0}).yaw_deg, 0.0f);
}

TEST(Enumerations, StoredNamesTablesAndMenuAnchors) {
  for (std::size_t i = 0; i < StoredNames<ToolPanel>::names.size(); ++i)
    EXPECT_EQ(from_stored_name<ToolPanel>(stored_name(static_cast<ToolPanel>(i))), static_cast<ToolPanel>(i));
  // Name lookup is exact: without the hyphen nothing matches.
  EXPECT_EQ(from_stored_name<ChartView>("esfera25-d"), ChartView::Esfera25D);
  EXPECT_EQ(from_stored_name<ChartView>("esfera25d"), std::nullopt);
  EXPECT_EQ(category(ToolPanel::AspectosTopo), std::nullopt);
  EXPECT_EQ(category(ToolPanel::Diagnostico), ToolCat::Analisis);
  EXPECT_EQ(panels(ToolCat::Analisis).size(), 8u);
  EXPECT_EQ(label(ChartView::Impresion), "Hoja");
  EXPECT_EQ(anchor_x(0), 84.0f);
  EXPECT_EQ(anchor_x(4), 420.0f);
  EXPECT_EQ(anchor_x(5), 504.0f);
  // Indexes past 5 clamp to 504.
  EXPECT_EQ(anchor_x(99), 504.0f);
}

TEST(Format, BodySymbols) {
  using quorin_app_glimra::format::simbolo_cuerpo;
  struct Case {
    const char* key;
    const char* text;
  };
  // The key must match exactly, case and spaces included; any other key, the empty one too, gives
  // "·".
  for (const Case& c : {Case{"sun", "Sol"}, Case{"earth", "Tie"}, Case{"ascending_node", "NoN"},
                        Case{"descending_node", "NoS"}, Case{"chiron", "Qui"}, Case{"desc", "Dsc"}, Case{"ic", "IC"},
                        Case{"Sun", "·"}, Case{"true_node", "·"}, Case{" sun", "·"}, Case{"", "·"}})
    EXPECT_EQ(simbolo_cuerpo(c.key), c.text) << c.key;
}

TEST(Format, DegreesAndMinutes) {
  using quorin_app_glimra::format::fmt_dms;
  struct Case {
    double x;
    const char* text;
  };
  // The sign is dropped, and minutes round with a carry into degrees: 123.999 gives 124°00' and 30
  // seconds gives 0°01'. Degrees are padded to two characters, and NaN prints as zero.
  for (const Case& c : {Case{0.0, " 0°00'"}, Case{5.5, " 5°30'"}, Case{-5.5, " 5°30'"}, Case{359.99, "359°59'"},
                        Case{123.999, "124°00'"}, Case{0.5 / 60.0, " 0°01'"}, Case{-0.0, " 0°00'"},
                        Case{std::nan(""), " 0°00'"}, Case{1e300, "153722867280912930°07'"}})
    EXPECT_EQ(fmt_dms(c.x), c.text) << c.x;
}

}  // namespace model_test
