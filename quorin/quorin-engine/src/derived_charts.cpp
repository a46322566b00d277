#include "quorin_engine/derived_charts.hpp"

#include <charconv>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/returns.hpp"
#include "quorin_engine/natal_inputs.hpp"
#include "quorin_engine/overlays_time.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_engine::bridge::compute {
namespace {

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(sep, from);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(from));
      return out;
    }
    out.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

// Decimal digits with an optional leading "+", within the type's range.
template <class Int>
std::optional<Int> parse_int(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  Int value{};
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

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

std::expected<DerivedChart, EngineError> derived_at(const quorin_model::Chart& chart, const quorin_sky::Instant& at) {
  const std::string text = at.to_iso8601();
  const auto c = parse_iso8601_components(text);
  if (!c) return std::unexpected(EngineError::backend("iso8601 inválido: " + text));
  return derived(chart, *c);
}

}  // namespace

std::optional<Iso8601Components> parse_iso8601_components(std::string_view text) {
  const std::size_t t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  const auto date = split(text.substr(0, t), '-');
  const auto time = split(text.substr(t + 1), ':');
  if (date.size() < 3 || time.size() < 3) return std::nullopt;
  Iso8601Components c;
  const auto year = parse_int<std::int32_t>(date[0]);
  const auto month = parse_int<std::uint32_t>(date[1]);
  const auto day = parse_int<std::uint32_t>(date[2]);
  const auto hour = parse_int<std::uint32_t>(time[0]);
  const auto minute = parse_int<std::uint32_t>(time[1]);
  const auto second = base::parse_f64(time[2]);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return Iso8601Components{*year, *month, *day, *hour, *minute, *second};
}

std::expected<DerivedChart, EngineError> compute_transit_chart(const quorin_model::Chart& chart) {
  const std::string text = quorin_sky::Instant::now().to_iso8601();
  const auto c = parse_iso8601_components(text);
  if (!c) return std::unexpected(EngineError::backend("iso8601 inválido para now(): " + text));
  return derived(chart, *c);
}

std::expected<DerivedChart, EngineError> compute_progression_chart(const quorin_model::Chart& chart, double years) {
  auto inputs = build_natal_inputs(chart, 0);
  if (!inputs) return std::unexpected(std::move(inputs).error());
  const quorin_sky::Instant& birth = inputs->birth.instant;
  return derived_at(chart, quorin_sky::Instant(birth.jd1(), birth.jd2() + years));
}

std::expected<DerivedChart, EngineError> compute_planetary_return_chart(const quorin_model::Chart& chart,
                                                                        std::string_view body_key, double years,
                                                                        std::int64_t day_offset) {
  auto inputs = build_natal_inputs(chart, 0);
  if (!inputs) return std::unexpected(std::move(inputs).error());
  auto shared = session();
  if (!shared) return std::unexpected(std::move(shared).error());
  auto natal = quorin_astrology::chart::NatalChart::compute(inputs->birth, inputs->config, shared->get());
  if (!natal) return std::unexpected(EngineError::backend("NatalChart::compute: " + natal.error().debug()));
  if (inputs->draconic) {
    if (auto ok = apply_draconic(*natal, shared->get()); !ok) return std::unexpected(ok.error());
  }
  const auto body = maps::map_body(body_key);
  if (!body) return std::unexpected(EngineError::backend("body desconocido: " + std::string(body_key)));
  const std::string name(quorin_astrology::chart::display_name(*body));
  const auto* place = natal->placement(*body);
  if (place == nullptr) return std::unexpected(EngineError::backend("natal chart sin " + name + " — return imposible"));
  auto moment = quorin_astrology::returns::next_return(
      shared->get(), *body, place->longitude + natal->ayanamsha,
      overlays::return_search_start(natal->birth.instant, years, day_offset), std::nullopt);
  if (!moment) return std::unexpected(EngineError::backend("next_return " + name + ": " + moment.error().debug()));
  return derived_at(chart, *moment);
}

}  // namespace quorin_engine::bridge::compute
