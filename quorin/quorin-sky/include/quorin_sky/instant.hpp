#pragma once
// A moment of time, kept as a two-part UTC Julian date exactly as it was built (never
// normalised). Civil times before 1960-01-01, when no UTC existed, are read as UT1: such an
// instant's TT is UT1 + ΔT of the model, so its UT1 is the clock time itself.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quorin_sky/error.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_sky {

// ΔT = TT − UT1 in seconds of the model in quorin_validation, under this module's name.
double delta_t_seconds(double jd);

class Instant {
 public:
  constexpr explicit Instant(quorin_time::UTC utc) : utc_(utc) {}
  constexpr Instant(double jd1, double jd2) : utc_(jd1, jd2) {}

  // Checks 1 ≤ month ≤ 12, 1 ≤ day ≤ 31, hour < 24, minute < 60, 0 ≤ second < 61; the year and
  // the month's length are not checked.
  static std::expected<Instant, SkyError> from_civil_utc(std::int32_t year, std::uint8_t month, std::uint8_t day,
                                                         std::uint8_t hour, std::uint8_t minute, double second);
  // Local civil time with its offset from UTC in minutes (east positive); jd2 may leave [0, 1).
  static std::expected<Instant, SkyError> from_civil_local(std::int32_t year, std::uint8_t month, std::uint8_t day,
                                                           std::uint8_t hour, std::uint8_t minute, double second,
                                                           std::int32_t offset_minutes);
  // YYYY-MM-DDTHH:MM:SS[.fff] with any trailing Z characters and surrounding white space.
  static std::expected<Instant, SkyError> from_utc_iso8601(std::string_view text);
  // The instant at which TDB (at Greenwich) has the value `jd_tdb`.
  static std::expected<Instant, SkyError> from_jd_tdb(double jd_tdb);
  static Instant now();

  std::expected<quorin_time::TT, SkyError> tt() const;
  std::expected<quorin_time::TDB, SkyError> tdb() const;
  std::expected<quorin_time::UT1, SkyError> ut1() const;
  std::expected<double, SkyError> jd_tdb() const;
  // The model value at the instant's UTC Julian date.
  double delta_t_seconds() const;

  std::string to_iso8601() const { return utc_.to_iso8601(); }
  std::string display() const { return to_iso8601(); }

  constexpr const quorin_time::UTC& utc() const { return utc_; }
  constexpr double jd1() const { return utc_.jd1(); }
  constexpr double jd2() const { return utc_.jd2(); }

  friend bool operator==(const Instant&, const Instant&) = default;

 private:
  quorin_time::UTC utc_;
};

}  // namespace quorin_sky
