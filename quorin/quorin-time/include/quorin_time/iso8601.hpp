#pragma once
// ISO 8601 date-times, read in one of two profiles:
//   parse_iso8601        the fixed profile YYYY-MM-DDTHH:MM:SS[.fff][Z], every field checked;
//   read_iso8601_fields  the fields as written, for texts the program wrote itself.
#include <cstdint>
#include <optional>
#include <string_view>

#include "quorin_time/julian.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_time {

// Calendar fields as read from the text. The reader guarantees the ranges noted; the day is
// not compared with the month's length (February 31 reads and later carries into March).
struct ParsedDateTime {
  std::int32_t year = 0;    // 0 to 9999
  std::uint8_t month = 1;   // 1 to 12
  std::uint8_t day = 1;     // 1 to 31
  std::uint8_t hour = 0;    // 0 to 23
  std::uint8_t minute = 0;  // 0 to 59
  double second = 0.0;      // finite and below 60; negative values are kept as written

  // The calendar-to-Julian-date rule with a fixed day of 86400 s (no leap-second stretching).
  JulianDate to_julian_date() const;

  friend bool operator==(const ParsedDateTime&, const ParsedDateTime&) = default;
};

// Reads the profile above; white space around the text is ignored, no zone offset is recognised.
// Every failure is a ParseError naming the first offending piece as it appears in the text.
TimeResult<ParsedDateTime> parse_iso8601(std::string_view text);

// The fields of a date-time as they stand in the text; nothing is range-checked.
struct Iso8601Fields {
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  double second = 0.0;
  friend bool operator==(const Iso8601Fields&, const Iso8601Fields&) = default;
};

// "2024-03-05T07:08:09.500" → (2024, 3, 5, 7, 8, 9.5): the date before the first "T" and the time
// after it, each with at least three pieces ("-" and ":"; further pieces are ignored). Integers
// are decimal digits with an optional leading "+" within their type (so a year with a minus sign
// does not read), the second anything parse_f64 reads. None when a piece is missing or
// unreadable. No white space is trimmed.
std::optional<Iso8601Fields> read_iso8601_fields(std::string_view text);

}  // namespace quorin_time
