/*
 * Builds the birth data and label of charts derived from a natal chart at another moment: transits
 * at the current instant, secondary progressions, and planetary returns. Every path turns an
 * instant into its ISO 8601 text, parses that back into calendar components, and passes them to
 * `derived`, which keeps the chart's place and settings. Progressions and returns first rebuild
 * the natal inputs with no offset. Returns also compute the natal chart, applying the draconic
 * shift when the inputs ask for it. Every failure comes back as a backend EngineError whose text
 * names the failing step.
 */
#include "quorin_engine/derived_charts.hpp"

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "natal_inputs.hpp"
#include "overlays_time.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/returns.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_engine::bridge::compute {
namespace {

// Copies the stored birth data and overwrites only the date and time, so latitude, longitude and
// the rest carry over. The zone offset is zeroed and certainty set to Exact because the components
// are already UTC. The label has the form "YYYY-MM-DD hh:mm UTC" and drops the seconds, which the
// birth data still keeps.
DerivedChart derived(const quorin_model::Chart& chart, const Iso8601Components& c) {
  quorin_model::StoredBirthData b = chart.birth_data;
  b.year = c.year;
  b.month = c.month;
  b.day = c.day;
  b.hour = c.hour;
  b.minute = c.minute;
  b.second = c.second;
  b.tz_offset_minutes = 0;
  b.time_certainty = quorin_model::TimeCertainty::Exact;
  return {std::move(b), fmt::format("{:04}-{:02}-{:02} {:02}:{:02} UTC", c.year, c.month, c.day, c.hour, c.minute)};
}

// Shared tail of progressions and returns. It fails only when the instant's ISO 8601 text cannot
// be parsed back into components.
std::expected<DerivedChart, EngineError> derived_at(const quorin_model::Chart& chart, const quorin_sky::Instant& at) {
  const std::string text = at.to_iso8601();
  const auto c = parse_iso8601_components(text);
  if (!c) return std::unexpected(EngineError::backend("iso8601 inválido: " + text));
  return derived(chart, *c);
}

}  // namespace

// Transit chart for the moment of the call, so two calls give different charts.
std::expected<DerivedChart, EngineError> compute_transit_chart(const quorin_model::Chart& chart) {
  const std::string text = quorin_sky::Instant::now().to_iso8601();
  const auto c = parse_iso8601_components(text);
  if (!c) return std::unexpected(EngineError::backend("iso8601 inválido para now(): " + text));
  return derived(chart, *c);
}

// The progressed moment is the birth instant with `years` added to its jd2 component; the chart is
// then rebuilt at that moment in UTC.
std::expected<DerivedChart, EngineError> compute_progression_chart(const quorin_model::Chart& chart, double years) {
  auto inputs = BASE_TRY(build_natal_inputs(chart, 0));
  const quorin_sky::Instant& birth = inputs.birth.instant;
  return derived_at(chart, quorin_sky::Instant(birth.jd1(), birth.jd2() + years));
}

// Finds the first time after a start moment when `body` comes back to its natal longitude, then
// derives a chart at that moment.
std::expected<DerivedChart, EngineError> compute_planetary_return_chart(const quorin_model::Chart& chart,
                                                                        std::string_view body_key, double years,
                                                                        std::int64_t day_offset) {
  auto inputs = BASE_TRY(build_natal_inputs(chart, 0));
  auto shared = BASE_TRY(session());
  auto natal = quorin_astrology::chart::NatalChart::compute(inputs.birth, inputs.config, shared.get());
  if (!natal) return std::unexpected(EngineError::backend("NatalChart::compute: " + natal.error().debug()));
  if (inputs.draconic) {
    BASE_TRY(apply_draconic(*natal, shared.get()));
  }
  // An unknown body key fails here, before any search is made.
  const auto body = maps::map_body(body_key);
  if (!body) return std::unexpected(EngineError::backend("body desconocido: " + std::string(body_key)));
  const std::string name(quorin_astrology::chart::display_name(*body));
  const auto* place = natal->placement(*body);
  if (place == nullptr) return std::unexpected(EngineError::backend("natal chart sin " + name + " — return imposible"));
  // The target is the placement's longitude with the ayanamsha added back. The search starts from
  // `return_search_start` applied to the birth instant, `years` and `day_offset`.
  auto moment = quorin_astrology::returns::next_return(
      shared.get(), *body, place->longitude + natal->ayanamsha,
      overlays::return_search_start(natal->birth.instant, years, day_offset), std::nullopt);
  if (!moment) return std::unexpected(EngineError::backend("next_return " + name + ": " + moment.error().debug()));
  return derived_at(chart, *moment);
}

}  // namespace quorin_engine::bridge::compute
