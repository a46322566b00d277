/*
 * Implements the calendar's date arithmetic. Each date maps either to a month index (12·year +
 * month − 1) or to a day count from the sys_days epoch; sums are done in 64 bits and converted
 * back with saturation at the first and last day of years −32767..32767. Month and year steps keep
 * the day of the month but cut it to the target month's length, while day and week steps work on
 * the day count. Limites and RangoSeleccion build on these helpers for clamping and two-click
 * range selection.
 */
#include "glimra_widget_calendar/dates.hpp"

#include <algorithm>
#include <limits>

namespace glimra_widget_calendar {

namespace {

using namespace std::chrono;

constexpr std::int64_t kMinYear = -32767, kMaxYear = 32767;
constexpr Date kFirst = year(static_cast<int>(kMinYear)) / January / 1;
constexpr Date kLast = year(static_cast<int>(kMaxYear)) / December / 31;

// Rounds toward negative infinity. C++ division truncates toward zero, so the quotient is lowered
// by one when there is a remainder and the signs differ: floor_div(−1, 12) = 0 − 1 = −1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Months counted from year 0, for ordering and shifting without overflow.
std::int64_t month_index(std::int64_t y, std::int64_t m) { return 12 * y + (m - 1); }

// The date at month index `t`, day `day` clamped to the month's length; saturates at <chrono>'s
// first and last day.
Date at_month(std::int64_t t, std::uint32_t day) {
  // Out-of-range indices are caught before t is split, so the narrowing casts below always receive
  // values inside the year range.
  if (t < month_index(kMinYear, 1)) return kFirst;
  if (t > month_index(kMaxYear, 12)) return kLast;
  const auto y = static_cast<std::int32_t>(floor_div(t, 12));
  // For example, t = 24289 gives y = 2024 and m = 2; a requested day 31 is then cut to 29.
  const auto m = static_cast<std::uint32_t>(t - 12 * static_cast<std::int64_t>(y) + 1);
  const std::uint32_t d = std::clamp(day, 1u, days_in_month(y, m));
  return year(y) / month(m) / std::chrono::day(d);
}

// The day count is clamped to the first and last supported days before conversion, so any 64-bit
// sum yields a valid date.
Date from_days(std::int64_t n) {
  const std::int64_t lo = sys_days(kFirst).time_since_epoch().count();
  const std::int64_t hi = sys_days(kLast).time_since_epoch().count();
  return Date(sys_days(days(std::clamp(n, lo, hi))));
}

std::int64_t to_days(Date d) { return sys_days(d).time_since_epoch().count(); }

}  // namespace

std::uint32_t days_in_month(std::int32_t y, std::uint32_t m) {
  static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

YearMonth shift_month(std::int32_t y, std::uint32_t m, std::int32_t delta) {
  const std::int64_t t = month_index(y, m) + delta;
  const std::int64_t ry = floor_div(t, 12);
  // Only the resulting year is checked: an index below the range returns January of the first
  // year, one above it December of the last.
  if (ry < kMinYear) return {static_cast<std::int32_t>(kMinYear), 1};
  if (ry > kMaxYear) return {static_cast<std::int32_t>(kMaxYear), 12};
  return {static_cast<std::int32_t>(ry), static_cast<std::uint32_t>(t - 12 * ry + 1)};
}

std::optional<weekday> first_weekday(std::int32_t y, std::uint32_t m) {
  if (m < 1 || m > 12 || y < kMinYear || y > kMaxYear) return std::nullopt;
  return weekday(sys_days(year(y) / month(m) / 1));
}

std::uint32_t first_weekday_index(std::int32_t y, std::uint32_t m, bool sunday_first) {
  const auto wd = first_weekday(y, m);
  if (!wd) return 0;
  // c_encoding counts Sunday as 0, while iso_encoding runs from Monday 1 to Sunday 7. September
  // 2024 starts on a Sunday, so its first day falls in column 0 when Sunday comes first and in
  // column 6 otherwise.
  return sunday_first ? wd->c_encoding() : wd->iso_encoding() - 1;
}

MonthGrid month_grid(std::int32_t y, std::uint32_t m, bool sunday_first) {
  MonthGrid g{};
  const std::uint32_t first = first_weekday_index(y, m, sunday_first);
  const std::uint32_t n = days_in_month(y, m);
  for (std::uint32_t d = 1; d <= n; ++d) {
    // The largest cell is 6 + 31 − 1 = 36, which is row 5, so six rows always suffice. An invalid
    // month has n = 0 and leaves the grid empty.
    const std::uint32_t cell = first + d - 1;
    g[cell / 7][cell % 7] = static_cast<std::uint8_t>(d);
  }
  return g;
}

std::string_view month_name(std::uint32_t m) {
  static constexpr std::string_view kNames[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                                "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  return m >= 1 && m <= 12 ? kNames[m - 1] : "—";
}

Date nav_date(Date d, NavStep step) {
  const auto y = static_cast<std::int64_t>(static_cast<int>(d.year()));
  const auto m = static_cast<std::uint32_t>(d.month());
  const auto day = static_cast<std::uint32_t>(d.day());
  switch (step.kind) {
    // The day count and n are added in 64 bits, so even an n of INT32_MIN cannot overflow before
    // from_days clamps the result.
    case NavStep::Kind::Days: return from_days(to_days(d) + step.n);
    case NavStep::Kind::Weeks: return from_days(to_days(d) + 7 * static_cast<std::int64_t>(step.n));
    case NavStep::Kind::Months: return at_month(month_index(y, m) + step.n, day);
    case NavStep::Kind::Years:
      // 12 × n in 64 bits: beyond the 32-bit range the result saturates at the year range anyway.
      return at_month(month_index(y, m) + 12 * static_cast<std::int64_t>(step.n), day);
    // at_month cuts day 31 to the month's length, so this yields the last day of any month;
    // February 2023 gives the 28th.
    case NavStep::Kind::MonthEdge: return at_month(month_index(y, m), step.last ? 31 : 1);
  }
  // Reached only for a kind value outside the enumerators; the date is then returned unchanged.
  return d;
}

Date Limites::clamp(Date d) const {
  // The lower bound is applied first, so when desde lies after hasta the result is hasta.
  if (desde && d < *desde) d = *desde;
  if (hasta && d > *hasta) d = *hasta;
  return d;
}

bool Limites::mes_habil(std::int32_t y, std::uint32_t m) const {
  if (m < 1 || m > 12) return false;
  const std::int64_t t = month_index(y, m);
  const auto index_of = [](Date d) {
    return month_index(static_cast<int>(d.year()), static_cast<std::uint32_t>(d.month()));
  };
  // By months first, so that years beyond <chrono>'s range compare without building a date.
  if (desde && t < index_of(*desde)) return false;
  if (hasta && t > index_of(*hasta)) return false;
  return true;
}

// The step saturates at the year range first, then the limits apply. For example, one week back
// from 20 March with a lower bound of 15 March gives 15 March.
Date nav_date_limitada(Date d, NavStep step, const Limites& limits) { return limits.clamp(nav_date(d, step)); }

RangoSeleccion RangoSeleccion::click(Date d) const {
  // A second click completes the range with its ends ordered. A click on an empty or already
  // complete range starts a new one, and clicking the same day twice gives a one-day range.
  if (inicio && !fin) return {std::min(*inicio, d), std::max(*inicio, d)};
  return {d, std::nullopt};
}

std::optional<std::pair<Date, Date>> RangoSeleccion::normalizado() const {
  if (!inicio || !fin) return std::nullopt;
  // Orders the ends even when the range was built directly with them reversed.
  return std::pair{std::min(*inicio, *fin), std::max(*inicio, *fin)};
}

std::int64_t RangoSeleccion::dias() const {
  const auto r = normalizado();
  // Both ends count: 5 to 12 March is 7 days apart, plus 1 gives 8.
  return r ? to_days(r->second) - to_days(r->first) + 1 : 0;
}

bool RangoSeleccion::contiene(Date d) const {
  if (const auto r = normalizado()) return r->first <= d && d <= r->second;
  // An incomplete range contains only its one recorded end.
  return es_extremo(d);
}

bool RangoSeleccion::es_extremo(Date d) const { return (inicio && *inicio == d) || (fin && *fin == d); }

std::optional<RangoSeleccion> RangoSeleccion::recortado(const Limites& limits) const {
  const auto r = normalizado();
  if (!r) return std::nullopt;
  Date first = r->first, last = r->second;
  // The range is intersected with whichever bounds are present.
  if (limits.desde) first = std::max(first, *limits.desde);
  if (limits.hasta) last = std::min(last, *limits.hasta);
  if (first > last) return std::nullopt;
  return RangoSeleccion{first, last};
}

}  // namespace glimra_widget_calendar
