#include <chrono>
#include <exception>
#include <string>

#include <date/tz.h>

#include "quorin_cities/cities.hpp"

namespace quorin_cities {
namespace {

enum class Gap { None, After };

std::optional<std::int32_t> offset(std::string_view tz, const LocalDateTime& l, Gap gap) {
  // date::year holds -32767..32767; anything wider would wrap when narrowed.
  if (l.year < -32767 || l.year > 32767 || l.hour > 23 || l.minute > 59 || l.second > 59) return std::nullopt;
  const date::year_month_day ymd{date::year{l.year}, date::month{l.month}, date::day{l.day}};
  if (!ymd.ok()) return std::nullopt;
  try {
    const date::time_zone* zone = date::locate_zone(std::string(tz));
    const auto local = date::local_days{ymd} + std::chrono::hours{l.hour} + std::chrono::minutes{l.minute} +
                       std::chrono::seconds{l.second};
    const date::local_info info = zone->get_info(local);
    std::chrono::seconds off;
    switch (info.result) {
      case date::local_info::unique:
      case date::local_info::ambiguous:  // the earlier instant: the offset before the change
        off = info.first.offset;
        break;
      case date::local_info::nonexistent:
        if (gap == Gap::None) return std::nullopt;
        off = info.second.offset;
        break;
      default: return std::nullopt;
    }
    return static_cast<std::int32_t>(off.count() / 60);  // integer division truncates toward zero
  } catch (const std::exception&) {
    // Unknown zone names, and a missing or unreadable zone database.
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::int32_t> offset_minutes_at(std::string_view tz, const LocalDateTime& local) {
  return offset(tz, local, Gap::None);
}

std::optional<std::int32_t> offset_minutes_at_or_after_gap(std::string_view tz, const LocalDateTime& local) {
  return offset(tz, local, Gap::After);
}

}  // namespace quorin_cities
