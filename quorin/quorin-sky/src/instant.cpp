#include "quorin_sky/instant.hpp"

#include <fmt/format.h>

#include <cmath>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "base/text.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/conversions.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_validation/delta_t.hpp"

namespace quorin_sky {

namespace {

using quorin_time::JulianDate;

using quorin_core::SECONDS_PER_DAY;
constexpr double TT_MINUS_TAI_DAYS = 32.184 / SECONDS_PER_DAY;  // 0.00037249999999999995
// 1960-01-01 0h: before it there was no UTC, and a civil time is read as UT1.
constexpr double UTC_START_JD = 2436934.5;

// A correction goes to the part of smaller magnitude, the other part is kept as it is.
JulianDate shift_smaller_part(const JulianDate& d, double delta) {
  if (std::fabs(d.jd2) < std::fabs(d.jd1)) return {d.jd1, d.jd2 + delta};
  return {d.jd1 + delta, d.jd2};
}

bool before_utc(const quorin_time::UTC& utc) { return utc.jd1() + utc.jd2() < UTC_START_JD; }

// The route before UTC reads no leap-second table, so it checks the Julian-date range that the
// table route checks on its way; otherwise −∞ or a year far out of range would come back as a
// non-finite TT that looks like a success.
std::expected<void, SkyError> check_range(const quorin_time::UTC& utc) {
  auto cal = quorin_time::julian_to_calendar(utc.jd1(), utc.jd2());
  if (!cal) return std::unexpected(SkyError::time(cal.error()));
  return {};
}

// The second of a message: zero padded when it is a number; NaN and infinities are padded with
// blanks, as zeros in front of them would read as digits.
std::string second_text(double second) {
  if (std::isfinite(second)) return fmt::format("{:09.6f}", second);
  return base::fixed_f64(second, 6, 9);
}

std::expected<void, SkyError> check_civil(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                          std::uint8_t minute, double second) {
  const bool ok = month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 && second >= 0.0 &&
                  second < 61.0;  // a NaN second fails both comparisons
  if (ok) return {};
  return std::unexpected(SkyError::invalid_civil_time(
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{}", year, static_cast<int>(month), static_cast<int>(day),
                  static_cast<int>(hour), static_cast<int>(minute), second_text(second))));
}

// TT on the route through the leap-second table (UTC → TAI → TT).
std::expected<quorin_time::TT, SkyError> tt_through_tai(const quorin_time::UTC& utc) {
  auto tai = utc.to_tai();
  if (!tai) return std::unexpected(SkyError::time(tai.error()));
  return quorin_time::TT(shift_smaller_part(tai->jd, TT_MINUS_TAI_DAYS));
}

}  // namespace

double delta_t_seconds(double jd) { return quorin_validation::delta_t_seconds(jd); }

std::expected<Instant, SkyError> Instant::from_civil_utc(std::int32_t year, std::uint8_t month, std::uint8_t day,
                                                         std::uint8_t hour, std::uint8_t minute, double second) {
  BASE_TRY(check_civil(year, month, day, hour, minute, second));
  return Instant(quorin_time::utc_from_calendar(year, month, day, hour, minute, second));
}

std::expected<Instant, SkyError> Instant::from_civil_local(std::int32_t year, std::uint8_t month, std::uint8_t day,
                                                           std::uint8_t hour, std::uint8_t minute, double second,
                                                           std::int32_t offset_minutes) {
  BASE_TRY(check_civil(year, month, day, hour, minute, second));
  const quorin_time::UTC local = quorin_time::utc_from_calendar(year, month, day, hour, minute, second);
  const double shift = static_cast<double>(offset_minutes) * -60.0 * (1.0 / SECONDS_PER_DAY);
  return Instant(local.jd1(), local.jd2() + shift);
}

std::expected<Instant, SkyError> Instant::from_utc_iso8601(std::string_view text) {
  std::string_view body = base::trim(text);
  while (!body.empty() && body.back() == 'Z') body.remove_suffix(1);
  auto parsed = quorin_time::TT::from_str(body);
  if (!parsed) return std::unexpected(SkyError::invalid_iso8601(fmt::format("{}: {}", text, parsed.error().display())));
  return Instant(parsed->jd1(), parsed->jd2());
}

std::expected<Instant, SkyError> Instant::from_jd_tdb(double jd_tdb) {
  auto tt = quorin_time::TDB(jd_tdb, 0.0).to_tt_greenwich();
  if (!tt) return std::unexpected(SkyError::time(tt.error()));

  // TT values before the first UTC instant belong to civil times read as UT1. ΔT is taken at the
  // civil date, which is found by refining from TT (ΔT moves by far less than a second a day).
  const auto start = BASE_TRY(tt_through_tai(quorin_time::UTC(UTC_START_JD, 0.0)));
  if (tt->jd1() + tt->jd2() < start.jd1() + start.jd2()) {
    double civil = tt->jd1() + tt->jd2();
    JulianDate ut1 = tt->jd;
    for (int pass = 0; pass < 3; ++pass) {
      ut1 = shift_smaller_part(tt->jd, -quorin_validation::delta_t_seconds(civil) / SECONDS_PER_DAY);
      civil = ut1.jd1 + ut1.jd2;
    }
    return Instant(ut1.jd1, ut1.jd2);
  }

  const quorin_time::TAI tai(shift_smaller_part(tt->jd, -TT_MINUS_TAI_DAYS));
  auto utc = tai.to_utc();
  if (!utc) return std::unexpected(SkyError::time(utc.error()));
  return Instant(*utc);
}

Instant Instant::now() { return Instant(quorin_time::UTC::now()); }

std::expected<quorin_time::TT, SkyError> Instant::tt() const {
  if (before_utc(utc_)) {
    BASE_TRY(check_range(utc_));
    return quorin_time::TT(shift_smaller_part(utc_.jd, delta_t_seconds() / SECONDS_PER_DAY));
  }
  return tt_through_tai(utc_);
}

std::expected<quorin_time::TDB, SkyError> Instant::tdb() const {
  auto tt_value = BASE_TRY(tt());
  auto tdb_value = tt_value.to_tdb_greenwich();
  if (!tdb_value) return std::unexpected(SkyError::time(tdb_value.error()));
  return *tdb_value;
}

std::expected<quorin_time::UT1, SkyError> Instant::ut1() const {
  if (before_utc(utc_)) {
    BASE_TRY(check_range(utc_));
    return quorin_time::UT1(utc_.jd);
  }
  auto tt_value = BASE_TRY(tt());
  return quorin_time::UT1(shift_smaller_part(tt_value.jd, -delta_t_seconds() / SECONDS_PER_DAY));
}

std::expected<double, SkyError> Instant::jd_tdb() const {
  auto tdb_value = BASE_TRY(tdb());
  return tdb_value.jd1() + tdb_value.jd2();
}

double Instant::delta_t_seconds() const { return quorin_validation::delta_t_seconds(utc_.jd1() + utc_.jd2()); }

}  // namespace quorin_sky
