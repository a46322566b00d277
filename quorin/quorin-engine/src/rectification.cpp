/*
 * Rectifies the birth time by sweeping offsets in seconds. At each offset it recomputes the natal
 * chart and takes the ages of all topocentric primary directions up to 100 years. It scores them
 * against the known event ages, where lower is better. A coarse sweep every 60 s across ±60·window
 * s finds a best offset, and a fine sweep every second within ±60 s of it settles the result. The
 * outer namespace forwards rectificar and also lists the topocentric Naibod directions with
 * display keys, sorted by age.
 */
#include "quorin_engine/rectification.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/result.hpp"
#include "bridge.hpp"
#include "natal_inputs.hpp"
#include "quorin_astrology/primary_direction.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::RAD_TO_DEG;

namespace quorin_engine::rectify {

namespace {

namespace pd = quorin_astrology::primary_direction;

constexpr float kMissCap = 20.0f;  // an event no direction comes near counts this much

// Saturates toward the side `b` pushes; for example, adding -60 to a value 10 above the minimum
// gives the minimum.
std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return r;
}

// The sign of the saturated result follows the operand signs, so -60 times a huge window gives the
// minimum.
std::int64_t sat_mul(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return r;
}

// For each event, it takes the distance to the nearest direction age (NaN ages skipped), caps it
// at kMissCap and sums in float. For example, ages {30.2, 41} and events {30, 70} give 0.2 +
// min(29, 20) = 20.2.
float score(const std::vector<double>& ages, const std::vector<double>& event_ages) {
  float total = 0.0f;
  for (const double x : event_ages) {
    const float xf = static_cast<float>(x);
    float best = std::numeric_limits<float>::infinity();
    for (const double age : ages) {
      if (std::isnan(age)) continue;
      const float v = std::fabs(xf - static_cast<float>(age));
      if (v < best) best = v;
    }
    // When every age is NaN or there are none, `best` stays infinite and the event counts the full
    // cap.
    total += best < kMissCap ? best : kMissCap;
  }
  return total;
}

// Lower score wins; of equal scores, the offset nearer the stored time (the earlier on a tie).
std::pair<std::int64_t, float> best_of(const std::vector<std::pair<std::int64_t, float>>& sweep) {
  // Needs a non-empty sweep; both calls in rectificar pass `from` ≤ `to`, so barrer records at
  // least one entry.
  std::pair<std::int64_t, float> best = sweep.front();
  const auto magnitude = [](std::int64_t v) {
    // Negates in unsigned arithmetic so the minimum int64 still has a magnitude.
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  };
  for (const auto& c : sweep) {
    // The strict comparisons keep the first of equal candidates; sweeps run upward, so -k beats
    // +k.
    if (c.second < best.second || (c.second == best.second && magnitude(c.first) < magnitude(best.first))) best = c;
  }
  return best;
}

}  // namespace

std::expected<std::vector<std::pair<std::int64_t, float>>, EngineError> barrer(const quorin_model::Chart& chart,
                                                                               const std::vector<double>& event_ages,
                                                                               bool naibod, std::int64_t from,
                                                                               std::int64_t to, std::int64_t step) {
  // A zero or negative step would never advance the loop.
  if (step <= 0) return std::unexpected(EngineError::backend(fmt::format("barrer: paso no positivo: {}", step)));
  const pd::DirectionKey key = naibod ? pd::DirectionKey::Naibod : pd::DirectionKey::Ptolemy;
  std::vector<std::pair<std::int64_t, float>> out;
  // Inclusive of `to`; when `from` exceeds `to`, nothing is computed and the result is empty.
  for (std::int64_t c = from; c <= to;) {
    const auto natal = BASE_TRY(bridge::compute::compute_natal_chart(chart, c));
    const auto ages = pd::all_direction_ages(*natal.second, pd::DirectionMethod::Topocentric, key, 100.0);
    out.emplace_back(c, score(ages, event_ages));
    // The distance to the end, without overflowing when the window spans most of the range.
    if (static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(c) < static_cast<std::uint64_t>(step)) break;
    c += step;
  }
  return out;
}

std::expected<Rectificacion, EngineError> rectificar(const quorin_model::Chart& chart,
                                                     const std::vector<double>& event_ages, std::int64_t window,
                                                     std::string_view key) {
  if (event_ages.empty())
    return std::unexpected(EngineError::backend("rectificar: sin eventos conocidos que anclar la búsqueda"));
  // Any key other than exactly "ptolemy", including an empty one, selects Naibod.
  const bool naibod = key != "ptolemy";
  // A window below 2, zero and negatives included, becomes 1, so the coarse sweep spans at least
  // ±60 s.
  const std::int64_t w = window < 2 ? 1 : window;

  // With w = 10 this scores -600..600 s every 60 s, which is 21 charts.
  auto coarse = BASE_TRY(barrer(chart, event_ages, naibod, sat_mul(-60, w), sat_mul(60, w), 60));
  const std::int64_t m = best_of(coarse).first;
  // Scores 121 charts, one per second around the coarse winner.
  const auto fine = BASE_TRY(barrer(chart, event_ages, naibod, sat_add(m, -60), sat_add(m, 60), 1));
  const auto best = best_of(fine);
  // Returns the coarse sweep, not the fine one, together with the fine winner and its score.
  return Rectificacion{std::move(coarse), best.first, best.second};
}

}  // namespace quorin_engine::rectify

namespace quorin_engine {

namespace {

namespace pd = quorin_astrology::primary_direction;

// Hyphenated aspect names of the rectification panel, by kind.
constexpr std::array<std::string_view, 12> kAspectNames{"conjunction",    "opposition", "trine",        "square",
                                                        "sextile",        "quincunx",   "semi-sextile", "semi-square",
                                                        "sesquiquadrate", "quintile",   "bi-quintile",  "septile"};

// A body significator takes its render key, and each listed angle takes its short name; any other
// significator falls through to "ic".
std::string significator_key(pd::Significator s) {
  if (const auto b = s.as_body()) return std::string(bridge::render_key(*b));
  if (s == pd::Significator::Ascendant) return "asc";
  if (s == pd::Significator::Midheaven) return "mc";
  if (s == pd::Significator::Descendant) return "desc";
  return "ic";
}

}  // namespace

std::expected<rectify::Rectificacion, EngineError> rectificar(const quorin_model::Chart& chart,
                                                              const std::vector<double>& event_ages,
                                                              std::int64_t window, std::string_view key) {
  return rectify::rectificar(chart, event_ages, window, key);
}

// Uses the stored time unchanged (offset 0) with the Naibod key fixed.
std::expected<std::vector<DireccionAgnostica>, EngineError> direcciones_topocentricas(const quorin_model::Chart& chart,
                                                                                      double max_age) {
  const auto natal = BASE_TRY(bridge::compute::compute_natal_chart(chart, 0));
  const auto directions =
      pd::all_directions(*natal.second, pd::DirectionMethod::Topocentric, pd::DirectionKey::Naibod, max_age);
  std::vector<DireccionAgnostica> out;
  out.reserve(directions.size());
  for (const pd::Direction& d : directions) {
    // The aspect enum value indexes kAspectNames; the arc is converted from radians to degrees.
    out.push_back(DireccionAgnostica{std::string(bridge::render_key(d.promissor)), significator_key(d.significator),
                                     std::string(kAspectNames[static_cast<std::size_t>(d.aspect)]), d.arc * RAD_TO_DEG,
                                     d.age});
  }
  // The stable sort keeps the order from all_directions among directions with equal ages.
  std::stable_sort(out.begin(), out.end(),
                   [](const DireccionAgnostica& a, const DireccionAgnostica& b) { return a.edad < b.edad; });
  return out;
}

}  // namespace quorin_engine
