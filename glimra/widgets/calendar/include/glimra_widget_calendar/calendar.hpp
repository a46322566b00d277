/*
 * Builds the view tree of a one-month date picker: a 240×296 card holding a two-row header of
 * arrows and titles, a row of weekday letters and a 6×7 grid of day buttons laid out by
 * month_grid. Each arrow's target month comes from shift_month. An arrow is enabled only when
 * Limites::mes_habil accepts that month and on_nav is set, so arrows leading outside the limits
 * are drawn dimmed and send nothing. Clicks turn into the caller's messages through the shared
 * OnNav and OnPick callbacks. The caller passes the visible month, selection and today back in on
 * every build.
 */
#pragma once
// The month calendar view. It never moves its own focus: arrows ask the caller to focus another
// month through `on_nav`, day cells pick a date through `on_pick`.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_widget_calendar/dates.hpp"

namespace glimra_widget_calendar {

using glimra_compositor::Color;

// defaults() fills these colours by position, so a new field must be added to its initialiser at
// the same place; its last entry uses the same channels as `selected` and `today` at a quarter of
// full opacity.
struct CalendarPalette {
  Color background;
  Color text;           // day numbers and titles
  Color muted;          // weekday letters and arrows
  Color hover;          // a day or arrow under the pointer
  Color selected;       // the selected day
  Color selected_text;  // its number
  Color today;          // ring around today's cell
  Color soft_accent;

  static CalendarPalette defaults() {
    return {Color::rgba8(0x16, 0x1A, 0x24),
            Color::rgba8(0xD6, 0xDE, 0xE8),
            Color::rgba8(0x8C, 0x98, 0xAA),
            Color::rgba8(0x24, 0x2C, 0x3C),
            Color::rgba8(0x6E, 0x8C, 0xDC),
            Color::rgba8(0x0E, 0x10, 0x16),
            Color::rgba8(0x6E, 0x8C, 0xDC),
            Color{0x6E * (1.0f / 255.0f), 0x8C * (1.0f / 255.0f), 0xDC * (1.0f / 255.0f), 0.25f}};
  }
};

// Both callbacks are shared pointers to const functions, so every arrow and day-cell closure can
// copy the pointer; a null pointer leaves those controls without a click handler.
template <class Msg>
using OnNav = std::shared_ptr<const std::function<Msg(std::int32_t year, std::uint32_t month)>>;
template <class Msg>
using OnPick = std::shared_ptr<const std::function<Msg(Date)>>;

namespace detail {

using glimra_layout::px;

// Every arrow, weekday letter and day cell is one of these fixed-size boxes, with its single
// content centred on both axes.
template <class Msg>
glimra_compositor::View<Msg> centred_box(float w, float h) {
  glimra_compositor::View<Msg> v;
  v.style().size = {px(w), px(h)};
  v.style().align_items = glimra_layout::AlignItems::Center;
  v.style().justify_content = glimra_layout::AlignContent::Center;
  return v;
}

template <class Msg>
glimra_compositor::View<Msg> flex_row(glimra_layout::Dimension w, float h) {
  glimra_compositor::View<Msg> v;
  v.style().size = {w, px(h)};
  v.style().flex_direction = glimra_layout::FlexDirection::Row;
  return v;
}

// Growing and shrinking lets the title take the width left between the arrows of its header row,
// so the year or month name stays centred between them.
template <class Msg>
glimra_compositor::View<Msg> title(std::string text, const CalendarPalette& p) {
  glimra_compositor::View<Msg> v;
  auto& s = v.style();
  s.size = {glimra_layout::Dimension::percent(100), px(32)};
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.align_items = glimra_layout::AlignItems::Center;
  s.justify_content = glimra_layout::AlignContent::Center;
  v.text_aligned(std::move(text), 14, p.text, 1).role(glimra_compositor::semantics::Role::Heading);
  return v;
}

}  // namespace detail

// The arrow is live only when there is both a target month and an on_nav callback. Otherwise it is
// drawn in `muted` at 0.35 alpha and marked aria-disabled, and it gets no cursor, hover fill or
// click. The target is copied into the closure, so the message carries the month computed at build
// time.
template <class Msg>
glimra_compositor::View<Msg> nav_button(std::string arrow, std::string label, std::optional<YearMonth> target,
                                        const CalendarPalette& palette, const OnNav<Msg>& on_nav) {
  auto v = detail::centred_box<Msg>(32, 32);
  v.radius(6).role(glimra_compositor::semantics::Role::Button).aria_label(std::move(label));
  if (target && on_nav) {
    v.text_aligned(std::move(arrow), 18, palette.muted, 1)
        .cursor(glimra_compositor::CursorShape::Pointer)
        .on_click_at([on_nav, t = *target](float, float) { return std::optional<Msg>((*on_nav)(t.year, t.month)); });
    v.hover_fill() = palette.hover;
  } else {
    Color dim = palette.muted;
    dim.a = 0.35f;
    v.text_aligned(std::move(arrow), 18, dim, 1).aria_disabled(true);
  }
  return v;
}

template <class Msg>
glimra_compositor::View<Msg> calendar_view_ext(std::int32_t year, std::uint32_t month, std::optional<Date> selected,
                                               Date today, bool sunday_first, const Limites& limits,
                                               const CalendarPalette& palette, OnNav<Msg> on_nav, OnPick<Msg> on_pick) {
  using detail::px;
  using glimra_compositor::View;
  using glimra_compositor::semantics::Role;
  using glimra_layout::Dimension;

  // Shifts count whole months, so ±12 is one year and ±120 ten years; for example, March 2024
  // shifted by −120 gives March 2014. shift_month saturates at the edges of the year range. A
  // target month with no allowed day leaves the arrow disabled.
  const auto arrow = [&](const char* text, const char* label, std::int32_t shift) {
    const YearMonth t = shift_month(year, month, shift);
    std::optional<YearMonth> target;
    if (limits.mes_habil(t.year, t.month)) target = t;
    return nav_button<Msg>(text, label, target, palette, on_nav);
  };

  std::vector<View<Msg>> year_row;
  year_row.push_back(arrow("⟪", "Diez años atrás", -120));
  year_row.push_back(arrow("«", "Año anterior", -12));
  year_row.push_back(detail::title<Msg>(std::to_string(year), palette));
  year_row.push_back(arrow("»", "Año siguiente", 12));
  year_row.push_back(arrow("⟫", "Diez años adelante", 120));
  std::vector<View<Msg>> month_row;
  month_row.push_back(arrow("‹", "Mes anterior", -1));
  month_row.push_back(detail::title<Msg>(std::string(month_name(month)), palette));
  month_row.push_back(arrow("›", "Mes siguiente", 1));

  // Each header row spans the full width at 32 high, so the two rows exactly fill the 64-high
  // header column.
  const auto header_row = [](std::vector<View<Msg>> kids) {
    auto r = detail::flex_row<Msg>(Dimension::percent(100), 32);
    r.style().align_items = glimra_layout::AlignItems::Center;
    return std::move(r).children(std::move(kids));
  };
  View<Msg> header;
  header.style().size = {Dimension::percent(100), px(64)};
  header.style().flex_direction = glimra_layout::FlexDirection::Column;
  std::vector<View<Msg>> header_kids;
  header_kids.push_back(header_row(std::move(year_row)));
  header_kids.push_back(header_row(std::move(month_row)));
  header.children(std::move(header_kids));

  // The letters follow the grid's first column.
  static constexpr const char* kMondayFirst[] = {"L", "M", "M", "J", "V", "S", "D"};
  static constexpr const char* kSundayFirst[] = {"D", "L", "M", "M", "J", "V", "S"};
  std::vector<View<Msg>> letters;
  // The table chosen here must follow the same sunday_first that month_grid receives below, or the
  // letters and the day columns would disagree.
  for (const char* l : sunday_first ? kSundayFirst : kMondayFirst)
    letters.push_back(detail::centred_box<Msg>(32, 24).text_aligned(l, 11, palette.muted, 1));
  auto weekdays = detail::flex_row<Msg>(px(224), 24).children(std::move(letters));

  const MonthGrid g = month_grid(year, month, sunday_first);
  // month_grid still fills in day numbers for a year outside <chrono>'s range, because
  // days_in_month does not check the year. This test therefore blanks every cell instead of
  // building a Date whose year <chrono> cannot hold.
  const bool valid_month = month >= 1 && month <= 12 && year >= -32767 && year <= 32767;
  std::vector<View<Msg>> rows;
  for (const auto& week : g) {
    std::vector<View<Msg>> cells;
    for (const auto& day : week) {
      if (!day || !valid_month) {
        cells.push_back(detail::centred_box<Msg>(32, 32));
        continue;
      }
      // Selection and today are compared as whole dates, so a selected day or a today that falls
      // in another month marks no cell here.
      const Date date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(*day)};
      const bool is_selected = selected && *selected == date;
      auto cell = detail::centred_box<Msg>(32, 32);
      cell.radius(6)
          .text_aligned(std::to_string(*day), 13, is_selected ? palette.selected_text : palette.text, 1)
          .role(Role::Button)
          .aria_label(std::to_string(*day) + " de " + std::string(month_name(month)) + " de " + std::to_string(year))
          .aria_checked(is_selected)
          .cursor(glimra_compositor::CursorShape::Pointer);
      // A selected cell gets a solid background instead of a hover fill; the today ring is added
      // independently, so the two can combine.
      if (is_selected)
        cell.background(palette.selected);
      else
        cell.hover_fill() = palette.hover;
      if (date == today) cell.border(1, palette.today);
      // Without on_pick the cells stay buttons with a pointer cursor but have no click handler.
      if (on_pick) cell.on_click_at([on_pick, date](float, float) { return std::optional<Msg>((*on_pick)(date)); });
      cells.push_back(std::move(cell));
    }
    // Each week row is 7 × 32 = 224 wide. All six rows are emitted, including empty trailing
    // weeks, so the grid always fills its 192 height.
    rows.push_back(detail::flex_row<Msg>(px(224), 32).role(Role::Row).children(std::move(cells)));
  }
  View<Msg> grid;
  grid.style().size = {px(224), px(192)};
  grid.style().flex_direction = glimra_layout::FlexDirection::Column;
  grid.role(Role::Table).aria_label("Días del mes").children(std::move(rows));

  View<Msg> cal;
  auto& s = cal.style();
  // Sizes add up: 240 minus 8 + 8 of padding leaves 224 for seven 32-wide columns. In height, 296
  // minus 16 leaves 280, which is the 64 header plus the 24 weekday row plus the 192 grid.
  s.size = {px(240), px(296)};
  s.padding = {px(8), px(8), px(8), px(8)};
  s.flex_direction = glimra_layout::FlexDirection::Column;
  cal.background(palette.background).radius(8);
  std::vector<View<Msg>> kids;
  kids.push_back(std::move(header));
  kids.push_back(std::move(weekdays));
  kids.push_back(std::move(grid));
  return std::move(cal).children(std::move(kids));
}

}  // namespace glimra_widget_calendar
