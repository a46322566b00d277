/*
 * Finds when a body next comes back to a given ecliptic longitude. next_return scans forward from
 * a start instant over a window sized from the body's mean period. It samples the signed, wrapped
 * gap between the body's apparent longitude and the target, and event_search_scan::first_passage
 * reports the first time that gap passes through zero. The scan step also comes from the mean
 * period, so slow bodies are sampled more sparsely.
 */
#include "quorin_astrology/returns.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "event_search_scan.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology::returns {
namespace {

using quorin_core::PI;
using quorin_core::TWO_PI;

using quorin_core::RAD_TO_DEG;

// Into [−π, π]; a value that is not finite is left alone (the loops would never end on it).
double wrap_pi(double d) {
  if (!std::isfinite(d)) return d;
  d = std::fmod(d, TWO_PI);
  while (d > PI) d -= TWO_PI;
  while (d < -PI) d += TWO_PI;
  return d;
}

}  // namespace

// Periods are in days. The two nodes share one value, as do the two Liliths. Chiron through Sedna
// share the 100000-day fallback, which is also used for any value not listed.
double mean_return_period_days(Body body) {
  switch (body) {
    case Body::Sun: return 365.256363;
    case Body::Moon: return 27.321661;
    case Body::Mercury: return 87.969;
    case Body::Venus: return 224.701;
    case Body::Mars: return 686.971;
    case Body::Jupiter: return 4332.59;
    case Body::Saturn: return 10759.22;
    case Body::Uranus: return 30688.5;
    case Body::Neptune: return 60182.0;
    case Body::Pluto: return 90560.0;
    case Body::MeanNode:
    case Body::TrueNode: return 6793.4;
    case Body::MeanLilith:
    case Body::TrueLilith: return 3232.6;
    case Body::Ceres: return 1681.6;
    case Body::Pallas: return 1686.0;
    case Body::Juno: return 1595.0;
    case Body::Vesta: return 1325.0;
    case Body::Chiron:
    case Body::Pholus:
    case Body::Eris:
    case Body::Sedna: return 100000.0;
  }
  return 100000.0;
}

// The step is one sixtieth of the period in seconds, with a floor of 60 seconds. The Moon gives
// about 39343 s (roughly 10.9 h) and the Sun about 525969 s (roughly 6.1 days).
double search_step_seconds(Body body) { return std::fmax(mean_return_period_days(body) * 86400.0 / 60.0, 60.0); }

std::expected<quorin_sky::Instant, error::AstrologyError> next_return(const quorin_sky::EphemerisSession& session,
                                                                      Body body, double target,
                                                                      const quorin_sky::Instant& start,
                                                                      std::optional<double> window_days) {
  // The default window is one and a half periods, so a full cycle fits even when start falls just
  // after a return.
  const double window = window_days ? *window_days : 1.5 * mean_return_period_days(body);
  const quorin_sky::Instant end(start.jd1(), start.jd2() + window);
  const quorin_sky::SearchOptions options{search_step_seconds(body), 1.0, 80};
  // The value is zero when the body's apparent longitude equals target; target is compared with
  // the session's longitudes without any conversion.
  auto event = [&](quorin_sky::Instant t) -> std::expected<double, quorin_sky::SkyError> {
    auto pos = BASE_TRY(session.body_apparent(body, t));
    return wrap_pi(pos.ecliptic.lon_rad - target);
  };
  // A jump from +π to −π (the body opposite the target) changes the value by almost 2π; a real
  // passage within one step changes it by far less than π.
  auto found = event_search_scan::first_passage(start, end, event, options, PI);
  // A sky error during the scan becomes an AstrologyError. When no passage falls inside the
  // window, the result is body_unavailable with the target given in degrees.
  if (!found) return std::unexpected(error::AstrologyError(std::move(found).error()));
  if (*found) return **found;
  return std::unexpected(error::AstrologyError::body_unavailable(
      fmt::format("no return of {} to {}° in {} days after {}", chart::display_name(body),
                  base::fixed_f64(target * RAD_TO_DEG, 4), base::fixed_f64(window, 1), start.to_iso8601())));
}

}  // namespace quorin_astrology::returns
