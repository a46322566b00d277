#pragma once
// The next rising or setting of a body through a horizon altitude, or its next transit (local
// maximum of altitude), after a TDB instant: the apparent topocentric altitude is sampled every
// five minutes and the event refined by bisection. Needs an oracle with a planet kernel.
// References: J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapter 15.
#include <cmath>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_core/location.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_validation::rise_set {

enum class Event : std::uint8_t { Rise = 0, Set = 1, Transit = 2 };

// The variant name, "Rise", "Set" or "Transit" (also its debug text).
std::string_view to_string(Event event);

// The altitude a rising or setting crosses.
class EventHorizon {
 public:
  enum class Kind : std::uint8_t { Geometric = 0, Refraction = 1, Custom = 2 };

  static constexpr EventHorizon geometric() { return EventHorizon(Kind::Geometric, 0.0); }
  static constexpr EventHorizon refraction() { return EventHorizon(Kind::Refraction, 0.0); }
  static constexpr EventHorizon custom(double altitude_rad) { return EventHorizon(Kind::Custom, altitude_rad); }

  constexpr Kind kind() const { return kind_; }
  // 0, −34′ (−0.009890199094634533 rad), or the custom altitude, in radians.
  constexpr double altitude_rad() const {
    switch (kind_) {
      case Kind::Geometric: return 0.0;
      case Kind::Refraction: return REFRACTION_ALTITUDE_RAD;
      case Kind::Custom: return custom_;
    }
    return 0.0;
  }

  static constexpr double REFRACTION_ALTITUDE_RAD = -0.009890199094634533;

  friend constexpr bool operator==(const EventHorizon&, const EventHorizon&) = default;

 private:
  constexpr EventHorizon(Kind kind, double custom) : kind_(kind), custom_(custom) {}
  Kind kind_;
  double custom_;
};

// TDB Julian date of the event within `window_days` of `jd_tdb`. delta_t_s is TT − UT1 in
// seconds; for a transit the horizon is not used.
std::expected<double, OracleError> find_next_event(const Oracle& oracle, std::int32_t target,
                                                   const quorin_core::Location& location, double jd_tdb,
                                                   double delta_t_s, Event event, EventHorizon horizon,
                                                   double window_days);

// Rising or setting through −34′, or the transit, within 1.5 days.
std::expected<double, OracleError> next_rise(const Oracle& oracle, std::int32_t target,
                                             const quorin_core::Location& location, double jd_tdb, double delta_t_s);
std::expected<double, OracleError> next_set(const Oracle& oracle, std::int32_t target,
                                            const quorin_core::Location& location, double jd_tdb, double delta_t_s);
std::expected<double, OracleError> next_transit(const Oracle& oracle, std::int32_t target,
                                                const quorin_core::Location& location, double jd_tdb, double delta_t_s);

namespace detail {

inline constexpr double STEP_DAYS = 1.0 / 288.0;  // five minutes
inline constexpr double BISECTION_LIMIT_DAYS = 1.1574074074074074e-6;  // 0.1 s
inline constexpr double SLOPE_HALF_DAYS = 0.00034722222222222224;      // 30 s
using quorin_core::DAYS_PER_SECOND;

// Number of five-minute steps in the window: 0 for a negative (or NaN) quotient.
inline std::uint64_t steps_in(double window_days) {
  return base::saturating_cast<std::uint64_t>(std::floor(window_days / STEP_DAYS));
}

// The search on any altitude function: `altitude(t)` gives the altitude in radians at the TDB
// date t, or an OracleError that ends the search.
template <class Altitude>
std::expected<double, OracleError> find_event(Altitude&& altitude, double jd_tdb, Event event, double h0,
                                              double window_days) {
  const auto at = [&](double t) -> std::expected<double, OracleError> {
    auto a = BASE_TRY(altitude(t));
    return a - h0;
  };
  const std::uint64_t steps = steps_in(window_days);
  const std::uint64_t n = steps == UINT64_MAX ? steps : steps + 1;

  auto first = BASE_TRY(at(jd_tdb));
  double previous = first;
  double previous_t = jd_tdb;
  bool found = false;
  double lo = 0.0, hi = 0.0;
  for (std::uint64_t k = 1; k <= n && !found; ++k) {
    const double t = jd_tdb + static_cast<double>(k) / 288.0;
    auto a = BASE_TRY(at(t));
    // A value exactly at the horizon ends a rising (or a setting).
    if ((event == Event::Rise && previous < 0.0 && a >= 0.0) || (event == Event::Set && previous > 0.0 && a <= 0.0)) {
      lo = previous_t;
      hi = t;
      found = true;
    }
    previous = a;
    previous_t = t;
    if (k == UINT64_MAX) break;
  }
  if (!found)
    return std::unexpected(OracleError::inner(fmt::format("no {} found within {} days from JD {}", to_string(event),
                                                          base::display_f64(window_days), base::display_f64(jd_tdb))));

  auto a_lo = BASE_TRY(at(lo));
  auto a_hi = BASE_TRY(at(hi));
  if (a_lo * a_hi > 0.0)
    return std::unexpected(OracleError::inner(
        fmt::format("bisect: no sign change between JD {} (alt={}) and JD {} (alt={})", base::display_f64(lo),
                    base::display_f64(a_lo), base::display_f64(hi), base::display_f64(a_hi))));
  double f_lo = a_lo;
  for (int i = 0; i < 32; ++i) {
    const double mid = (lo + hi) / 2.0;
    auto f_mid = BASE_TRY(at(mid));
    if (hi - lo < BISECTION_LIMIT_DAYS || std::fabs(f_mid) < 1e-10) return mid;
    if (f_lo * f_mid < 0.0) {
      hi = mid;
    } else {
      lo = mid;
      f_lo = f_mid;
    }
  }
  return (lo + hi) / 2.0;
}

template <class Altitude>
std::expected<double, OracleError> find_transit(Altitude&& altitude, double jd_tdb, double window_days) {
  const std::uint64_t n = steps_in(window_days);
  // All n + 1 samples are taken (so that an error anywhere in the window is reported), keeping
  // only the last three and the first local maximum.
  std::uint64_t peak = 0;
  double before = 0.0, middle = 0.0;
  for (std::uint64_t k = 0;; ++k) {
    auto a = BASE_TRY(altitude(jd_tdb + static_cast<double>(k) / 288.0));
    if (peak == 0 && k >= 2 && middle > before && middle > a) peak = k - 1;
    before = middle;
    middle = a;
    if (k >= n) break;
  }
  if (peak == 0)
    return std::unexpected(OracleError::inner(fmt::format("no transit (local maximum) found within {} days from JD {}",
                                                          base::display_f64(window_days), base::display_f64(jd_tdb))));

  const auto slope = [&](double x) -> std::expected<double, OracleError> {
    auto up = BASE_TRY(altitude(x + SLOPE_HALF_DAYS));
    auto down = BASE_TRY(altitude(x - SLOPE_HALF_DAYS));
    return up - down;
  };
  double lo = jd_tdb + static_cast<double>(peak - 1) / 288.0;
  double hi = jd_tdb + static_cast<double>(peak + 1) / 288.0;
  auto s_lo = BASE_TRY(slope(lo));
  auto s_hi = BASE_TRY(slope(hi));
  if (s_lo * s_hi > 0.0)
    return std::unexpected(OracleError::inner(
        fmt::format("bisect_derivative: no sign change between JD {} (d={}) and JD {} (d={})", base::display_f64(lo),
                    base::display_f64(s_lo), base::display_f64(hi), base::display_f64(s_hi))));
  double d_lo = s_lo;
  for (int i = 0; i < 24; ++i) {
    const double mid = (lo + hi) / 2.0;
    auto d_mid = BASE_TRY(slope(mid));
    if (hi - lo < DAYS_PER_SECOND || std::fabs(d_mid) < 1e-12) return mid;
    if (d_lo * d_mid < 0.0) {
      hi = mid;
    } else {
      lo = mid;
      d_lo = d_mid;
    }
  }
  return (lo + hi) / 2.0;
}

}  // namespace detail
}  // namespace quorin_validation::rise_set
