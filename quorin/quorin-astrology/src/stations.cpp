/*
 * Finds the instants where a body's longitude speed crosses zero, its stations. Both public
 * searches sample the apparent longitude rate over [start, start + days] and find its roots with
 * the sky library's root finders. Each root then goes to station_at, which looks half a day
 * earlier to tell which way the body was moving before it stopped.
 */
#include "quorin_astrology/stations.hpp"

#include "quorin_sky/event_search.hpp"
#include "quorin_sky/session.hpp"

#include "base/result.hpp"

namespace quorin_astrology::stations {
namespace {

quorin_sky::SearchOptions options_for(Body body) {
  const bool fast = body == Body::Moon || body == Body::Mercury || body == Body::Venus;
  // The step is 6 hours for the Moon, Mercury and Venus and one day for every other body; the
  // other two fields are the same for all bodies.
  return quorin_sky::SearchOptions{fast ? 21600.0 : 86400.0, 30.0, 80};
}

std::expected<Station, error::AstrologyError> station_at(const quorin_sky::EphemerisSession& session, Body body,
                                                         const quorin_sky::Instant& root) {
  auto before = session.body_apparent(body, quorin_sky::Instant(root.jd1(), root.jd2() - 0.5));
  if (!before) return std::unexpected(error::AstrologyError(std::move(before).error()));
  // The flag is set when the speed half a day before the root was not positive. This includes a
  // NaN speed, because the negated comparison is then true.
  return Station{root, body, !(before->rates.lon_rad_per_day > 0.0)};
}

}  // namespace

std::expected<std::vector<Station>, error::AstrologyError> all_stations(const quorin_sky::EphemerisSession& session,
                                                                        Body body, const quorin_sky::Instant& start,
                                                                        double days) {
  auto speed = [&](quorin_sky::Instant t) -> std::expected<double, quorin_sky::SkyError> {
    auto p = BASE_TRY(session.body_apparent(body, t));
    return p.rates.lon_rad_per_day;
  };
  auto roots =
      quorin_sky::find_all_roots(start, quorin_sky::Instant(start.jd1(), start.jd2() + days), speed, options_for(body));
  if (!roots) return std::unexpected(error::AstrologyError(std::move(roots).error()));
  std::vector<Station> out;
  out.reserve(roots->size());
  for (const quorin_sky::Instant& root : *roots) {
    // One failed lookup discards the whole list and returns its error.
    auto s = BASE_TRY(station_at(session, body, root));
    out.push_back(s);
  }
  return out;
}

std::expected<std::optional<Station>, error::AstrologyError> next_station(const quorin_sky::EphemerisSession& session,
                                                                          Body body, const quorin_sky::Instant& start,
                                                                          double days) {
  auto speed = [&](quorin_sky::Instant t) -> std::expected<double, quorin_sky::SkyError> {
    auto p = BASE_TRY(session.body_apparent(body, t));
    return p.rates.lon_rad_per_day;
  };
  auto root =
      quorin_sky::find_root(start, quorin_sky::Instant(start.jd1(), start.jd2() + days), speed, options_for(body));
  if (!root) return std::unexpected(error::AstrologyError(std::move(root).error()));
  // No root in the window gives an empty optional, not an error.
  if (!*root) return std::optional<Station>{};
  auto s = BASE_TRY(station_at(session, body, **root));
  return std::optional<Station>(s);
}

}  // namespace quorin_astrology::stations
