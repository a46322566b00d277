/*
 * Checks the dialog overlay by laying out what dialog::dialog_overlay builds from a Model and
 * probing it through chrome_probe::Laid, which counts texts, finds nodes by their semantics and
 * turns clicks into the model::Msg they would send. Each test starts from a default Model or from
 * with_chart_form, changes fields, focus or the contact list, and lays out again. Pure helpers
 * such as place_line and city_matches are tested directly, and dialog_ops calls check how focus
 * and picks write back into the model.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/text.hpp"
#include "chrome_probe.hpp"
#include "quorin_app_glimra/chrome/dialog_view.hpp"
#include "quorin_app_glimra/model/dialog.hpp"
#include "quorin_app_glimra/ops/dialog_ops.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "scene2d/raster.hpp"

namespace dialog_view_test {

using namespace quorin_app_glimra;
using chrome_probe::Laid;
using dialog::Dialog;
using library::NavKind;
using model::Model;
namespace msg = model::msg;

// dialog_overlay yields nothing when no dialog is open, as the first test shows, and this
// dereferences it unchecked, so call it only on a model that has a dialog.
Laid lay(const Model& m) { return Laid(*dialog::dialog_overlay(m, m.theme)); }

// Base model for most tests: the sample chart plus a new-chart form dated 1987-03-09 whose
// calendar shows March 1987, focused on slot 2. Later tests treat slot 1 as the contact field and
// slot 5 as the city field.
Model with_chart_form() {
  Model m;
  m.chart = engine::sample_chart();
  dialog::NewChartForm f;
  f.date_text = "1987-03-09";
  f.cal_year = 1987;
  f.cal_month = 3;
  m.dialog = Dialog{f};
  m.dialog_focus = 2;
  return m;
}

// Prefixes a newly created contact id with c:. The argument only multiplies zero spaces, so it
// never changes the key.
std::string contact_key(int i) { return "c:" + quorin_model::ContactId::create().display() + std::string(0 * i, ' '); }

TEST(DialogView, NothingWithoutADialogAndTheContactFormHoldsTitleNameAndTwoButtons) {
  Model m;
  EXPECT_FALSE(dialog::dialog_overlay(m, m.theme));
  m.dialog = Dialog{Dialog::NewContact{}};
  const Laid l = lay(m);
  for (const char* t : {"Nuevo contacto", "Nombre", "Cancelar", "Crear"}) EXPECT_EQ(l.texts(t), 1u) << t;
  for (const char* t : {"Contacto", "Tipo", "Fecha", "Ciudad"}) EXPECT_EQ(l.texts(t), 0u) << t;
  EXPECT_EQ(l.click_on("Crear").number(), msg::DialogConfirm::kNumber);
  EXPECT_EQ(l.click_on("Cancelar").number(), msg::DialogClose::kNumber);
  // The backdrop and the card itself only swallow the click.
  EXPECT_EQ(l.mounted.nodes.front().on_click.get<model::Msg>().number(), msg::Nothing::kNumber);
  EXPECT_EQ(l.click_on("Nuevo contacto").number(), msg::Nothing::kNumber);
  // An unfocused field is a box whose click moves the focus there.
  m.dialog_focus = 7;
  const auto click = lay(m).click_on("");
  ASSERT_TRUE(click.get_if<msg::DialogClick>());
  EXPECT_EQ(click.get_if<msg::DialogClick>()->slot, 0);
}

TEST(DialogView, ContactSuggestionsShowSixAtMostAndTheCreateEntryUnlessTheNameIsListed) {
  Model m = with_chart_form();
  m.dialog_focus = 1;
  // All of these except Ana contain ma in some letter case, and so does Hoy mañana, so the query
  // below matches nine nodes.
  for (const char* name : {"Mario", "Ana", "Tamara", "MAGDA", "Emma", "Maria", "Irma", "Ramón", "Manuel"})
    m.nav_nodes.push_back(chrome_probe::node(contact_key(0), name, std::nullopt, 0, NavKind::Contact));
  m.nav_nodes.push_back(chrome_probe::node("c:__hoy__", "Hoy mañana", std::nullopt, 0, NavKind::Contact));
  // Returns the shown names in this fixed order, so a comparison also proves which matches were
  // left out.
  const auto names_shown = [](const Laid& l) {
    std::vector<std::string> out;
    for (const char* n : {"Mario", "Ana", "Tamara", "MAGDA", "Emma", "Maria", "Irma", "Ramón", "Manuel", "Hoy mañana"})
      if (l.texts(n)) out.push_back(n);
    return out;
  };
  // Worked case: the spaces are trimmed and nine nodes match, but only the first six in list order
  // are shown, which cuts Ramón, Manuel and Hoy mañana. The create entry quotes the trimmed text,
  // and clicking it moves focus to slot 2 instead of creating the contact.
  m.dialog->set_field(1, " ma ");
  Laid l = lay(m);
  EXPECT_EQ(names_shown(l), (std::vector<std::string>{"Mario", "Tamara", "MAGDA", "Emma", "Maria", "Irma"}));
  EXPECT_EQ(l.texts("Crear contacto «ma»"), 1u);
  EXPECT_EQ(l.click_on("Crear contacto «ma»").get_if<msg::DialogFocus>()->slot, 2);
  EXPECT_TRUE(l.click_on("Tamara").is<msg::DialogPickContact>());

  // An exact name match, here ignoring case, removes the create entry.
  m.dialog->set_field(1, "maria");
  l = lay(m);
  EXPECT_EQ(names_shown(l), (std::vector<std::string>{"Maria"}));
  EXPECT_EQ(l.count([](const auto& n) { return n.text && n.text->text.starts_with("Crear contacto"); }), 0u);
  // Full lower-casing finds accented capitals; the create entry keeps the typed case.
  m.dialog->set_field(1, "RAMÓN");
  l = lay(m);
  EXPECT_EQ(names_shown(l), (std::vector<std::string>{"Ramón"}));
  EXPECT_EQ(l.texts("Crear contacto «RAMÓN»"), 1u);  // not equal under ASCII folding
}

TEST(DialogView, KindListOffersThirteenKindsWithTheChosenOneTicked) {
  Model m = with_chart_form();
  m.dialog->new_chart()->kind = quorin_model::ChartKind::SolarReturn;
  EXPECT_EQ(lay(m).texts("✓"), 0u);
  m.dialog->new_chart()->kind_open = true;
  const Laid l = lay(m);
  std::size_t rows = 0;
  // Sums the shown names of all fourteen enum values, one of which, mundana, is not offered. The
  // chosen kind counts twice because its name appears both as a list row and on the button.
  for (std::uint8_t k = 0; k < 14; ++k) rows += l.texts(dialog::kind_name(static_cast<quorin_model::ChartKind>(k)));
  EXPECT_EQ(rows, 13u + 1u);  // the list and the kind button's own name
  EXPECT_EQ(l.texts("mundana"), 0u);
  EXPECT_EQ(l.texts("revol. solar"), 2u);
  EXPECT_EQ(l.texts("✓"), 1u);
  EXPECT_EQ(l.texts("▴"), 1u);
  const auto pick = l.click_on("davison");
  EXPECT_EQ(pick.get_if<msg::DialogSetKind>()->kind, quorin_model::ChartKind::Davison);
}

TEST(DialogView, CalendarGridStartsOnMondayAndMarksTheChosenDay) {
  Model m = with_chart_form();
  auto& f = *m.dialog->new_chart();
  f.cal_open = true;
  f.cal_year = 2023;  // January 2023 begins on a Sunday
  f.cal_month = 1;
  f.date_text = "2023-01-09";
  const Laid l = lay(m);
  const auto* table =
      l.find([](const auto& n) { return n.semantics && n.semantics->label && *n.semantics->label == "Días del mes"; });
  ASSERT_TRUE(table);
  const auto* first = l.find(
      [](const auto& n) { return n.semantics && n.semantics->label && *n.semantics->label == "1 de enero de 2023"; });
  ASSERT_TRUE(first);
  // With weeks starting on Monday, a Sunday first lands in column 6 counting from 0. Cells are 32
  // wide, so it sits 192 from the table's left edge.
  EXPECT_FLOAT_EQ(l.rect(*first).x - l.rect(*table).x, 6 * 32.0f);
  const auto* chosen = l.find([](const auto& n) { return n.semantics && n.semantics->checked.value_or(false); });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen->semantics->label, "9 de enero de 2023");
  EXPECT_EQ(l.texts("enero"), 1u);
  EXPECT_EQ(l.texts("2023"), 1u);
  const auto pick = l.click_on("31");
  ASSERT_TRUE(pick.get_if<msg::DialogCalendarPick>());
  EXPECT_EQ(pick.get_if<msg::DialogCalendarPick>()->day, 31u);
  EXPECT_TRUE(l.click_on("›").is<msg::DialogCalendarView>());
}

TEST(DialogView, PlaceLineAndCityMatches) {
  dialog::NewChartForm f;
  f.place_label = "Lima, PE";
  f.lat = -12.0432;
  f.lon = -77.0282;
  // Offsets in minutes are shown as hours: −300 gives UTC-5 and 330 gives UTC+5.5. −30 keeps its
  // minus sign even though the whole hours are zero.
  const std::pair<std::int32_t, std::string> ends[] = {
      {-300, "UTC-5"}, {330, "UTC+5.5"}, {0, "UTC+0"}, {-30, "UTC-0.5"}};
  for (const auto& [off, end] : ends) {
    f.tz_offset_min = off;
    EXPECT_TRUE(dialog::place_line(f).ends_with("  ·  " + end)) << dialog::place_line(f);
  }
  f.tz_offset_min = -300;
  // Coordinates are rounded to two decimals, so −12.0432 shows as -12.04 and −77.0282 as -77.03.
  EXPECT_EQ(dialog::place_line(f), "Lima, PE  ·  -12.04°, -77.03°  ·  UTC-5");

  Model m = with_chart_form();
  m.dialog->new_chart()->city_query = "lima";
  // With focus on the city field, the query lima lists eight labels that start with Lim and
  // contain a comma. A pick sends an index, 2 for Limassol, CY.
  m.dialog_focus = 5;
  const Laid l = lay(m);
  EXPECT_EQ(l.count([](const auto& n) {
    return n.text && n.text->text.find(", ") != std::string::npos && n.text->text.starts_with("Lim");
  }),
            8u);
  EXPECT_EQ(l.click_on("Limassol, CY").get_if<msg::DialogPickCity>()->index, 2u);
}

TEST(DialogView, OddAndHugeTextsAreDrawnAndSearchedWithoutHarm) {
  const std::string huge(10'000, 'x');
  const std::string odd =
      std::string("\xff\xfe") + "e\xcc\x81 \xf0\x9f\x99\x82\xe2\x80\x8b" + "\xc3";  // bad bytes, a combining
                                                                                    // accent, an emoji, a cut tail
  for (const std::string& q : {huge, odd, odd + huge, std::string(" ")}) {
    Model m = with_chart_form();
    m.nav_nodes.push_back(chrome_probe::node(contact_key(0), odd, std::nullopt, 0, NavKind::Contact));
    m.dialog->set_field(1, q);
    dialog_ops::dialog_focus(m, 1);
    (void)lay(m);
    m.dialog->set_field(5, q);
    dialog_ops::dialog_focus(m, 5);
    (void)lay(m);
    // Picking match 0 writes that match's label into city_query, or leaves the query as typed when
    // nothing matched.
    const auto matches = dialog::city_matches(q);
    dialog_ops::dialog_pick_city(m, 0);
    EXPECT_EQ(m.dialog->new_chart()->city_query, matches.empty() ? q : matches[0]->label());
    EXPECT_TRUE(base::is_valid_utf8(m.dialog_input.text()));  // bad bytes shown as U+FFFD
  }
}

// A picture of the open new-chart form with the calendar, for a person to look at.
TEST(DialogView, PictureOfTheNewChartForm) {
  Model m = with_chart_form();
  auto& f = *m.dialog->new_chart();
  f.contact_name = "Ana";
  f.cal_open = true;
  f.place_label = "Lima, PE";
  f.city_query = "Lima, PE";
  f.tz_offset_min = -300;
  m.dialog_focus = 1;
  m.dialog_input.set_text("Ana");
  m.nav_nodes.push_back(chrome_probe::node(contact_key(0), "Ana", std::nullopt, 0, NavKind::Contact));
  const Laid l(*dialog::dialog_overlay(m, m.theme), 1200, 1000);
  const auto target = l.raster(1200, 1000);
  // The PNG is written only when QUORIN_DIALOG_PNG names a path; otherwise only the title is
  // checked.
  if (const char* out = std::getenv("QUORIN_DIALOG_PNG")) {
    ASSERT_TRUE(scene2d::write_png(target, out).has_value());
  }
  EXPECT_EQ(l.texts("Nueva carta"), 1u);
}

}  // namespace dialog_view_test
