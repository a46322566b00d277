#pragma once
// ISO 8601 date-times in one fixed profile: YYYY-MM-DDTHH:MM:SS[.fff][Z].
#include <cstdint>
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

}  // namespace quorin_time
