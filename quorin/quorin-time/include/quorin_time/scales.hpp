#pragma once
// The eight time scales: distinct types, each holding one two-part Julian date.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <tuple>

#include "quorin_core/location.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/time_error.hpp"

namespace quorin_time {

struct UTC;
struct TAI;
struct TT;
struct TDB;
struct UT1;
struct TCG;
struct TCB;
struct GPS;
struct NutationResult;    // quorin_time/nutation.hpp
struct PrecessionResult;  // quorin_time/precession.hpp

template <class T>
using TimeResult = std::expected<T, TimeError>;

// What every scale shares: the date itself and its text form "<NAME> JD …".
template <class Derived>
struct ScaleValue {
  JulianDate jd;

  constexpr ScaleValue() = default;
  constexpr explicit ScaleValue(JulianDate d) : jd(d) {}
  constexpr ScaleValue(double jd1, double jd2) : jd{jd1, jd2} {}

  constexpr double jd1() const { return jd.jd1; }
  constexpr double jd2() const { return jd.jd2; }
  constexpr const JulianDate& julian_date() const { return jd; }

  std::string display() const { return std::string(Derived::NAME) + " " + jd.display(); }

  // ISO 8601 text read with a fixed 86400-s day on every scale, UTC included: text never
  // gets leap-second treatment. Fails only with the reader's ParseError.
  static TimeResult<Derived> from_str(std::string_view text);

  friend bool operator==(const ScaleValue&, const ScaleValue&) = default;
};

struct UTC : ScaleValue<UTC> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "UTC";

  // The system clock, its seconds taken as UTC days of exactly 86400 s.
  static UTC now();

  // "YYYY-MM-DDTHH:MM:SS.sss" with the day fraction taken as 86400 s (a leap-second day is
  // written compressed); a date outside the calendar range is written "JD" + the date. Never fails.
  std::string to_iso8601() const;

  TimeResult<TAI> to_tai() const;
  TimeResult<UT1> to_ut1_with_dut1(double dut1) const;
};

struct TAI : ScaleValue<TAI> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "TAI";

  TimeResult<UTC> to_utc() const;
  TimeResult<TT> to_tt() const;
  TimeResult<TCG> to_tcg() const;
};

struct TT : ScaleValue<TT> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "TT";

  TimeResult<TAI> to_tai() const;

  // TDB through the Fairhead & Bretagnon series; the location forms use the observer's place,
  // the UT1 offset (seconds) turns this date's time of day into UT1.
  TimeResult<TDB> to_tdb_greenwich() const;
  TimeResult<TDB> to_tdb_with_location(const quorin_core::Location& location) const;
  TimeResult<TDB> to_tdb_with_location_and_ut1_offset(const quorin_core::Location& location, double ut1_offset) const;

  // Nutation and precession of this date, tagged with the model (include quorin_time/nutation.hpp
  // and quorin_time/precession.hpp to use the results).
  TimeResult<NutationResult> nutation_iau2000a() const;
  TimeResult<NutationResult> nutation_iau2000b() const;
  TimeResult<NutationResult> nutation_iau2006a() const;
  TimeResult<PrecessionResult> precession_iau2000() const;
  TimeResult<PrecessionResult> precession_iau2006() const;
};

struct TDB : ScaleValue<TDB> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "TDB";

  // Always fails: the series depends on where the observer stands.
  TimeResult<TT> to_tt() const;
  TimeResult<TT> to_tt_greenwich() const;
  TimeResult<TT> to_tt_with_location(const quorin_core::Location& location) const;
  TimeResult<TT> to_tt_with_location_and_ut1_offset(const quorin_core::Location& location, double ut1_offset) const;
};

struct UT1 : ScaleValue<UT1> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "UT1";

  TimeResult<UTC> to_utc_with_dut1(double dut1) const;
  TimeResult<UTC> to_utc_via_tai_with_dut1(double dut1) const;
};

struct TCG : ScaleValue<TCG> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "TCG";

  TimeResult<TAI> to_tai() const;
};

struct TCB : ScaleValue<TCB> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "TCB";
};

struct GPS : ScaleValue<GPS> {
  using ScaleValue::ScaleValue;
  static constexpr std::string_view NAME = "GPS";
};

// Calendar fields to a date with a fixed 86400-s day; nothing is validated.
JulianDate calendar_to_julian(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                              std::uint8_t minute, double second);

TAI tai_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                      double second);
TT tt_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                    double second);
TDB tdb_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                      double second);
TCG tcg_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                      double second);
TCB tcb_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                      double second);
GPS gps_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                      double second);

// UTC from calendar fields; a day that ends in a leap second is 86401 s long, so a second of
// up to 60.999… maps into that day. Fields are not validated (callers check them first).
UTC utc_from_calendar(std::int32_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                      double second);

// The day after a calendar date; fails only for a month outside 1 to 12.
TimeResult<std::tuple<std::int32_t, std::int32_t, std::int32_t>> next_calendar_day(std::int32_t year,
                                                                                   std::int32_t month,
                                                                                   std::int32_t day);

namespace detail {
// UTC::now for a given clock reading (seconds and nanoseconds since 1970-01-01).
UTC utc_from_unix(std::int64_t seconds, std::uint32_t nanos);
}  // namespace detail

}  // namespace quorin_time
