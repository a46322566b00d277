/*
 * Finds the next solar or lunar eclipse after an instant by passing the session's SPK kernel and a
 * TDB Julian date to the quorin_validation eclipse searches. It then adds the apparent ecliptic
 * longitude of the Sun (solar) or Moon (lunar) at the eclipse moment. sweep_eclipses chains these
 * searches, each restarting a day after the last hit. eclipses_on_natal merges solar and lunar
 * sweeps in time order and keeps the pairs lying within max_separation degrees of natal points,
 * nearest first. Sky-layer failures are wrapped as AstrologyError, while finding nothing within
 * the lunation limit is an empty optional rather than an error.
 */
#include "quorin_astrology/eclipses.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_astrology/transits.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology::eclipses {
namespace {

using quorin_core::RAD_TO_DEG;

// Gives every sky-layer failure the single error type these functions return.
error::AstrologyError sky(quorin_sky::SkyError e) { return error::AstrologyError(std::move(e)); }

}  // namespace

std::expected<std::optional<Eclipse>, error::AstrologyError> next_eclipse(const quorin_sky::EphemerisSession& session,
                                                                          const quorin_sky::Instant& instant,
                                                                          std::uint64_t max_lunations, bool lunar) {
  // The eclipse searches read the kernel directly, so a session without one fails here before any
  // time conversion.
  auto spk = session.require_spk();
  if (!spk) return std::unexpected(sky(std::move(spk).error()));
  auto tdb = instant.jd_tdb();
  if (!tdb) return std::unexpected(sky(std::move(tdb).error()));

  double when = 0.0;
  EclipseKind kind;
  if (lunar) {
    auto found = quorin_validation::eclipses::next_lunar_eclipse(spk->get(), *tdb, max_lunations);
    if (!found) return std::unexpected(sky(quorin_sky::SkyError::ephemeris(std::move(found).error())));
    // An empty result means no lunar eclipse within max_lunations; it is returned as success with
    // no value.
    if (!*found) return std::optional<Eclipse>{};
    when = (*found)->time_tdb;
    kind = (*found)->kind;
  } else {
    auto found = quorin_validation::eclipses::next_solar_eclipse(spk->get(), *tdb, max_lunations);
    if (!found) return std::unexpected(sky(quorin_sky::SkyError::ephemeris(std::move(found).error())));
    // As for the lunar search, no eclipse in the limit is success with an empty optional.
    if (!*found) return std::optional<Eclipse>{};
    when = (*found)->time_tdb;
    kind = (*found)->kind;
  }
  // Rebuilding an Instant from the TDB date lets the session be asked for positions at the eclipse
  // moment.
  auto at = quorin_sky::Instant::from_jd_tdb(when);
  if (!at) return std::unexpected(sky(std::move(at).error()));
  auto pos = session.body_apparent(lunar ? quorin_sky::Body::Moon : quorin_sky::Body::Sun, *at);
  if (!pos) return std::unexpected(sky(std::move(pos).error()));
  return std::optional<Eclipse>(Eclipse{*at, pos->ecliptic.lon_rad, kind, lunar});
}

std::expected<std::optional<Eclipse>, error::AstrologyError> next_lunar_eclipse(
    const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant, std::uint64_t max_lunations) {
  return next_eclipse(session, instant, max_lunations, true);
}

std::expected<std::optional<Eclipse>, error::AstrologyError> next_solar_eclipse(
    const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& instant, std::uint64_t max_lunations) {
  return next_eclipse(session, instant, max_lunations, false);
}

std::expected<void, error::AstrologyError> sweep_eclipses(const quorin_sky::EphemerisSession& session,
                                                          const quorin_sky::Instant& start, std::uint64_t count,
                                                          bool lunar, std::vector<Eclipse>& out) {
  const double a = start.jd1();
  quorin_sky::Instant from = start;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The lunation limit shrinks as the loop advances (count − i), and a search that finds nothing
    // ends the sweep early with success, leaving fewer than count entries in out.
    auto found = BASE_TRY(next_eclipse(session, from, count - i, lunar));
    if (!found) return {};
    const Eclipse& e = *found;
    out.push_back(e);
    // Every later instant keeps start's first part and carries the rest in the second. For
    // example, start jd1 2451545.0 and an eclipse at 2451600.3 give Instant(2451545.0, 56.3), one
    // day past the eclipse, so the same eclipse is not found again.
    from = quorin_sky::Instant(a, (e.instant.jd1() + e.instant.jd2()) + 1.0 - a);
  }
  return {};
}

std::expected<std::vector<NatalEclipseHit>, error::AstrologyError> eclipses_on_natal(
    const chart::NatalChart& chart, const quorin_sky::EphemerisSession& session, const quorin_sky::Instant& start,
    std::uint64_t count, double max_separation, const std::optional<std::vector<Significator>>& targets) {
  const std::vector<Significator> points = targets ? *targets : transits::default_natal_targets(chart);
  std::vector<Eclipse> found;
  BASE_TRY(sweep_eclipses(session, start, count, false, found));
  // Lunar results are appended after the solar ones in the same vector; the sort below interleaves
  // them by time.
  BASE_TRY(sweep_eclipses(session, start, count, true, found));
  // The key is the summed Julian date. The sort is stable, so a solar and a lunar eclipse at an
  // equal time keep solar first.
  std::stable_sort(found.begin(), found.end(), [](const Eclipse& x, const Eclipse& y) {
    return base::total_less(x.instant.jd1() + x.instant.jd2(), y.instant.jd1() + y.instant.jd2());
  });

  std::vector<NatalEclipseHit> hits;
  for (const Eclipse& e : found) {
    for (const Significator& target : points) {
      const std::optional<double> natal = target.longitude_rad(chart);
      if (!natal) continue;
      // The eclipse longitude is tropical; the natal point is zodiacal.
      double sep = std::fmod((e.longitude - (*natal + chart.ayanamsha)) * RAD_TO_DEG, 360.0);
      // Folding into [0°, 180°] gives the shorter arc. For example, eclipse 10° and natal 350°
      // give −340, then 20 after adding 360.
      if (sep < 0.0) sep += 360.0;
      if (sep > 180.0) sep = 360.0 - sep;
      // max_separation is compared in degrees, since sep was converted from radians.
      if (sep <= max_separation) hits.push_back(NatalEclipseHit{*natal, sep, e, target});
    }
  }
  // The closest hits come first, and the stable sort keeps equal separations in eclipse-time
  // order.
  std::stable_sort(hits.begin(), hits.end(), [](const NatalEclipseHit& x, const NatalEclipseHit& y) {
    return base::total_less(x.separation, y.separation);
  });
  return hits;
}

}  // namespace quorin_astrology::eclipses
