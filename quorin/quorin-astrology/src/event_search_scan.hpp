#pragma once
// The first passage of an angular event function through zero, for searches whose function wraps
// (returns, exact transits). It scans and bisects like quorin_sky::find_root, but a step whose two
// ends differ by more than `max_jump` radians is the function jumping at its wrap, not a passage,
// and the scan goes on. A bracket that still differs by more than half its first difference after
// bisection closed in on a jump the step test let through (a narrow aspect's branch switch) and is
// skipped as well.
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "quorin_sky/error.hpp"
#include "quorin_sky/event_search.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_astrology::event_search_scan {

inline bool same_sign(double a, double b) {
  return !std::isnan(a) && !std::isnan(b) && std::signbit(a) == std::signbit(b);
}

template <class F>
std::expected<std::optional<quorin_sky::Instant>, quorin_sky::SkyError> first_passage(
    const quorin_sky::Instant& t0, const quorin_sky::Instant& t1, F&& f, const quorin_sky::SearchOptions& options,
    double max_jump) {
  using quorin_sky::Instant;
  using quorin_sky::SkyError;
  using Found = std::optional<Instant>;
  const double a = t0.jd1() + t0.jd2();
  const double b = t1.jd1() + t1.jd2();
  // Unordered, NaN and unbounded windows are all refused: none of them has an end to scan to.
  if (!(a < b) || !std::isfinite(a) || !std::isfinite(b))
    return std::unexpected(SkyError::invalid_civil_time(
        "find_root window [t0, t1] must be ordered; got jd=" + base::display_f64(a) + ".." + base::display_f64(b)));
  if (!(options.step_seconds > 0.0 && std::isfinite(options.step_seconds)))
    return std::unexpected(SkyError::invalid_civil_time("find_root step must be positive and finite; got " +
                                                        base::display_f64(options.step_seconds)));

  const double jd1 = t0.jd1();
  const double start_jd2 = t0.jd2();
  auto offset = [&](double x) { return (x - a) + start_jd2; };
  const double step = options.step_seconds / 86400.0;
  const double tolerance = options.tolerance_seconds / 86400.0;

  auto first = BASE_TRY(f(t0));
  if (first == 0.0) return Found(t0);
  double f_prev = first;
  double x_prev = a;
  double t = a;
  for (;;) {
    const double next = t + step;
    if (!(next > t)) return Found{};
    t = next;
    if (!(t < b + step / 2.0)) return Found{};
    const double x = std::fmin(t, b);
    auto v = BASE_TRY(f(Instant(jd1, offset(x))));
    if (v == 0.0) return Found(Instant(jd1, offset(x)));
    const double first_gap = std::fabs(v - f_prev);
    if (!same_sign(v, f_prev) && first_gap <= max_jump) {
      double lo = offset(x_prev), hi = offset(x);
      double f_lo = f_prev, f_hi = v;
      bool exact = false;
      for (std::uint64_t i = 0; i < options.max_iterations; ++i) {
        const double width = (jd1 + hi) - (jd1 + lo);
        const double mid = lo + width / 2.0;
        if (tolerance > width || !(mid > lo && mid < hi)) break;
        auto m = BASE_TRY(f(Instant(jd1, mid)));
        if (m == 0.0) {
          lo = hi = mid;
          exact = true;
          break;
        }
        if (same_sign(m, f_lo)) {
          lo = mid;
          f_lo = m;
        } else {
          hi = mid;
          f_hi = m;
        }
      }
      const double mid = lo + ((jd1 + hi) - (jd1 + lo)) / 2.0;
      if (exact || std::fabs(f_hi - f_lo) <= first_gap / 2.0 || (jd1 + hi) - (jd1 + lo) >= (x - x_prev) / 2.0)
        return Found(Instant(jd1, mid));
    }
    f_prev = v;
    x_prev = x;
  }
}

}  // namespace quorin_astrology::event_search_scan
