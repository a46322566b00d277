#pragma once
// Date arithmetic of the month calendar: proleptic Gregorian dates of <chrono>. Results that
// would leave <chrono>'s year range (−32767..32767) stop at its first or last day.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace glimra_widget_calendar {

using Date = std::chrono::year_month_day;

struct YearMonth {
  std::int32_t year = 0;
  std::uint32_t month = 1;
  bool operator==(const YearMonth&) const = default;
};

// 6 rows × 7 columns of day numbers, row by row; only the month's own days are filled.
using MonthGrid = std::array<std::array<std::optional<std::uint8_t>, 7>, 6>;

// Days of the month (28..31), 0 for a month outside 1..12.
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month);
// `delta` months later, with floor division (January by −1 is the previous December).
YearMonth shift_month(std::int32_t year, std::uint32_t month, std::int32_t delta);
// The weekday of the month's first day; none when that date does not exist.
std::optional<std::chrono::weekday> first_weekday(std::int32_t year, std::uint32_t month);
// The first day's column: Monday 0, or Sunday 0 when the week starts on Sunday; 0 when the
// date does not exist.
std::uint32_t first_weekday_index(std::int32_t year, std::uint32_t month, bool sunday_first);
MonthGrid month_grid(std::int32_t year, std::uint32_t month, bool sunday_first);

// The Spanish month name, "—" outside 1..12.
std::string_view month_name(std::uint32_t month);

struct NavStep {
  enum class Kind : std::uint8_t { Days, Weeks, Months, Years, MonthEdge };
  Kind kind = Kind::Days;
  std::int32_t n = 0;
  bool last = false;  // MonthEdge: the month's last day (true) or first day (false)

  static NavStep days(std::int32_t n) { return {Kind::Days, n, false}; }
  static NavStep weeks(std::int32_t n) { return {Kind::Weeks, n, false}; }
  static NavStep months(std::int32_t n) { return {Kind::Months, n, false}; }
  static NavStep years(std::int32_t n) { return {Kind::Years, n, false}; }
  static NavStep month_edge(bool last) { return {Kind::MonthEdge, 0, last}; }
};

Date nav_date(Date d, NavStep step);

// Earliest and latest allowed dates; an absent bound does not limit.
struct Limites {
  std::optional<Date> desde, hasta;

  Date clamp(Date d) const;
  // The month has at least one allowed day.
  bool mes_habil(std::int32_t year, std::uint32_t month) const;
};

Date nav_date_limitada(Date d, NavStep step, const Limites& limits);

// A two-click range, ends in click order; complete when both are present.
struct RangoSeleccion {
  std::optional<Date> inicio, fin;

  RangoSeleccion click(Date d) const;
  std::optional<std::pair<Date, Date>> normalizado() const;
  // Days of a complete range, both ends included; 0 when incomplete.
  std::int64_t dias() const;
  bool contiene(Date d) const;
  bool es_extremo(Date d) const;
  // The complete range cut to the limits; none when incomplete or nothing is left.
  std::optional<RangoSeleccion> recortado(const Limites& limits) const;

  bool operator==(const RangoSeleccion&) const = default;
};

}  // namespace glimra_widget_calendar
