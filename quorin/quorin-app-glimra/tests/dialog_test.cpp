/*
 * Tests the chart, contact and today-place dialogs: which form fields each slot reaches, how a
 * zone's offset is found for a local date and time, where keys go while a dialog is open, and what
 * each dialog operation does. The `DialogOps` fixture sets up a model that holds the sample chart
 * as one tab, an in-memory store with the group "Familia" and its contact "Ana", and the library
 * tree built after both exist. Each `step` replaces the model with `Quorin::update`'s result.
 * `type` and `select_all_and_type` feed `DialogKey` messages one character at a time into the
 * focused field, so a test must focus a field before typing. Results are read back through
 * `form()`, `charts_of` and `contacts`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/dialog_view.hpp"
#include "quorin_app_glimra/model/dialog.hpp"
#include "quorin_app_glimra/ops/dialog_ops.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_app_glimra/persist/ui_state.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "support.hpp"

namespace dialog_test {

using namespace quorin_app_glimra;
using dialog::Dialog;
using glimra_entrada::KeyEvent;
using glimra_entrada::SpecialKey;
using model::Model;
using model::Msg;
namespace msg = model::msg;

// A string key also fills the event's text, so typed characters reach the field as text, while
// special keys leave the text empty. The text is copied before `k` is moved into the event.
KeyEvent key(glimra_entrada::LogicalKey k, bool repeat = false) {
  KeyEvent e;
  if (const auto* s = std::get_if<std::string>(&k)) e.text = *s;
  e.key = std::move(k);
  e.repeat = repeat;
  return e;
}

TEST(DialogFields, SlotsReadAndWriteOnlyTheFieldsTheFormHas) {
  struct Case {
    Dialog d;
    std::vector<std::uint8_t> slots;  // the slots this form has
  };
  std::vector<Case> cases;
  cases.push_back({Dialog{Dialog::NewContact{}}, {0}});
  cases.push_back({Dialog{dialog::NewChartForm{}}, {1, 2, 3, 4, 5}});
  cases.push_back({Dialog{dialog::HoyLocForm{}}, {2, 5, 6, 7}});
  for (auto& c : cases) {
    // Slots 0 to 8 are tried on each form. A slot the form lacks reads back as "", and writing to
    // it leaves the dialog equal to its copy. A slot the form has keeps the leading spaces of "
    // x3" untouched.
    for (std::uint8_t slot = 0; slot < 9; ++slot) {
      const bool has = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
      const Dialog before = c.d;
      c.d.set_field(slot, "  x" + std::to_string(slot));
      EXPECT_EQ(c.d.field(slot), has ? "  x" + std::to_string(slot) : "") << int(slot);
      if (!has) {
        EXPECT_EQ(c.d, before) << int(slot);
      }
    }
  }
}

TEST(DialogFields, NameDropsThePickedContactAndADateMovesTheCalendar) {
  dialog::NewChartForm f;
  f.contact = quorin_model::ContactId::create();
  f.cal_year = 1990;
  f.cal_month = 6;
  Dialog d{f};
  d.set_field(1, "Ana");  // the same text as a picked name would still mean a new contact
  EXPECT_FALSE(d.new_chart()->contact);
  // A date that parses moves the calendar to its year and month. "no date" is stored as typed and
  // leaves the calendar where it was.
  d.set_field(3, "2024/3/5");
  EXPECT_EQ(d.new_chart()->cal_year, 2024);
  EXPECT_EQ(d.new_chart()->cal_month, 3u);
  d.set_field(3, "no date");
  EXPECT_EQ(d.new_chart()->cal_year, 2024);
  EXPECT_EQ(d.new_chart()->cal_month, 3u);
  EXPECT_EQ(d.field(3), "no date");
}

TEST(DialogOffsets, ZoneDateAndTimeGiveTheOffsetOrNone) {
  using dialog_ops::offset_for;
  // The offset is in minutes from UTC, negative to the west: Lima at UTC−5 gives −300. An unknown
  // zone, an empty zone, 30 February or hour 25 all give no offset.
  EXPECT_EQ(offset_for("America/Lima", "2020-06-15", "12:00"), -300);
  EXPECT_EQ(offset_for("America/New_York", "2021-11-07", "01:30"), -240);  // the earlier of the repeated hour
  EXPECT_EQ(offset_for("America/New_York", "2021-03-14", "02:30"), std::nullopt);  // skipped
  EXPECT_EQ(offset_for("Nowhere/Atlantis", "2020-06-15", "12:00"), std::nullopt);
  EXPECT_EQ(offset_for("", "2020-06-15", "12:00"), std::nullopt);
  EXPECT_EQ(offset_for("America/Lima", "2020-02-30", "12:00"), std::nullopt);
  EXPECT_EQ(offset_for("America/Lima", "2020-06-15", "25:00"), std::nullopt);
}

TEST(DialogKeys, EnterAndEscapeActOnceAndEverythingElseEditsTheField) {
  Model m;
  // With no dialog open the hook handles nothing and returns empty.
  EXPECT_FALSE(dialog_ops::dialog_on_key(m, key(SpecialKey::Enter)));
  m.dialog = Dialog{Dialog::NewContact{}};
  const auto number = [&](const KeyEvent& k) { return dialog_ops::dialog_on_key(m, k)->number(); };
  // Only a fresh press of Enter or Escape confirms or closes. Repeats, releases and Ctrl+S all go
  // to the field as `DialogKey`, so holding Enter confirms once.
  EXPECT_EQ(number(key(SpecialKey::Enter)), msg::DialogConfirm::kNumber);
  EXPECT_EQ(number(key(SpecialKey::Escape)), msg::DialogClose::kNumber);
  EXPECT_EQ(number(key(SpecialKey::Enter, true)), msg::DialogKey::kNumber);
  EXPECT_EQ(number(key(SpecialKey::Escape, true)), msg::DialogKey::kNumber);
  KeyEvent release = key(SpecialKey::Enter);
  release.state = glimra_entrada::KeyState::Released;
  EXPECT_EQ(number(release), msg::DialogKey::kNumber);
  KeyEvent save = key(std::string("s"));
  save.modifiers.ctrl = true;
  EXPECT_EQ(number(save), msg::DialogKey::kNumber);
  // The application's own key hook sends them there before any other rule.
  EXPECT_EQ(Quorin::on_key(m, save)->number(), msg::DialogKey::kNumber);
}

// The operations run through `update` on a model with a library in memory, in a private folder.
class DialogOps : public app_test::ConfigFolderTest {
 protected:
  // The config folder is set up first, then the store, the group and the contact. The tree is
  // built last so it already holds Ana's row.
  void SetUp() override {
    ConfigFolderTest::SetUp();
    m_.chart = engine::sample_chart();
    m_.render = engine::compute(m_.chart, m_.overlays, 1, false, 0, false).model;
    m_.tabs.push_back({m_.chart, m_.render.clone(), std::nullopt});
    m_.store = std::make_shared<quorin_store::Store>(quorin_store::Store::in_memory().value());
    group_ = m_.store->create_group(std::nullopt, "Familia", std::nullopt).value();
    ana_ = m_.store->create_contact(group_.id, "Ana", std::nullopt).value();
    m_.nav_nodes = library::build_tree(m_.store.get(), m_.cfg);
  }
  void step(Msg msg) { m_ = Quorin::update(std::move(m_), std::move(msg), rec_); }
  void type(std::string_view text) {
    for (char c : text) step(msg::DialogKey{key(std::string(1, c))});
  }
  // Ctrl+A selects the whole field, so the typed text replaces it rather than being appended.
  void select_all_and_type(std::string_view text) {
    KeyEvent all = key(std::string("a"));
    all.modifiers.ctrl = true;
    step(msg::DialogKey{all});
    type(text);
  }
  // Dereferences the chart form, so it may only be called while a new-chart dialog is open.
  dialog::NewChartForm& form() { return *m_.dialog->new_chart(); }
  std::vector<quorin_model::Chart> charts_of(const quorin_model::ContactId& c) {
    return m_.store->list_charts(c).value();
  }
  std::vector<quorin_model::Contact> contacts() { return m_.store->list_contacts(group_.id).value(); }

  Model m_;
  glimra_ui::Handle<Msg> rec_ = glimra_ui::Handle<Msg>::mapped([](Msg) {});
  quorin_model::Group group_;
  quorin_model::Contact ana_;
};

TEST_F(DialogOps, NewChartFormStartsFromTheSelectedRowAndTheShownChart) {
  m_.chart.birth_data.month = 0;  // a month 0 opens the calendar on January
  m_.open_menu = model::MenuKind{};
  m_.selected = "c:" + ana_.id.display();
  step(msg::OpenChartDialog{});
  ASSERT_TRUE(m_.dialog && m_.dialog->new_chart());
  EXPECT_EQ(form().contact, ana_.id);
  EXPECT_EQ(form().group, group_.id);
  EXPECT_EQ(form().contact_name, "Ana");
  EXPECT_EQ(form().label, "Carta nueva");
  // The shown chart's month 0 is kept as typed in the date text, while the calendar opens on month
  // 1. Focus goes to slot 2, the label, and the input holds its text.
  EXPECT_EQ(form().date_text, "1990-00-21");
  EXPECT_EQ(form().time_text, "12:00");
  EXPECT_EQ(form().tz_offset_min, -300);
  EXPECT_EQ(form().cal_month, 1u);
  EXPECT_EQ(m_.dialog_focus, 2);
  EXPECT_EQ(m_.dialog_input.text(), "Carta nueva");
  EXPECT_FALSE(m_.open_menu);

  // A chart row gives its contact; a group row only the group; nothing selected neither.
  const auto chart = m_.store->create_chart(ana_.id, quorin_model::ChartKind::Natal, "x",
                                            engine::sample_chart().birth_data, m_.chart.config, std::nullopt);
  // The tree is rebuilt so the new chart's "h:" row exists to be selected.
  m_.nav_nodes = library::build_tree(m_.store.get(), m_.cfg);
  m_.selected = "h:" + chart->id.display();
  step(msg::OpenChartDialog{});
  EXPECT_EQ(form().contact, ana_.id);
  EXPECT_EQ(form().contact_name, "Ana");
  EXPECT_EQ(form().group, group_.id);
  m_.selected = "g:" + group_.id.display();
  step(msg::OpenChartDialog{});
  EXPECT_FALSE(form().contact);
  EXPECT_EQ(form().group, group_.id);
  // With no contact picked, focus starts on slot 1, the empty contact name.
  EXPECT_EQ(m_.dialog_focus, 1);
  EXPECT_TRUE(m_.dialog_input.text().empty());

  // A today row asks for a new saved place instead.
  m_.selected = "c:__hoy__";
  step(msg::OpenChartDialog{});
  ASSERT_TRUE(m_.dialog->hoy_loc());
  EXPECT_TRUE(m_.dialog->hoy_loc()->add_saved);
  EXPECT_EQ(m_.dialog_focus, 5);
}

TEST_F(DialogOps, DateAndTimeTextsAreReadOrRefusedWithTheDialogKept) {
  struct Case {
    std::string date, time;
    std::string error;  // empty: a chart is made on that date and time
    int y, mo, d, h, mi;
  };
  // Accepted dates include ISO form, slashes and day.month.year. Accepted times include "7",
  // "0730", "7h30", "7.30" and am/pm forms, where 12 am is 0:00 and 12 pm is 12:00. Refused are a
  // two-digit year, 29 February 2023, spaces around the separators, 24:00, the three-digit "730"
  // and 13 pm.
  const std::vector<Case> cases = {
      {"2024-01-05", "7", "", 2024, 1, 5, 7, 0},
      {"2024/1/5", "0730", "", 2024, 1, 5, 7, 30},
      {"5.1.2024", "7h30", "", 2024, 1, 5, 7, 30},
      {"2024-01-05", "7.30", "", 2024, 1, 5, 7, 30},
      {"2024-01-05", "7:30 pm", "", 2024, 1, 5, 19, 30},
      {"2024-01-05", "12 am", "", 2024, 1, 5, 0, 0},
      {"2024-01-05", "12pm", "", 2024, 1, 5, 12, 0},
      {"24-01-05", "07:00", "Fecha inválida (usa AAAA-MM-DD)", 0, 0, 0, 0, 0},
      {"2023-02-29", "07:00", "Fecha inválida (usa AAAA-MM-DD)", 0, 0, 0, 0, 0},
      {"2024 - 03 - 05", "07:00", "Fecha inválida (usa AAAA-MM-DD)", 0, 0, 0, 0, 0},
      {"2024-01-05", "24:00", "Hora inválida (usa HH:MM)", 0, 0, 0, 0, 0},
      {"2024-01-05", "730", "Hora inválida (usa HH:MM)", 0, 0, 0, 0, 0},
      {"2024-01-05", "13 pm", "Hora inválida (usa HH:MM)", 0, 0, 0, 0, 0},
  };
  m_.selected = "c:" + ana_.id.display();
  std::size_t made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date + " " + c.time);
    // The error is cleared each round so the check sees only this confirm's error. `made` counts
    // the charts saved so far, so a refusal can show the store unchanged.
    m_.error.reset();
    step(msg::OpenChartDialog{});
    form().date_text = c.date;
    form().time_text = c.time;
    const Dialog before = *m_.dialog;
    step(msg::DialogConfirm{});
    if (!c.error.empty()) {
      EXPECT_EQ(m_.error, c.error);
      ASSERT_TRUE(m_.dialog);
      // On a refusal the whole form equals its copy taken before the confirm: nothing in it is
      // rewritten.
      EXPECT_EQ(*m_.dialog, before);
      EXPECT_EQ(charts_of(ana_.id).size(), made);
      continue;
    }
    EXPECT_FALSE(m_.dialog);
    const auto charts = charts_of(ana_.id);
    ASSERT_EQ(charts.size(), ++made);
    const auto& b = charts.back().birth_data;
    EXPECT_EQ(std::tuple(b.year, b.month, b.day, b.hour, b.minute), std::tuple(c.y, c.mo, c.d, c.h, c.mi));
    EXPECT_EQ(m_.status, "Carta creada: Carta nueva");
    EXPECT_EQ(m_.chart_id, charts.back().id.display());  // loaded and shown
  }
}

TEST_F(DialogOps, TimeSteppersWrapWithoutCarryAndShowInTheFocusedField) {
  struct Case {
    std::string from;
    std::uint8_t unit;
    std::int32_t delta;
    std::string to;
  };
  // Unit 0 steps minutes and unit 1 steps hours, and neither carries into the other. 23:59 plus a
  // minute gives 23:00. 00:10 less an hour gives 23:10. "nonsense" is read as 00:00, so it becomes
  // 01:00. "7 pm" is read as 19:00, and less a minute gives 19:59.
  const std::vector<Case> cases = {{"23:59", 0, 1, "23:00"}, {"00:10", 1, -1, "23:10"},   {"00:15", 1, -1, "23:15"},
                                   {"08:59", 0, 1, "08:00"}, {"nonsense", 1, 1, "01:00"}, {"7 pm", 0, -1, "19:59"}};
  step(msg::OpenChartDialog{});
  // Slot 4 is the time field. Focusing it makes the input mirror every stepped value.
  step(msg::DialogFocus{4});
  for (const auto& c : cases) {
    form().time_text = c.from;
    step(msg::DialogTimeStep{c.delta, c.unit});
    EXPECT_EQ(form().time_text, c.to) << c.from;
    EXPECT_EQ(m_.dialog_input.text(), c.to);
  }
}

TEST_F(DialogOps, CalendarOpensOnTheTypedMonthAndAPickWritesTheDate) {
  step(msg::OpenChartDialog{});
  step(msg::DialogFocus{3});
  select_all_and_type("1987-03-09");
  EXPECT_EQ(form().cal_month, 3u);  // typing a date already aimed the calendar
  // Moving the calendar to July 2000 is overridden when it opens: toggling it aims it back at the
  // typed 1987-03.
  step(msg::DialogCalendarView{2000, 7});
  step(msg::DialogToggleCalendar{});
  EXPECT_TRUE(form().cal_open);
  EXPECT_EQ(std::pair(form().cal_year, form().cal_month), std::pair(1987, 3u));
  step(msg::DialogCalendarPick{1987, 4, 2});
  EXPECT_FALSE(form().cal_open);
  EXPECT_EQ(form().date_text, "1987-04-02");
  EXPECT_EQ(m_.dialog_input.text(), "1987-04-02");
  // After a pick the caret sits at column 10, the length of "1987-04-02".
  EXPECT_EQ(m_.dialog_input.editor.cursor.head.col, 10u);  // caret at the end
  step(msg::DialogToggleKinds{});
  EXPECT_TRUE(form().kind_open);
  step(msg::DialogSetKind{quorin_model::ChartKind::SolarReturn});
  EXPECT_FALSE(form().kind_open);
  EXPECT_EQ(form().kind, quorin_model::ChartKind::SolarReturn);
}

TEST_F(DialogOps, PickingACityFillsPlaceZoneAndOffset) {
  step(msg::OpenChartDialog{});
  form().date_text = "2020-06-15";
  form().time_text = "12:00";
  step(msg::DialogFocus{5});
  type("lima");
  const Dialog typed = *m_.dialog;
  // Index 8 is past the eight matches, so the pick is ignored and the dialog stays equal to its
  // copy.
  step(msg::DialogPickCity{8});  // past the eight matches
  EXPECT_EQ(*m_.dialog, typed);
  step(msg::DialogPickCity{0});
  EXPECT_EQ(form().place_label, "Lima, PE");
  EXPECT_EQ(form().city_query, "Lima, PE");
  EXPECT_EQ(m_.dialog_input.text(), "Lima, PE");
  EXPECT_EQ(form().tz_name, "America/Lima");
  // −300 is Lima's offset at 2020-06-15 12:00, worked out from the form's own date and time.
  EXPECT_EQ(form().tz_offset_min, -300);
  EXPECT_NEAR(form().lat, -12.04, 0.01);
  EXPECT_NEAR(form().lon, -77.03, 0.01);

  // An unparsable date keeps the offset the form had.
  form().tz_offset_min = 123;
  form().date_text = "soon";
  form().city_query = "new york";
  step(msg::DialogPickCity{0});
  EXPECT_EQ(form().tz_name, "America/New_York");
  EXPECT_EQ(form().tz_offset_min, 123);

  // A skipped hour takes the zone's offset after the gap, not the previous place's.
  form().date_text = "2021-03-14";
  form().time_text = "02:30";
  form().city_query = "new york";
  step(msg::DialogPickCity{0});
  EXPECT_EQ(form().tz_offset_min, -240);
}

// The place line shows the offset the chart will be made with: the zone's at the typed date and
// time, following each change of them.
TEST_F(DialogOps, ThePlaceLineFollowsTheDateAndTimeAndTheChartTakesItsOffset) {
  m_.selected = "c:" + ana_.id.display();
  step(msg::OpenChartDialog{});
  form().date_text = "2026-12-15";
  step(msg::DialogFocus{5});
  type("madrid");
  step(msg::DialogPickCity{0});
  ASSERT_EQ(form().tz_name, "Europe/Madrid");
  const auto shown = [&] {
    // Finds the place line by its "Madrid, ES" prefix. A missing line returns a fixed text, so the
    // failure message shows what was found.
    const chrome_probe::Laid l(*dialog::dialog_overlay(m_, m_.theme));
    const auto* line = l.find([](const auto& n) { return n.text && n.text->text.starts_with("Madrid, ES  ·  "); });
    return line ? line->text->text : std::string("no place line");
  };
  // Madrid is UTC+1 in December and in January, and UTC+2 in June.
  EXPECT_TRUE(shown().ends_with("UTC+1")) << shown();
  // Typed into the date field, then picked on the calendar, then a step of the hours.
  step(msg::DialogFocus{3});
  select_all_and_type("1990-06-21");
  EXPECT_TRUE(shown().ends_with("UTC+2")) << shown();
  step(msg::DialogCalendarPick{1990, 1, 21});
  EXPECT_TRUE(shown().ends_with("UTC+1")) << shown();
  step(msg::DialogCalendarPick{1990, 3, 25});
  form().time_text = "01:59";
  EXPECT_TRUE(shown().ends_with("UTC+1")) << shown();
  // Each step is one hour, so 01:59 goes to 02:59 and then to 03:59. Only at 03:59 does the line
  // show UTC+2. The chart is saved with that 120.
  step(msg::DialogTimeStep{1, 1});  // 02:59 does not exist that night: the offset picked with the city
  EXPECT_TRUE(shown().ends_with("UTC+1")) << shown();
  step(msg::DialogTimeStep{1, 1});
  EXPECT_TRUE(shown().ends_with("UTC+2")) << shown();
  step(msg::DialogConfirm{});
  const auto charts = charts_of(ana_.id);
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].birth_data.tz_offset_minutes, 120);
}

// The card opens centred and then keeps its top edge while rows come and go; it rises only as far
// as it must to stay inside the window.
TEST_F(DialogOps, TheCardKeepsItsTopEdgeWhileItsHeightChanges) {
  const auto card = [&] {
    const chrome_probe::Laid l(*dialog::dialog_overlay(m_, m_.theme), m_.window.first, m_.window.second);
    // Node 1 is the backdrop's only child, the card. Its laid-out rect is compared below.
    return l.rect(l.mounted.nodes.at(1));  // the backdrop's one child
  };
  // At 860 the card can grow in place. At 700 a taller card may cross the bottom edge and has to
  // rise.
  for (const float window_h : {860.0f, 700.0f}) {
    m_.window = {1200.0f, window_h};
    m_.selected = "c:" + ana_.id.display();
    step(msg::OpenChartDialog{});
    const auto opened = card();
    EXPECT_EQ(opened.height, dialog::card_height(m_));
    EXPECT_NEAR(opened.y, (window_h - opened.height) / 2, 1.0);
    for (Msg change : {Msg(msg::DialogToggleKinds{}), Msg(msg::DialogToggleCalendar{}), Msg(msg::DialogFocus{5}),
                       Msg(msg::DialogToggleKinds{}), Msg(msg::DialogToggleCalendar{})}) {
      step(change);
      const auto now = card();
      EXPECT_EQ(now.height, dialog::card_height(m_)) << change.name();
      if (opened.y + now.height <= window_h) {
        EXPECT_EQ(now.y, opened.y) << change.name();
      } else {
        // The card rises just enough to end at the window's bottom, and never above y 0.
        EXPECT_EQ(now.y, std::max(window_h - now.height, 0.0f)) << change.name();
      }
    }
    // Closing here lets the next window height open a fresh, centred card.
    step(msg::DialogClose{});
  }
}

TEST_F(DialogOps, TypingAfterAContactPickMakesANewContactButAnArrowDoesNot) {
  m_.selected = "g:" + group_.id.display();
  step(msg::OpenChartDialog{});
  form().date_text = "2024-01-05";
  step(msg::DialogPickContact{ana_.id});
  EXPECT_EQ(form().contact, ana_.id);
  EXPECT_EQ(form().contact_name, "Ana");
  step(msg::DialogFocus{1});
  // Arrows, Shift and Home move the caret without editing the name, so the picked contact stays.
  // The confirm then adds a chart to Ana without creating a contact.
  step(msg::DialogKey{key(SpecialKey::ArrowLeft)});
  step(msg::DialogKey{key(SpecialKey::Shift)});
  step(msg::DialogKey{key(SpecialKey::Home)});
  EXPECT_EQ(form().contact, ana_.id);
  step(msg::DialogConfirm{});
  EXPECT_EQ(contacts().size(), 1u);
  EXPECT_EQ(charts_of(ana_.id).size(), 1u);

  step(msg::OpenChartDialog{});
  step(msg::DialogPickContact{ana_.id});
  step(msg::DialogFocus{1});
  step(msg::DialogKey{key(SpecialKey::End)});
  // Appending "2" edits the name, which drops the picked contact. The confirm then creates "Ana2"
  // with the chart and expands both its row and the group's row.
  type("2");
  EXPECT_FALSE(form().contact);
  step(msg::DialogConfirm{});
  const auto all = contacts();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].name, "Ana2");
  EXPECT_EQ(charts_of(all[1].id).size(), 1u);
  EXPECT_TRUE(m_.nav_expanded.count("c:" + all[1].id.display()));
  EXPECT_TRUE(m_.nav_expanded.count("g:" + group_.id.display()));
}

TEST_F(DialogOps, ChartConfirmFailuresAndTheirDialog) {
  // No contact and a blank name: the hint, the dialog back.
  step(msg::OpenChartDialog{});
  // A name of spaces only counts as no name.
  form().contact_name = "   ";
  step(msg::DialogConfirm{});
  EXPECT_EQ(m_.error, "Nueva carta: elige o nombra un contacto");
  EXPECT_TRUE(m_.dialog);

  // A kind that needs a related chart fails in the store: the dialog is gone.
  step(msg::DialogPickContact{ana_.id});
  step(msg::DialogSetKind{quorin_model::ChartKind::Synastry});
  // Synastry needs a related chart, so the store refuses it. The error carries the store's
  // invariant text, the dialog is closed, and no chart is saved.
  step(msg::DialogConfirm{});
  ASSERT_TRUE(m_.error);
  EXPECT_TRUE(m_.error->starts_with("crear carta: model invariant: ")) << *m_.error;
  EXPECT_FALSE(m_.dialog);
  EXPECT_TRUE(charts_of(ana_.id).empty());

  // Without a library the dialog closes and nothing else changes.
  m_.store.reset();
  m_.error.reset();
  step(msg::OpenChartDialog{});
  step(msg::DialogPickContact{ana_.id});
  const auto nodes = m_.nav_nodes;
  step(msg::DialogConfirm{});
  EXPECT_FALSE(m_.dialog);
  EXPECT_FALSE(m_.error);
  EXPECT_FALSE(m_.status);
  EXPECT_EQ(m_.nav_nodes, nodes);
}

TEST_F(DialogOps, NewContactGoesIntoTheSelectedRowsGroup) {
  m_.selected = "c:" + ana_.id.display();
  step(msg::OpenContactDialog{});
  ASSERT_TRUE(m_.dialog && m_.dialog->new_contact());
  EXPECT_EQ(m_.dialog->new_contact()->group, group_.id);
  EXPECT_EQ(m_.dialog_focus, 0);
  // Two spaces are refused. The later "Luis " is appended to them, and the name is saved trimmed
  // as "Luis".
  type("  ");
  step(msg::DialogConfirm{});
  EXPECT_EQ(m_.error, "El contacto necesita un nombre");
  ASSERT_TRUE(m_.dialog);
  type("Luis ");
  step(msg::DialogConfirm{});
  EXPECT_FALSE(m_.dialog);
  const auto all = contacts();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].name, "Luis");
  step(msg::AnimTick{});  // a timer tick is no user action: the outcome stays on the status line
  EXPECT_EQ(m_.status, "Contacto creado: Luis");
  // The new contact's row is selected and the rebuilt tree holds it.
  EXPECT_EQ(m_.selected, "c:" + all[1].id.display());
  EXPECT_TRUE(std::any_of(m_.nav_nodes.begin(), m_.nav_nodes.end(), [](const auto& n) { return n.label == "Luis"; }));
}

TEST_F(DialogOps, TodayPlaceFormSavesAPlaceOrTheUsersOwn) {
  step(msg::OpenChartDialog{});  // replaced below without asking
  nav_ops::open_add_hoy(m_);
  // The spaces around the latitude are trimmed. The label rounds to two decimals: −12.0464 becomes
  // −12.05 and −77.0428 becomes −77.04. This first saved place becomes `h:__hoy_loc_0__` and is
  // written to the persisted UI state.
  m_.dialog->hoy_loc()->lat_text = " -12.0464 ";
  m_.dialog->hoy_loc()->lon_text = "-77.0428";
  step(msg::DialogConfirm{});
  EXPECT_FALSE(m_.dialog);
  ASSERT_EQ(m_.cfg.hoy_locations.size(), 1u);
  EXPECT_EQ(m_.cfg.hoy_locations[0].label, "-12.05°, -77.04°");
  EXPECT_EQ(m_.status, "Carta de hoy: -12.05°, -77.04°");
  EXPECT_EQ(m_.chart_id, "h:__hoy_loc_0__");
  EXPECT_TRUE(m_.nav_expanded.count("c:__hoy__"));
  EXPECT_EQ(persist::load_ui_state().cfg.hoy_locations.size(), 1u);

  // Texts that are no finite number are refused: saved as null they would break the next start.
  for (const char* bad : {"nan", "inf", "-INF", "", "12,5"}) {
    // Each round reopens the user's own place form from its row, whose name starts as "Mi
    // ubicación". A comma decimal like "12,5" is refused too.
    step(msg::NavClick{"h:__hoy_user__"});
    EXPECT_EQ(m_.dialog->hoy_loc()->name, "Mi ubicación");
    m_.dialog->hoy_loc()->lat_text = bad;
    m_.dialog->hoy_loc()->lon_text = "10";
    step(msg::DialogConfirm{});
    EXPECT_EQ(m_.error, "Elige una ciudad o teclea lat/lon válidas") << bad;
    EXPECT_TRUE(m_.dialog) << bad;
    EXPECT_FALSE(m_.cfg.user_location);
  }

  // Picking a city fills the coordinates with four decimals; the name stays when it was typed.
  step(msg::DialogFocus{5});
  select_all_and_type("lima");
  step(msg::DialogPickCity{0});
  const auto& h = *m_.dialog->hoy_loc();
  EXPECT_EQ(h.name, "Mi ubicación");
  EXPECT_EQ(h.place_label, "Lima, PE");
  // The text from the '.' on has five characters: the point and four digits.
  EXPECT_EQ(h.lat_text.substr(h.lat_text.find('.')).size(), 5u);
  step(msg::DialogConfirm{});
  ASSERT_TRUE(m_.cfg.user_location);
  EXPECT_EQ(m_.cfg.user_location->label, "Mi ubicación");
  EXPECT_EQ(m_.status, "Ubicación fijada: Mi ubicación");
  EXPECT_EQ(m_.chart_id, "h:__hoy_user__");
  EXPECT_EQ(m_.nav_nodes[2].label, "Mi ubicación");
}

TEST_F(DialogOps, MessagesForAnotherFormOrNoDialogChangeNothing) {
  step(msg::OpenContactDialog{});
  const Dialog before = *m_.dialog;
  // These messages belong to the chart form, and `Nothing` belongs to no form, so none of them
  // changes the open contact form.
  for (Msg msg : {Msg(msg::DialogPickCity{0}), Msg(msg::DialogPickContact{ana_.id}), Msg(msg::DialogToggleKinds{}),
                  Msg(msg::DialogToggleCalendar{}), Msg(msg::DialogCalendarPick{2020, 1, 1}),
                  Msg(msg::DialogTimeStep{1, 1}), Msg(msg::Nothing{})})
    step(std::move(msg));
  EXPECT_EQ(*m_.dialog, before);
  step(msg::DialogClose{});
  EXPECT_FALSE(m_.dialog);
  // With no dialog, a confirm does nothing. A focus message still records slot 3 while the input
  // stays empty.
  step(msg::DialogConfirm{});
  step(msg::DialogFocus{3});
  EXPECT_EQ(m_.dialog_focus, 3);
  EXPECT_TRUE(m_.dialog_input.text().empty());
}

}  // namespace dialog_test
