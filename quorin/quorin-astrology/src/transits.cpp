/*
 * Finds transits of moving bodies to points of a natal chart. find_current_transits measures, at
 * one instant, each transiting body's separation from each target. It keeps the aspects within an
 * orb scaled by the larger body factor and marks each as applying or separating.
 * find_next_exact_transit scans forward for the first exact aspect to a fixed longitude, and
 * default_natal_targets builds the usual target list.
 */
#include "quorin_astrology/transits.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/result.hpp"
#include "event_search_scan.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology::transits {
namespace {

using quorin_core::PI;
using quorin_core::TWO_PI;

using quorin_core::RAD_TO_DEG;

// Exact angles in radians, in the order of AspectKind.
double aspect_angle(AspectKind k) {
  switch (k) {
    case AspectKind::Conjunction: return 0.0;
    case AspectKind::Opposition: return PI;
    case AspectKind::Trine: return 2.0 * PI / 3.0;
    case AspectKind::Square: return PI / 2.0;
    case AspectKind::Sextile: return PI / 3.0;
    case AspectKind::Quincunx: return 5.0 * PI / 6.0;
    case AspectKind::SemiSextile: return PI / 6.0;
    case AspectKind::SemiSquare: return PI / 4.0;
    case AspectKind::Sesquiquadrate: return 3.0 * PI / 4.0;
    case AspectKind::Quintile: return 2.0 * PI / 5.0;
    case AspectKind::Biquintile: return 4.0 * PI / 5.0;
    case AspectKind::Septile: return 2.0 * PI / 7.0;
  }
  return 0.0;
}

// This is the sampling step for the exact-transit scan: one hour for the Moon, six for the Sun,
// Mercury and Venus, twelve for Mars, five days for Uranus to Pluto, and one day for any other
// body.
double scan_step_seconds(Body body) {
  switch (body) {
    case Body::Sun:
    case Body::Mercury:
    case Body::Venus: return 21600.0;
    case Body::Moon: return 3600.0;
    case Body::Mars: return 43200.0;
    case Body::Uranus:
    case Body::Neptune:
    case Body::Pluto: return 432000.0;
    default: return 86400.0;
  }
}

// Into (−π, π].
double wrap_half_open(double x) {
  // fmod leaves |r| below 2π, so one adjustment in each direction is enough.
  double r = std::fmod(x, TWO_PI);
  if (r > PI) r -= TWO_PI;
  if (r <= -PI) r += TWO_PI;
  return r;
}

}  // namespace

std::vector<Significator> default_natal_targets(const chart::NatalChart& chart) {
  std::vector<Significator> out;
  out.reserve(chart.placements.size() + 4);
  for (const chart::Placement& p : chart.placements) {
    const Significator s = Significator::body(p.body);
    // Each body is kept once, in placement order; the four angles always follow at the end.
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  out.insert(out.end(),
             {Significator::Ascendant, Significator::Midheaven, Significator::Descendant, Significator::ImumCoeli});
  return out;
}

std::expected<std::vector<TransitAspect>, error::AstrologyError> find_current_transits(
    const chart::NatalChart& chart, const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant,
    const std::vector<Body>& transiting, const std::vector<Significator>& targets, const aspect::OrbTable& orbs,
    const std::vector<AspectKind>& aspects) {
  // The orb table is read once into a snapshot, so every row uses the same orbs and factors.
  const aspect::OrbSnapshot snap = orbs.snapshot();
  std::vector<TransitAspect> rows;
  rows.reserve(transiting.size() * targets.size() * aspects.size());
  for (Body body : transiting) {
    auto pos = session.body_apparent(body, instant);
    // A failed position for any transiting body aborts the whole call.
    if (!pos) return std::unexpected(error::AstrologyError(std::move(pos).error()));
    const double lon_t = pos->ecliptic.lon_rad * RAD_TO_DEG;
    const double speed = pos->rates.lon_rad_per_day * RAD_TO_DEG;
    const double body_factor = snap.factor(body);
    for (const Significator& target : targets) {
      const std::optional<double> natal = target.longitude_rad(chart);
      if (!natal) continue;
      // The session's longitudes are tropical; the chart's are zodiacal.
      const double lon_n = (*natal + chart.ayanamsha) * RAD_TO_DEG;
      const double k_sep = lon_t - lon_n;
      const std::optional<Body> target_body = target.as_body();
      // An angle target has no body, so only the transiting body's factor counts.
      const double factor = std::fmax(body_factor, target_body ? snap.factor(*target_body) : body_factor);
      for (AspectKind kind : aspects) {
        // Orbs are indexed by the aspect kind's enum value.
        const double allowed = snap.orbs[static_cast<std::size_t>(kind)] * factor;
        if (allowed <= 0.0) continue;
        double o = k_sep;
        if (std::isfinite(o)) {
          while (o > 180.0) o -= 360.0;
          while (o < -180.0) o += 360.0;
        }
        const double delta = std::fabs(o) - aspect::angle(kind);
        if (std::fabs(delta) > allowed) continue;
        // p is the rate of change of |o|. When o ≥ 0, the separation grows as the transiting body
        // moves forward.
        const double p = o >= 0.0 ? speed : -speed;
        // Applying means moving toward exact. Example: natal 10° and transit 98° at +1°/day give o
        // = 88, a square delta of −2 and p = +1, so the aspect is applying.
        const bool applying = (delta > 0.0 && p < 0.0) || (delta < 0.0 && p > 0.0);
        rows.push_back(TransitAspect{instant, delta, allowed, target, body, kind, applying});
      }
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const TransitAspect& a, const TransitAspect& b) {
    return base::total_less(std::fabs(a.delta), std::fabs(b.delta));
  });
  return rows;
}

std::expected<std::optional<quorin_sky::Instant>, error::AstrologyError> find_next_exact_transit(
    const quorin_sky::EphemerisSession& session, Body body, double natal_longitude, AspectKind aspect,
    const quorin_sky::Instant& start, double days) {
  // natal_longitude is compared with the session's longitudes directly, and no ayanamsha is added
  // here.
  const double a = aspect_angle(aspect);
  auto event = [&](quorin_sky::Instant t) -> std::expected<double, quorin_sky::SkyError> {
    auto pos = BASE_TRY(session.body_apparent(body, t));
    const double u = wrap_half_open(pos.ecliptic.lon_rad - natal_longitude);
    // The function returns whichever of u − a and u + a is nearer zero. The value therefore
    // crosses zero when the separation reaches the aspect on either side; for a conjunction both
    // are u.
    return std::fabs(u + a) >= std::fabs(u - a) ? u - a : u + a;
  };
  auto found = event_search_scan::first_passage(start, quorin_sky::Instant(start.jd1(), start.jd2() + days), event,
                                                quorin_sky::SearchOptions{scan_step_seconds(body), 1.0, 80}, PI / 2.0);
  if (!found) return std::unexpected(error::AstrologyError(std::move(found).error()));
  // No exact aspect inside the window gives an empty optional, returned as a value and not as an
  // error.
  return *found;
}

}  // namespace quorin_astrology::transits
