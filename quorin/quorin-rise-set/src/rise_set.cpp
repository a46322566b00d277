/*
 * Samples the body's altitude every ten minutes from the start until five minutes past the
 * window's end, then scans neighbouring samples for the first upward and first downward crossing
 * of the horizon altitude and refines each by bisection. The same samples give the transit: a
 * parabola through the highest sample and its two neighbours. Altitude is the one function
 * evaluated throughout, always on a whole Julian date with 0 in the second part.
 */
#include "quorin_rise_set/rise_set.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "base/numeric.hpp"

namespace quorin_rise_set {
namespace {

using quorin_skywatch::SkyBody;
using quorin_time::JulianDate;

// 144 steps make one day.
constexpr double STEP_DAYS = 1.0 / 144.0;   // ten minutes
// For a one-day window the last sample falls at or before t0 + 1 + 1/288.
constexpr double MARGIN_DAYS = 1.0 / 288.0; // five minutes past the window
constexpr int MAX_BISECTIONS = 40;
// Only a first reservation; the list grows past it for long windows.
constexpr std::size_t MAX_RESERVED_SAMPLES = std::size_t{1} << 16;

struct Sample {
  double t;
  double altitude;
};

struct Altitude {
  SkyBody body;
  const quorin_core::Location& location;
  double operator()(double t) const {
    return quorin_skywatch::sky_position(body, JulianDate{t, 0.0}, location).altitude_deg;
  }
};

// A pair of signs differs when they are unequal or either is NaN (a crossing we cannot rule out).
bool signs_differ(double a, double b) {
  const double sa = base::signum(a), sb = base::signum(b);
  return !(sa == sb);
}

// Returns once the bracket is narrower than one second; a ten-minute bracket (600 s) gets there
// after ten halvings, well inside MAX_BISECTIONS. The sign at lo decides which half keeps the
// crossing.
double bisect(const Altitude& altitude, double h0, double lo, double hi) {
  for (int i = 0; i < MAX_BISECTIONS; ++i) {
    const double mid = (lo + hi) / 2.0;
    const double at_mid = altitude(mid);
    const double at_lo = altitude(lo);
    if (std::fabs(hi - lo) * 86400.0 < 1.0) return mid;
    if (signs_differ(at_lo - h0, at_mid - h0)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return (lo + hi) / 2.0;
}

std::vector<Sample> sample(const Altitude& altitude, double t0, double window_days) {
  std::vector<Sample> samples;
  const double end = t0 + window_days + MARGIN_DAYS;
  // An endless or undefined window has nothing to sample (and would never end).
  if (!std::isfinite(t0) || !std::isfinite(end)) return samples;
  // A one-day window reserves about 144 + 2 samples; a negative or NaN quotient reserves only the
  // 2.
  const double quotient = std::fmax(0.0, std::floor(window_days / STEP_DAYS));
  samples.reserve(std::min(base::saturating_cast<std::size_t>(quotient), MAX_RESERVED_SAMPLES) + 2);
  // A window of exactly −1/288 makes end equal t0, which still yields the single sample at t0.
  for (double t = t0; t <= end;) {
    samples.push_back({t, altitude(t)});
    const double next = t + STEP_DAYS;
    if (!(next > t)) break;  // a date so large the step is lost in rounding
    t = next;
  }
  return samples;
}

struct Transit {
  double t;
  double altitude;
};

Transit find_transit(const std::vector<Sample>& s) {
  std::size_t k = 0;
  double best = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].altitude > best) {
      best = s[i].altitude;
      k = i;
    }
  }
  const Transit sampled{s[k].t, s[k].altitude};
  // A peak at either end has no neighbour on one side, so it is returned unrefined.
  if (k == 0 || k + 1 == s.size()) return sampled;

  // Offsets and heights are relative to the peak sample, so the fitted parabola y = a·d² + b·d
  // passes through the origin; with d1 = −s and d2 = +s, a = (y1 + y2) / (2s²).
  const double d1 = s[k - 1].t - s[k].t;
  const double d2 = s[k + 1].t - s[k].t;
  const double y1 = s[k - 1].altitude - s[k].altitude;
  const double y2 = s[k + 1].altitude - s[k].altitude;
  const double den = (d1 - d2) * (d1 * d2);
  if (std::fabs(den) < 1e-30) return sampled;
  const double a = (d2 * y1 - d1 * y2) / den;
  const double b = (d1 * d1 * y2 - d2 * d2 * y1) / den;
  // A parabola that opens upward or is flat has no maximum to take.
  if (a >= 0.0 || std::fabs(a) < 1e-30) return sampled;
  const double dv = -b / (2.0 * a);
  // A vertex outside the two neighbouring samples is rejected.
  if (dv < d1 || dv > d2) return sampled;
  return Transit{s[k].t + dv, s[k].altitude + a * dv * dv + b * dv};
}

}  // namespace

RiseTransitSet rise_transit_set(SkyBody body, const JulianDate& date, const quorin_core::Location& location,
                                Horizon horizon) {
  return rise_transit_set_window(body, date, 1.0, location, horizon);
}

RiseTransitSet rise_transit_set_window(SkyBody body, const JulianDate& date, double window_days,
                                       const quorin_core::Location& location, Horizon horizon) {
  const double h0 = horizon.altitude_deg();
  const Altitude altitude{body, location};
  const double t0 = date.jd1 + date.jd2;
  const std::vector<Sample> s = sample(altitude, t0, window_days);

  RiseTransitSet out;
  if (s.empty()) {
    out.transit = JulianDate{t0, 0.0};
    out.transit_altitude_deg = std::numeric_limits<double>::quiet_NaN();
    return out;
  }

  // The scan stops as soon as both crossings are found.
  for (std::size_t i = 0; i + 1 < s.size() && !(out.rise && out.set); ++i) {
    const double e0 = s[i].altitude - h0;
    const double e1 = s[i + 1].altitude - h0;
    if (e0 == 0.0 && e1 == 0.0) continue;
    // A NaN pair passes here, but the direction tests below record nothing for it.
    if (!signs_differ(e0, e1)) continue;
    const double t = bisect(altitude, h0, s[i].t, s[i + 1].t);
    // The pair, not the bisection, says which way the body crossed.
    if (e0 < 0.0 && e1 > 0.0) {
      if (!out.rise) out.rise = JulianDate{t, 0.0};
    } else if (e0 > 0.0 && e1 < 0.0) {
      if (!out.set) out.set = JulianDate{t, 0.0};
    }
  }

  const Transit transit = find_transit(s);
  out.transit = JulianDate{transit.t, 0.0};
  out.transit_altitude_deg = transit.altitude;
  // always_above requires that no crossing was found, while always_below depends only on the
  // greatest altitude.
  out.always_below = h0 > transit.altitude;
  out.always_above = !out.rise && !out.set && transit.altitude >= h0;
  return out;
}

}  // namespace quorin_rise_set
