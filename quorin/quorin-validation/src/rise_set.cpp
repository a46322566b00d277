/*
 * Finds the next rise, set or transit of a body for an observer by handing an altitude function
 * built on apparent_alt_az to the detail search routines. The fixed-window helpers use a
 * refraction horizon for rise and set and a geometric horizon for transit, each over a 1.5-day
 * window.
 */
#include "quorin_validation/rise_set.hpp"

#include "quorin_validation/topocentric.hpp"

#include "base/result.hpp"

namespace quorin_validation::rise_set {

namespace {
// Length in days of the search span used by next_rise, next_set and next_transit.
constexpr double WINDOW_DAYS = 1.5;
}  // namespace

std::string_view to_string(Event event) {
  switch (event) {
    case Event::Rise: return "Rise";
    case Event::Set: return "Set";
    case Event::Transit: return "Transit";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

std::expected<double, OracleError> find_next_event(const Oracle& oracle, std::int32_t target,
                                                   const quorin_core::Location& location, double jd_tdb,
                                                   double delta_t_s, Event event, EventHorizon horizon,
                                                   double window_days) {
  // Each call computes the full apparent topocentric altitude at TDB date t, and any error inside
  // it ends the search with that error.
  const auto altitude = [&](double t) -> std::expected<double, OracleError> {
    auto alt_az = BASE_TRY(apparent_alt_az(oracle, target, t, location, delta_t_s));
    return alt_az.first;
  };
  // A transit search does not use the horizon, so the geometric horizon passed by next_transit has
  // no effect on the result.
  if (event == Event::Transit) return detail::find_transit(altitude, jd_tdb, window_days);
  return detail::find_event(altitude, jd_tdb, event, horizon.altitude_rad(), window_days);
}

std::expected<double, OracleError> next_rise(const Oracle& oracle, std::int32_t target,
                                             const quorin_core::Location& location, double jd_tdb, double delta_t_s) {
  // Rise and set use the refraction horizon, so the event time is when the apparent altitude
  // reaches that horizon's altitude rather than zero.
  return find_next_event(oracle, target, location, jd_tdb, delta_t_s, Event::Rise, EventHorizon::refraction(),
                         WINDOW_DAYS);
}

std::expected<double, OracleError> next_set(const Oracle& oracle, std::int32_t target,
                                            const quorin_core::Location& location, double jd_tdb, double delta_t_s) {
  return find_next_event(oracle, target, location, jd_tdb, delta_t_s, Event::Set, EventHorizon::refraction(),
                         WINDOW_DAYS);
}

std::expected<double, OracleError> next_transit(const Oracle& oracle, std::int32_t target,
                                                const quorin_core::Location& location, double jd_tdb,
                                                double delta_t_s) {
  return find_next_event(oracle, target, location, jd_tdb, delta_t_s, Event::Transit, EventHorizon::geometric(),
                         WINDOW_DAYS);
}

}  // namespace quorin_validation::rise_set
