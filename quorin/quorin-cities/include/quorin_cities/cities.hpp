#pragma once
// The world city table built into the program (GeoNames, CC BY 4.0): finding a birth place by
// name without a network, and the UTC offset of a city's time zone at a local date and time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin_cities {

// A calendar date and a time of day with no zone attached.
struct LocalDateTime {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1..12
  std::uint32_t day = 1;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
};

// Minutes local time in zone `tz` is ahead of UTC at that local reading (negative west of
// Greenwich), truncated toward zero. A repeated hour takes the earlier instant; none for a
// zone the database does not hold, a skipped local time, or a date or time that does not exist.
std::optional<std::int32_t> offset_minutes_at(std::string_view tz, const LocalDateTime& local);

// Like offset_minutes_at, but a local time skipped by a clock change gets the offset in force
// just after the gap, so a picked city never keeps another place's offset.
std::optional<std::int32_t> offset_minutes_at_or_after_gap(std::string_view tz, const LocalDateTime& local);

// One row of the table. The texts point into the embedded table and stay valid for the whole
// run, as do the records themselves.
struct City {
  std::string_view name;
  std::string_view country;
  std::string_view tz;  // IANA zone name
  double lat = 0;       // degrees, north positive
  double lon = 0;       // degrees, east positive
  std::uint32_t population = 0;

  // "Shanghai, CN"
  std::string label() const;
  std::optional<std::int32_t> offset_minutes_at(const LocalDateTime& local) const {
    return quorin_cities::offset_minutes_at(tz, local);
  }
};

// Every record in table order (falling population), parsed once on the first call.
const std::vector<City>& all();

// At most `limit` cities whose folded name equals the folded query, then those beginning with
// it, then those containing it; each group in table order. An empty folded query gives the
// first `limit` cities.
std::vector<const City*> search(std::string_view query, std::size_t limit);

// What one character stands for in comparisons: ß → "ss", the small Latin-1 letters with
// accents → the bare letter, every other character itself. Capitals with accents stay.
std::u32string fold_char(char32_t c);

// The comparison form of a text: ASCII capitals lowered, then each character through fold_char.
std::string fold(std::string_view text);

}  // namespace quorin_cities
