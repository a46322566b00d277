/*
 * Checks the calendar's date helpers against known dates and the edges of the year range. It then
 * builds the March 2024 view with string messages and inspects its node tree: sizes, header arrows
 * and their messages, day-cell marking and the effect of limits. The view helpers pick nodes by
 * position, so they depend on the order in which calendar_view_ext adds the header, the weekday
 * letters and the grid, and on the order of arrows within each header row.
 */
#include <gtest/gtest.h>

#include <string>

#include "glimra_widget_calendar/calendar.hpp"

namespace {

using namespace glimra_widget_calendar;
using namespace std::chrono;
using glimra_compositor::ViewNode;

Date ymd(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }
std::string show(Date d) {
  return std::to_string(int(d.year())) + "-" + std::to_string(unsigned(d.month())) + "-" +
         std::to_string(unsigned(d.day()));
}

// Where day `d` stands in the grid, as (row, column).
std::pair<int, int> cell_of(const MonthGrid& g, int d) {
  // Scans all 42 cells and returns (−1, −1) when the day is absent.
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c)
      if (g[r][c] == d) return {r, c};
  return {-1, -1};
}

TEST(CalendarDates, MonthGridAndLengths) {
  // September 2024 begins on a Sunday. With Monday first, day 1 sits in the last column of row 0
  // and day 30 lands at cell 6 + 29 = 35, which is row 5, column 0.
  const MonthGrid mon = month_grid(2024, 9, false);
  EXPECT_EQ(cell_of(mon, 1), std::pair(0, 6));
  EXPECT_EQ(cell_of(mon, 30), std::pair(5, 0));
  // With Sunday first, day 1 is cell 0 and day 29 is cell 28 (row 4, column 0), so the sixth row
  // stays empty.
  const MonthGrid sun = month_grid(2024, 9, true);
  EXPECT_EQ(cell_of(sun, 1), std::pair(0, 0));
  EXPECT_EQ(cell_of(sun, 29), std::pair(4, 0));
  EXPECT_EQ(cell_of(sun, 30), std::pair(4, 1));
  for (const auto& c : sun[5]) EXPECT_FALSE(c);
  for (const auto& row : month_grid(2024, 13, false))
    for (const auto& c : row) EXPECT_FALSE(c);

  EXPECT_EQ(days_in_month(2024, 2), 29u);
  EXPECT_EQ(days_in_month(2023, 2), 28u);
  EXPECT_EQ(days_in_month(1900, 2), 28u);
  EXPECT_EQ(days_in_month(2000, 2), 29u);
  EXPECT_EQ(days_in_month(2024, 13), 0u);
  EXPECT_EQ(days_in_month(2024, 0), 0u);
  EXPECT_EQ(first_weekday(2024, 9), Sunday);
  EXPECT_EQ(first_weekday(2024, 0), std::nullopt);
  // Year 40000 lies outside <chrono>'s range, so there is no weekday and the column falls back to
  // 0.
  EXPECT_EQ(first_weekday(40000, 1), std::nullopt);
  EXPECT_EQ(first_weekday_index(40000, 1, false), 0u);
}

TEST(CalendarDates, ShiftMonthFloorsAndSaturates) {
  struct Case {
    std::int32_t y;
    std::uint32_t m;
    std::int32_t delta;
    YearMonth want;
  };
  // Floor division sends January minus one month to the previous December, even from year 0 to
  // year −1. The last two cases use the int32 extremes to show saturation at the year range
  // instead of overflow.
  for (const Case& c : {Case{2024, 1, -1, {2023, 12}}, Case{2024, 12, 1, {2025, 1}}, Case{2024, 5, -120, {2014, 5}},
                        Case{0, 1, -1, {-1, 12}}, Case{2147483647, 12, 2147483647, {32767, 12}},
                        Case{-2147483647 - 1, 1, -2147483647 - 1, {-32767, 1}}}) {
    EXPECT_EQ(shift_month(c.y, c.m, c.delta), c.want) << c.y << " " << c.m << " " << c.delta;
  }
}

TEST(CalendarDates, NavDate) {
  struct Case {
    Date from;
    NavStep step;
    Date want;
  };
  const std::int32_t big = 2147483647;
  for (const Case& c : {
           // 31 January plus one month is cut to 29 February in leap year 2024, and 29 February
           // plus one year becomes 28 February 2025.
           Case{ymd(2024, 1, 31), NavStep::months(1), ymd(2024, 2, 29)},
           Case{ymd(2024, 2, 29), NavStep::years(1), ymd(2025, 2, 28)},
           Case{ymd(2023, 2, 10), NavStep::month_edge(true), ymd(2023, 2, 28)},
           Case{ymd(2023, 2, 10), NavStep::month_edge(false), ymd(2023, 2, 1)},
           Case{ymd(2024, 12, 31), NavStep::days(1), ymd(2025, 1, 1)},
           Case{ymd(2024, 3, 1), NavStep::weeks(-1), ymd(2024, 2, 23)},
           Case{ymd(2024, 1, 15), NavStep::months(-13), ymd(2022, 12, 15)},
           // Beyond <chrono>'s years the result stops at its ends.
           Case{ymd(2024, 6, 15), NavStep::years(big), ymd(32767, 12, 31)},
           Case{ymd(2024, 6, 15), NavStep::years(-big - 1), ymd(-32767, 1, 1)},
           Case{ymd(2024, 6, 15), NavStep::weeks(big), ymd(32767, 12, 31)},
           Case{ymd(2024, 6, 15), NavStep::days(-big - 1), ymd(-32767, 1, 1)},
       }) {
    EXPECT_EQ(nav_date(c.from, c.step), c.want) << show(c.from) << " " << int(c.step.kind) << " " << c.step.n;
  }
}

TEST(CalendarDates, Limits) {
  // With limits of 15 March to 10 June, a month is allowed when any of its days falls inside, so
  // March and June pass while February and July do not.
  const Limites lim{ymd(2024, 3, 15), ymd(2024, 6, 10)};
  EXPECT_FALSE(lim.mes_habil(2024, 2));
  EXPECT_TRUE(lim.mes_habil(2024, 3));
  EXPECT_TRUE(lim.mes_habil(2024, 6));
  EXPECT_FALSE(lim.mes_habil(2024, 7));
  EXPECT_FALSE(lim.mes_habil(2024, 13));
  // Without bounds any valid month passes, even in a year beyond <chrono>'s range, because
  // mes_habil compares month indices only.
  EXPECT_TRUE(Limites{}.mes_habil(99999, 1));
  EXPECT_EQ(lim.clamp(ymd(2024, 1, 1)), ymd(2024, 3, 15));
  EXPECT_EQ(lim.clamp(ymd(2025, 1, 1)), ymd(2024, 6, 10));
  EXPECT_EQ(nav_date_limitada(ymd(2024, 3, 20), NavStep::weeks(-1), lim), ymd(2024, 3, 15));
}

TEST(CalendarDates, RangeSelection) {
  RangoSeleccion r;
  // One click gives an incomplete range: zero days, and it contains only the clicked day.
  r = r.click(ymd(2024, 3, 12));
  EXPECT_EQ(r, (RangoSeleccion{ymd(2024, 3, 12), std::nullopt}));
  EXPECT_EQ(r.dias(), 0);
  EXPECT_TRUE(r.contiene(ymd(2024, 3, 12)));
  EXPECT_FALSE(r.contiene(ymd(2024, 3, 13)));
  // An earlier second click is put in order, giving 5 to 12 March, 8 days inclusive.
  r = r.click(ymd(2024, 3, 5));
  EXPECT_EQ(r, (RangoSeleccion{ymd(2024, 3, 5), ymd(2024, 3, 12)}));
  EXPECT_EQ(r.dias(), 8);
  EXPECT_TRUE(r.contiene(ymd(2024, 3, 8)));
  EXPECT_TRUE(r.es_extremo(ymd(2024, 3, 12)));
  EXPECT_FALSE(r.es_extremo(ymd(2024, 3, 8)));
  // A lower bound of 7 March raises the start; a bound after the range's end leaves nothing.
  EXPECT_EQ(r.recortado({ymd(2024, 3, 7), std::nullopt}), (RangoSeleccion{ymd(2024, 3, 7), ymd(2024, 3, 12)}));
  EXPECT_EQ(r.recortado({ymd(2024, 4, 1), std::nullopt}), std::nullopt);
  // A third click starts a new range, and clicking that same day again gives a one-day range.
  r = r.click(ymd(2024, 3, 20));
  EXPECT_EQ(r, (RangoSeleccion{ymd(2024, 3, 20), std::nullopt}));
  EXPECT_EQ(r.click(ymd(2024, 3, 20)).dias(), 1);
  EXPECT_EQ(r.recortado({}), std::nullopt);
}

using Msg = std::string;

// Header is child 0, weekday letters child 1 and grid child 2; arrow(row, i) indexes into the year
// row (0) or the month row (1).
struct Built {
  glimra_compositor::View<Msg> v;
  const ViewNode& header() const { return v.node().children[0]; }
  const ViewNode& weekdays() const { return v.node().children[1]; }
  const ViewNode& grid() const { return v.node().children[2]; }
  const ViewNode& arrow(int row, int i) const { return header().children[row].children[i]; }
  // Searches only the grid rows by text, so titles and letters never match; empty cells have no
  // text, and nullptr means the day is absent.
  const ViewNode* day(int d) const {
    for (const ViewNode& row : grid().children)
      for (const ViewNode& c : row.children)
        if (c.text && c.text->text == std::to_string(d)) return &c;
    return nullptr;
  }
};

// Always renders March 2024 with the default palette. The nav and pick messages encode their
// arguments, so a test can tell which callback fired and with what value.
Built build(std::optional<Date> selected, Date today, bool sunday_first = false, Limites lim = {}) {
  auto nav = std::make_shared<const std::function<Msg(std::int32_t, std::uint32_t)>>(
      [](std::int32_t y, std::uint32_t m) { return "nav " + std::to_string(y) + "-" + std::to_string(m); });
  auto pick = std::make_shared<const std::function<Msg(Date)>>(
      [](Date d) { return "pick " + std::to_string(static_cast<unsigned>(d.day())); });
  return {calendar_view_ext<Msg>(2024, 3, selected, today, sunday_first, lim, CalendarPalette::defaults(), nav, pick)};
}

// Calls the stored click handler with arbitrary coordinates, since the calendar's handlers ignore
// them; a missing handler fails the check and yields an empty message.
Msg click(const ViewNode& n) {
  EXPECT_TRUE(n.rare && n.rare->on_click_at);
  if (!n.rare || !n.rare->on_click_at) return {};
  return (*n.rare->on_click_at)(3, 4).get<Msg>();
}

TEST(CalendarView, StructureAndMessages) {
  const CalendarPalette pal = CalendarPalette::defaults();
  Built b = build(ymd(2024, 3, 5), ymd(2024, 3, 12));
  // The card is 240 wide with 8 of padding on each side.
  EXPECT_EQ(b.v.node().style.size.width.value, 240);
  EXPECT_EQ(b.v.node().style.padding.left.value, 8);
  EXPECT_EQ(b.weekdays().children[0].text->text, "L");
  EXPECT_EQ(b.weekdays().children[6].text->text, "D");
  EXPECT_EQ(*b.grid().semantics->label, "Días del mes");
  EXPECT_EQ(b.grid().children.size(), 6u);

  // Year row: ⟪ « year » ⟫; month row: ‹ month ›.
  EXPECT_EQ(b.arrow(0, 2).text->text, "2024");
  EXPECT_EQ(b.arrow(1, 1).text->text, "marzo");
  EXPECT_EQ(b.arrow(0, 2).semantics->role, glimra_compositor::semantics::Role::Heading);
  struct Arrow {
    int row, i;
    const char* text;
    const char* label;
    const char* msg;
  };
  // Each arrow's message shows its target: ten years back from March 2024 is March 2014, and one
  // month back is February.
  for (const Arrow& a :
       {Arrow{0, 0, "⟪", "Diez años atrás", "nav 2014-3"}, Arrow{0, 1, "«", "Año anterior", "nav 2023-3"},
        Arrow{0, 3, "»", "Año siguiente", "nav 2025-3"}, Arrow{0, 4, "⟫", "Diez años adelante", "nav 2034-3"},
        Arrow{1, 0, "‹", "Mes anterior", "nav 2024-2"}, Arrow{1, 2, "›", "Mes siguiente", "nav 2024-4"}}) {
    const ViewNode& n = b.arrow(a.row, a.i);
    EXPECT_EQ(n.text->text, a.text);
    EXPECT_EQ(*n.semantics->label, a.label);
    EXPECT_EQ(click(n), a.msg);
    EXPECT_EQ(n.hover_fill, pal.hover);
  }

  // The selected 5 March cell gets the selected background and text colour, is checked, and has a
  // spoken label of day, month and year.
  const ViewNode* sel = b.day(5);
  ASSERT_TRUE(sel);
  EXPECT_EQ(sel->background, pal.selected);
  EXPECT_EQ(sel->text->color, pal.selected_text);
  EXPECT_EQ(sel->semantics->checked, true);
  EXPECT_EQ(*sel->semantics->label, "5 de marzo de 2024");
  EXPECT_EQ(click(*sel), "pick 5");
  // Today, 12 March, gets a 1-wide ring but is not checked and keeps its hover fill.
  const ViewNode* today = b.day(12);
  ASSERT_TRUE(today);
  ASSERT_TRUE(today->rare && today->rare->border);
  EXPECT_EQ(today->rare->border->first, pal.today);
  EXPECT_EQ(today->rare->border->second, 1);
  EXPECT_EQ(today->semantics->checked, false);
  EXPECT_EQ(today->hover_fill, pal.hover);
  EXPECT_FALSE(b.day(13)->rare->border);
  // 1 March 2024 is a Friday: four empty cells, then day 1.
  EXPECT_FALSE(b.grid().children[0].children[3].text);
  EXPECT_EQ(b.grid().children[0].children[4].text->text, "1");
}

TEST(CalendarView, OtherMonthsLimitsAndSundayFirst) {
  // Selection and today in other months mark nothing.
  Built b = build(ymd(2024, 4, 5), ymd(2024, 4, 12), true, Limites{ymd(2024, 3, 15), std::nullopt});
  // Every March day still exists, even before 15 March, because day cells ignore the limits; only
  // navigation is limited.
  for (int d = 1; d <= 31; ++d) {
    const ViewNode* n = b.day(d);
    ASSERT_TRUE(n) << d;
    EXPECT_FALSE(n->background);
    EXPECT_FALSE(n->rare->border);
  }
  EXPECT_EQ(b.weekdays().children[0].text->text, "D");
  // 1 March 2024 (a Friday) in column 5 when the week starts on Sunday.
  EXPECT_EQ(b.grid().children[0].children[5].text->text, "1");

  // February has no day on or after 15 March, so its arrow has no click handler, is aria-disabled,
  // is dimmed to 0.35 alpha and has no hover fill.
  const ViewNode& prev = b.arrow(1, 0);
  EXPECT_FALSE(prev.rare && prev.rare->on_click_at);
  EXPECT_EQ(prev.semantics->disabled, true);
  EXPECT_FLOAT_EQ(prev.text->color.a, 0.35f);
  EXPECT_FALSE(prev.hover_fill);
  EXPECT_EQ(click(b.arrow(1, 2)), "nav 2024-4");
}

}  // namespace
