/*
 * Connects the app to the chart engine. compute goes through compute_with with the real EngineOps,
 * four engine entry points held as callables, so compute_with can also be given other ops.
 * compute_with tries, in order: ascensional rendering, or a full compose with overlay pipelines
 * and options, then a plain compose, then a mock. The caller always gets a result, plus the first
 * error text when anything failed. The file also builds a sample natal chart and a mundane chart
 * for the current UTC moment, reading back the ISO 8601 text the time library produces.
 */
#include "quorin_app_glimra/services/engine.hpp"

#include <charconv>
#include <string_view>
#include <type_traits>

#include "base/float_text.hpp"
#include "quorin_engine/ascensional.hpp"
#include "quorin_engine/entry.hpp"
#include "quorin_time/scales.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::engine {
namespace {

using quorin_engine::PipelineRequest;

// An integer as the number parser of the engine's readers takes it: an optional sign ('+' also
// for unsigned types), then decimal digits only.
template <class Int>
std::optional<Int> parse_int(std::string_view s) {
  // A leading '+' is removed before from_chars, which does not accept it. Example: "+07" → 7.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // A second sign after '+' is refused, so "+-3" cannot slip through as −3 for signed types.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
  } else if constexpr (std::is_unsigned_v<Int>) {
    // For unsigned types a leading '-' is refused here, so "-3" gives nullopt.
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  Int v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be digits: "12x" gives nullopt, and so does a value too large for Int,
  // because from_chars reports out of range.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Expects "date T h:m:s". The date's three parts are split at its last two dashes. The seconds are
// everything after the second colon, read as a floating-point number.
std::optional<Moment> parse_moment(std::string_view iso) {
  const std::size_t t = iso.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  const std::string_view date = iso.substr(0, t), time = iso.substr(t + 1);
  // The year may carry a sign of its own, so the date is split from the right.
  const std::size_t d2 = date.rfind('-');
  // Checking d2 == 0 also keeps d2 − 1 in the next search from wrapping.
  if (d2 == std::string_view::npos || d2 == 0) return std::nullopt;
  const std::size_t d1 = date.rfind('-', d2 - 1);
  // A dash at position 0 would leave the year text empty; a negative year such as "-5-06-21" still
  // works, because the dash before the month then sits past 0.
  if (d1 == std::string_view::npos || d1 == 0) return std::nullopt;
  const std::size_t t1 = time.find(':');
  if (t1 == std::string_view::npos) return std::nullopt;
  const std::size_t t2 = time.find(':', t1 + 1);
  if (t2 == std::string_view::npos) return std::nullopt;
  const auto year = parse_int<std::int32_t>(date.substr(0, d1));
  const auto month = parse_int<std::uint32_t>(date.substr(d1 + 1, d2 - d1 - 1));
  const auto day = parse_int<std::uint32_t>(date.substr(d2 + 1));
  const auto hour = parse_int<std::uint32_t>(time.substr(0, t1));
  const auto minute = parse_int<std::uint32_t>(time.substr(t1 + 1, t2 - t1 - 1));
  const auto second = base::parse_f64(time.substr(t2 + 1));
  // Fields are only parsed, not range-checked: a month of 13 passes through as 13.
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return Moment{*year, *month, *day, *hour, *minute, *second};
}

}  // namespace

// A function-local static, built once on first use. The lambdas fill the fields in the order
// render_ascensional, compose_with_options, compose, compute_mock. The plain compose passes an
// empty request list.
const EngineOps& EngineOps::real() {
  static const EngineOps ops{
      [](const quorin_model::Chart& c) { return quorin_engine::render_ascensional(c); },
      [](const quorin_model::Chart& c, std::int64_t off, const std::vector<PipelineRequest>& reqs,
         const quorin_engine::ComposeOptions& o) { return quorin_engine::compose_with_options(c, off, reqs, o); },
      [](const quorin_model::Chart& c, std::int64_t off) { return quorin_engine::compose(c, off, {}); },
      [](const quorin_model::Chart& c) { return quorin_engine::compute_mock(c); },
  };
  return ops;
}

// One request per overlay, in the same order; duplicate overlays give duplicate requests, and an
// empty list gives no requests.
std::vector<PipelineRequest> overlay_requests(const std::vector<model::OverlayKind>& overlays) {
  using model::OverlayKind;
  std::vector<PipelineRequest> out;
  out.reserve(overlays.size());
  for (OverlayKind k : overlays) {
    switch (k) {
      case OverlayKind::Transit: out.emplace_back(PipelineRequest::Transit{}); break;
      case OverlayKind::Progression: out.emplace_back(PipelineRequest::Progression{35.0}); break;
      case OverlayKind::SolarArc: out.emplace_back(PipelineRequest::SolarArc{35.0}); break;
      case OverlayKind::Uranian: out.emplace_back(PipelineRequest::Uranian{}); break;
      case OverlayKind::Lots: out.emplace_back(PipelineRequest::Lots{}); break;
      case OverlayKind::FixedStars: out.emplace_back(PipelineRequest::FixedStars{}); break;
      case OverlayKind::Midpoints: out.emplace_back(PipelineRequest::Midpoints{}); break;
      case OverlayKind::Topocentric: out.emplace_back(PipelineRequest::Topocentric{}); break;
    }
  }
  return out;
}

// Never fails: the result is the first engine call that succeeds, or else compute_mock. The
// optional text holds the error of the first attempt that failed, and it is empty only when that
// first attempt worked.
Computed compute_with(const EngineOps& ops, const quorin_model::Chart& chart,
                      const std::vector<model::OverlayKind>& overlays, std::uint32_t harmonic, bool minor_aspects,
                      std::int64_t time_offset, bool ascensional) {
  if (ascensional) {
    auto r = ops.render_ascensional(chart);
    if (r) return {std::move(*r), std::nullopt};
    return {ops.compute_mock(chart), r.error().display()};
  }
  quorin_engine::ComposeOptions opts;
  // Orb scale, major aspects and dignities are fixed; only the harmonic and minor aspects come
  // from the caller.
  opts.orb_scale = 1.0;
  opts.harmonic = harmonic;
  opts.major = true;
  opts.minor = minor_aspects;
  opts.dignities = true;
  auto r = ops.compose_with_options(chart, time_offset, overlay_requests(overlays), opts);
  if (r) return {std::move(*r), std::nullopt};
  // Only this first error is kept: a failure of the plain compose below is dropped.
  std::string first = r.error().display();
  auto plain = ops.compose(chart, time_offset);
  if (plain) return {std::move(*plain), std::move(first)};
  return {ops.compute_mock(chart), std::move(first)};
}

Computed compute(const quorin_model::Chart& chart, const std::vector<model::OverlayKind>& overlays,
                 std::uint32_t harmonic, bool minor_aspects, std::int64_t time_offset, bool ascensional) {
  return compute_with(EngineOps::real(), chart, overlays, harmonic, minor_aspects, time_offset, ascensional);
}

// Each call creates new chart and contact ids, so two sample charts never share an id. The offset
// of -300 minutes places the 12:00 birth at 17:00 UTC.
quorin_model::Chart sample_chart() {
  quorin_model::Chart c;
  c.id = quorin_model::ChartId::create();
  c.contact_id = quorin_model::ContactId::create();
  c.kind = quorin_model::ChartKind::Natal;
  c.label = vocet_localize::t("quorin-demo-title");
  auto& b = c.birth_data;
  b.year = 1990;
  b.month = 6;
  b.day = 21;
  b.hour = 12;
  b.minute = 0;
  b.second = 0.0;
  b.tz_offset_minutes = -300;
  b.latitude_deg = -12.0464;
  b.longitude_deg = -77.0428;
  b.altitude_m = 154.0;
  b.time_certainty = quorin_model::TimeCertainty::Estimated;
  b.subject_name = std::nullopt;
  b.birthplace_label = "Lima";
  c.config = quorin_model::StoredChartConfig{};
  c.related_chart_id = std::nullopt;
  c.created_at_ms = 0;
  return c;
}

// Text that does not parse gives a default Moment instead of an error.
Moment moment_of_iso(std::string_view iso) { return parse_moment(iso).value_or(Moment{}); }

// The moment is taken from UTC, which is why the offset is 0. The label serves as both the chart
// label and the birthplace label.
quorin_model::Chart now_chart(const std::string& label, double latitude, double longitude) {
  const Moment m = moment_of_iso(quorin_time::UTC::now().to_iso8601());
  quorin_model::Chart c;
  c.id = quorin_model::ChartId::create();
  c.contact_id = quorin_model::ContactId::create();
  c.kind = quorin_model::ChartKind::Mundane;
  c.label = label;
  auto& b = c.birth_data;
  b.year = m.year;
  b.month = m.month;
  b.day = m.day;
  b.hour = m.hour;
  b.minute = m.minute;
  b.second = m.second;
  b.tz_offset_minutes = 0;
  b.latitude_deg = latitude;
  b.longitude_deg = longitude;
  b.altitude_m = 0.0;
  b.time_certainty = quorin_model::TimeCertainty::Exact;
  b.subject_name = std::nullopt;
  b.birthplace_label = label;
  c.config = quorin_model::StoredChartConfig{};
  c.related_chart_id = std::nullopt;
  c.created_at_ms = 0;
  return c;
}

}  // namespace quorin_app_glimra::engine
