#include "quorin_time/iso8601.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/result.hpp"
#include "base/text.hpp"
#include "quorin_time/conversions.hpp"

namespace quorin_time {
namespace {

constexpr std::size_t MAX_INPUT_BYTES = 32;

std::unexpected<TimeError> parse_error(std::string text) { return std::unexpected(TimeError::parse(std::move(text))); }

// Every piece between separators, empty ones included ("a--b" gives three pieces).
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

// Decimal digits with an optional leading "+", within the type's range.
template <class Int>
std::optional<Int> plain_integer(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  Int value{};
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

bool all_ascii_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::uint8_t small_number(std::string_view s) {  // one or two digits, already checked
  std::uint8_t v = 0;
  for (char c : s) v = static_cast<std::uint8_t>(v * 10 + (c - '0'));
  return v;
}

// A one- or two-digit field: its length first, then its digits.
TimeResult<std::uint8_t> two_digit_field(std::string_view piece, std::string_view name) {
  if (piece.empty() || piece.size() > 2) return parse_error(fmt::format("Invalid {} format: '{}'", name, piece));
  if (!all_ascii_digits(piece)) return parse_error(fmt::format("Invalid {}: '{}'", name, piece));
  return small_number(piece);
}

// Zero-padded "{:06.3}" of a second; the sign, if any, stays in front of the zeros.
std::string seconds_text(double second) {
  std::string s = base::fixed_f64(second, 3);
  constexpr std::size_t width = 6;
  if (s.size() < width) s.insert(s[0] == '-' ? 1 : 0, width - s.size(), '0');
  return s;
}

}  // namespace

TimeResult<ParsedDateTime> parse_iso8601(std::string_view text) {
  std::string_view s = base::trim(text);
  if (s.size() > MAX_INPUT_BYTES) return parse_error("Input too long");
  if (!s.empty() && s.back() == 'Z') s.remove_suffix(1);

  std::size_t sep = s.find('T');
  if (sep == std::string_view::npos) sep = s.find(' ');
  if (sep == std::string_view::npos)
    return parse_error(fmt::format("Invalid datetime format: '{}'. Expected YYYY-MM-DDTHH:MM:SS", s));
  std::string_view date_text = s.substr(0, sep);
  std::string_view time_text = s.substr(sep + 1);

  auto date = split(date_text, '-');
  if (date.size() != 3) return parse_error(fmt::format("Invalid date format: '{}'. Expected YYYY-MM-DD", date_text));
  if (date[0].size() != 4) return parse_error(fmt::format("Invalid year format: '{}'", date[0]));
  if (!all_ascii_digits(date[0])) return parse_error(fmt::format("Invalid year: '{}'", date[0]));
  std::int32_t year = 0;
  for (char c : date[0]) year = year * 10 + (c - '0');

  ParsedDateTime out;
  out.year = year;
  auto month = BASE_TRY(two_digit_field(date[1], "month"));
  auto day = BASE_TRY(two_digit_field(date[2], "day"));
  if (month == 0 || month > 12) return parse_error(fmt::format("Month out of range: {}", month));
  if (day == 0 || day > 31) return parse_error(fmt::format("Day out of range: {}", day));
  out.month = month;
  out.day = day;

  auto time = split(time_text, ':');
  if (time.size() != 3) return parse_error(fmt::format("Invalid time format: '{}'. Expected HH:MM:SS", time_text));
  auto hour = BASE_TRY(two_digit_field(time[0], "hour"));
  auto minute = BASE_TRY(two_digit_field(time[1], "minute"));
  // Not-a-number and infinite seconds would turn into a date that is not a number; they are
  // refused as unreadable rather than accepted.
  auto second = base::parse_f64(time[2]);
  if (!second || !std::isfinite(*second)) return parse_error(fmt::format("Invalid second: '{}'", time[2]));

  if (hour >= 24) return parse_error(fmt::format("Hour out of range: {}", hour));
  if (minute >= 60) return parse_error(fmt::format("Minute out of range: {}", minute));
  if (*second >= 60.0) return parse_error(fmt::format("Second out of range: {}", base::display_f64(*second)));
  out.hour = hour;
  out.minute = minute;
  out.second = *second;
  return out;
}

std::optional<Iso8601Fields> read_iso8601_fields(std::string_view text) {
  const std::size_t t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  const auto date = split(text.substr(0, t), '-');
  const auto time = split(text.substr(t + 1), ':');
  if (date.size() < 3 || time.size() < 3) return std::nullopt;
  const auto year = plain_integer<std::int32_t>(date[0]);
  const auto month = plain_integer<std::uint32_t>(date[1]);
  const auto day = plain_integer<std::uint32_t>(date[2]);
  const auto hour = plain_integer<std::uint32_t>(time[0]);
  const auto minute = plain_integer<std::uint32_t>(time[1]);
  const auto second = base::parse_f64(time[2]);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return Iso8601Fields{*year, *month, *day, *hour, *minute, *second};
}

JulianDate ParsedDateTime::to_julian_date() const { return calendar_to_julian(year, month, day, hour, minute, second); }

template <class Derived>
TimeResult<Derived> ScaleValue<Derived>::from_str(std::string_view text) {
  auto parsed = BASE_TRY(parse_iso8601(text));
  return Derived(parsed.to_julian_date());
}

template TimeResult<UTC> ScaleValue<UTC>::from_str(std::string_view);
template TimeResult<TAI> ScaleValue<TAI>::from_str(std::string_view);
template TimeResult<TT> ScaleValue<TT>::from_str(std::string_view);
template TimeResult<TDB> ScaleValue<TDB>::from_str(std::string_view);
template TimeResult<UT1> ScaleValue<UT1>::from_str(std::string_view);
template TimeResult<TCG> ScaleValue<TCG>::from_str(std::string_view);
template TimeResult<TCB> ScaleValue<TCB>::from_str(std::string_view);
template TimeResult<GPS> ScaleValue<GPS>::from_str(std::string_view);

std::string UTC::to_iso8601() const {
  auto cal = julian_to_calendar(jd.jd1, jd.jd2);
  if (!cal) return "JD" + base::fixed_f64(jd.jd1 + jd.jd2, 6);

  // The fraction is always scaled by 86400, also on a day that ends in a leap second.
  double s = cal->fraction * SECONDS_PER_DAY;
  std::int32_t year = cal->year, month = cal->month, day = cal->day;
  int hour = base::saturating_cast<std::uint8_t>(s / 3600.0);
  int minute = base::saturating_cast<std::uint8_t>(std::fmod(s, 3600.0) / 60.0);
  std::string second = seconds_text(std::fmod(s, 60.0));

  // Seconds within half a millisecond of the next minute (whole minutes often land just below
  // it) would be written as ":60.000", a time that does not exist and that the reader refuses;
  // they carry into the minute instead, and on into the hour and the day.
  if (second == "60.000") {
    second = "00.000";
    if (++minute == 60) {
      minute = 0;
      if (++hour == 24) {
        hour = 0;
        if (auto next = next_calendar_day(year, month, day)) std::tie(year, month, day) = *next;
      }
    }
  }
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{}", year, month, day, hour, minute, second);
}

}  // namespace quorin_time
