#pragma once
// The birth data of charts derived from a stored chart: the present moment (transits), the
// secondary-progressed moment of an age, and the return of a body after an age. Each comes with a
// label "YYYY-MM-DD HH:MM UTC" and is written in UTC with the stored place and names.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quorin_engine/error.hpp"
#include "quorin_model/birth_data.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_time/iso8601.hpp"

namespace quorin_engine::bridge::compute {

// The date and time read back from an ISO 8601 text; nothing is range-checked.
using Iso8601Components = quorin_time::Iso8601Fields;

// "2024-03-05T07:08:09.500" → (2024, 3, 5, 7, 8, 9.5). None without a "T", with a missing or
// unreadable piece, or for a year with a minus sign; integers may carry a leading "+".
inline std::optional<Iso8601Components> parse_iso8601_components(std::string_view text) {
  return quorin_time::read_iso8601_fields(text);
}

using DerivedChart = std::pair<quorin_model::StoredBirthData, std::string>;

std::expected<DerivedChart, EngineError> compute_transit_chart(const quorin_model::Chart& chart);
// The birth instant moved by `years` days.
std::expected<DerivedChart, EngineError> compute_progression_chart(const quorin_model::Chart& chart, double years);
// The first return of the body (a body key) to its natal place, searched from 30 days before the
// birthday of that age moved by `day_offset` days. The place is taken in the search's tropical
// frame, so a sidereal chart returns to its own natal place.
std::expected<DerivedChart, EngineError> compute_planetary_return_chart(const quorin_model::Chart& chart,
                                                                        std::string_view body_key, double years,
                                                                        std::int64_t day_offset);

}  // namespace quorin_engine::bridge::compute

namespace quorin_engine {

inline std::expected<bridge::compute::DerivedChart, EngineError> compute_transit_chart(
    const quorin_model::Chart& chart) {
  return bridge::compute::compute_transit_chart(chart);
}
inline std::expected<bridge::compute::DerivedChart, EngineError> compute_progression_chart(
    const quorin_model::Chart& chart, double years) {
  return bridge::compute::compute_progression_chart(chart, years);
}
inline std::expected<bridge::compute::DerivedChart, EngineError> compute_planetary_return_chart(
    const quorin_model::Chart& chart, std::string_view body_key, double years, std::int64_t day_offset) {
  return bridge::compute::compute_planetary_return_chart(chart, body_key, years, day_offset);
}

}  // namespace quorin_engine
