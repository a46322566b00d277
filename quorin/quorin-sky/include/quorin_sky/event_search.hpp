#pragma once
// Instants at which a real function of time changes sign inside a window: a fixed-step scan,
// then bisection inside the bracketing step. Runs on the caller's thread and keeps no state.
//
// The event function takes an Instant and returns std::expected<double, SkyError>; an error ends
// the search and is returned unchanged. Samples lie at t0 + k·step; the last one is clamped to
// t1 when t1 lies at least half a step after the last regular sample. Every instant handed to
// the function or returned keeps t0's first part (the first evaluation receives t0 itself).
#include <cmath>
#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "quorin_sky/error.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_sky {

struct SearchOptions {
  double step_seconds = 0.0;       // scan step; must be positive and finite
  double tolerance_seconds = 0.0;  // bisection stops once the bracket is narrower than this
  std::uint64_t max_iterations = 0;  // most evaluations in one bisection
};

template <class F>
concept EventFunction = std::invocable<F&, Instant> &&
                        std::convertible_to<std::invoke_result_t<F&, Instant>, std::expected<double, SkyError>>;

namespace event_search_detail {

// Times are single Julian-date numbers x; an instant is rebuilt on t0's first part.
struct Axis {
  double jd1;
  double start;     // t0.jd1 + t0.jd2
  double start_jd2;

  double offset(double x) const { return (x - start) + start_jd2; }
  Instant at_offset(double o) const { return Instant(jd1, o); }
  Instant at(double x) const { return at_offset(offset(x)); }
};

// +1 for positive values and +0, −1 for negative values and −0; NaN differs from every sign.
inline bool same_sign(double a, double b) {
  return !std::isnan(a) && !std::isnan(b) && std::signbit(a) == std::signbit(b);
}

inline std::expected<void, SkyError> check_step(const SearchOptions& options) {
  if (options.step_seconds > 0.0 && std::isfinite(options.step_seconds)) return {};
  return std::unexpected(SkyError::invalid_civil_time("find_root step must be positive and finite; got " +
                                                      base::display_f64(options.step_seconds)));
}

// Bisection of the offsets [lo, hi] where f(lo) = f_lo; returns the root's offset.
template <class F>
std::expected<double, SkyError> bisect(const Axis& axis, double lo, double hi, double f_lo, F& f,
                                       const SearchOptions& options) {
  const double tolerance_days = options.tolerance_seconds / 86400.0;
  auto midpoint = [&] { return lo + ((axis.jd1 + hi) - (axis.jd1 + lo)) / 2.0; };
  for (std::uint64_t i = 0; i < options.max_iterations; ++i) {
    const double width = (axis.jd1 + hi) - (axis.jd1 + lo);
    const double mid = lo + width / 2.0;
    if (tolerance_days > width) return mid;
    // A bracket too narrow to halve again cannot improve; without this a zero or NaN tolerance
    // would spend every allowed iteration on the same point.
    if (!(mid > lo && mid < hi)) return mid;
    auto v = BASE_TRY(f(axis.at_offset(mid)));
    if (v == 0.0) return mid;
    if (same_sign(v, f_lo)) {
      lo = mid;
      f_lo = v;
    } else {
      hi = mid;
    }
  }
  return midpoint();
}

}  // namespace event_search_detail

// The first root in [t0, t1], or none when no sign change was found. A window that is not
// ordered (t0 not before t1) and a step that is not positive and finite are errors.
template <EventFunction F>
std::expected<std::optional<Instant>, SkyError> find_root(const Instant& t0, const Instant& t1, F&& f,
                                                          const SearchOptions& options) {
  using namespace event_search_detail;
  const double a = t0.jd1() + t0.jd2();
  const double b = t1.jd1() + t1.jd2();
  if (a >= b)
    return std::unexpected(SkyError::invalid_civil_time(
        "find_root window [t0, t1] must be ordered; got jd=" + base::display_f64(a) + ".." + base::display_f64(b)));
  BASE_TRY(check_step(options));

  const Axis axis{t0.jd1(), a, t0.jd2()};
  std::expected<double, SkyError> first = f(t0);
  if (!first) return std::unexpected(std::move(first).error());
  double f_prev = *first;
  const double step = options.step_seconds / 86400.0;
  const double limit = b + step / 2.0;
  double x_prev = a;
  double t = a;
  for (;;) {
    const double next = t + step;
    // A step below the resolution of the date cannot advance the scan; the window ends there.
    if (!(next > t)) return std::optional<Instant>{};
    t = next;
    if (t > limit) return std::optional<Instant>{};
    const double x = std::fmin(t, b);
    std::expected<double, SkyError> v = f(axis.at(x));
    if (!v) return std::unexpected(std::move(v).error());
    if (f_prev == 0.0) return std::optional<Instant>(axis.at(x_prev));
    if (!same_sign(*v, f_prev)) {
      auto root = BASE_TRY(bisect(axis, axis.offset(x_prev), axis.offset(x), f_prev, f, options));
      return std::optional<Instant>(axis.at_offset(root));
    }
    f_prev = *v;
    x_prev = x;
  }
}

// Every root in the window, in time order (empty for a window that is not ordered). A step that
// is not positive and finite is an error; an error of the function discards the roots found.
template <EventFunction F>
std::expected<std::vector<Instant>, SkyError> find_all_roots(const Instant& t0, const Instant& t1, F&& f,
                                                             const SearchOptions& options) {
  using namespace event_search_detail;
  BASE_TRY(check_step(options));
  const double a = t0.jd1() + t0.jd2();
  const double b = t1.jd1() + t1.jd2();
  const Axis axis{t0.jd1(), a, t0.jd2()};
  const double step = options.step_seconds / 86400.0;
  const double limit = b + step / 2.0;

  std::vector<Instant> roots;
  std::expected<double, SkyError> first = f(t0);
  if (!first) return std::unexpected(std::move(first).error());
  double f_prev = *first;
  double x_prev = a;
  double t = a + step;
  while (t <= limit) {
    const double x = std::fmin(t, b);
    std::expected<double, SkyError> v = f(axis.at(x));
    if (!v) return std::unexpected(std::move(v).error());
    if (f_prev != 0.0 && !same_sign(*v, f_prev)) {
      auto root = BASE_TRY(bisect(axis, axis.offset(x_prev), axis.offset(x), f_prev, f, options));
      roots.push_back(axis.at_offset(root));
    }
    f_prev = *v;
    x_prev = x;
    const double next = t + step;
    if (!(next > t)) break;  // the step no longer advances the date
    t = next;
  }
  return roots;
}

}  // namespace quorin_sky
