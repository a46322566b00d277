// Instants: civil checks and their message, local offsets, ISO text, the TDB round trip, the
// route to TT (through the leap-second table from 1960, as UT1 + ΔT before), and the text
// forms of the sky error.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "quorin_core/constants.hpp"
#include "quorin_sky/error.hpp"
#include "quorin_sky/instant.hpp"
#include "sky_values.hpp"

using quorin_core::J2000;

namespace {

using quorin_sky::Body;
using quorin_sky::Instant;
using quorin_sky::SkyError;

using sky_test::NaN;

// Turning the result into text lets EXPECT_EQ against an expected message fail visibly, showing
// the placeholder, when an instant was accepted instead of refused.
std::string error_of_instant(const std::expected<Instant, SkyError>& r) {
  return r ? "(an instant)" : r.error().display();
}

// Each case goes through both the UTC and the local constructor, the latter with an offset of 330
// minutes, so the two must accept and refuse exactly the same field values.
TEST(InstantCivil, FieldChecksAndTheirMessage) {
  struct Case {
    std::int32_t year;
    int month, day, hour, minute;
    double second;
    const char* error;  // nullptr: accepted
  };
  // Seconds are accepted from 0 up to but not including 61, so 60.5 passes and 61.0 fails. The
  // message prints a negative year as a sign and three digits (-044) and a NaN second
  // right-aligned in the field.
  const Case cases[] = {
      {2024, 13, 1, 0, 0, 0.0, "invalid civil time: 2024-13-01T00:00:00.000000"},
      {2024, 0, 1, 0, 0, 0.0, "invalid civil time: 2024-00-01T00:00:00.000000"},
      {2024, 1, 0, 0, 0, 0.0, "invalid civil time: 2024-01-00T00:00:00.000000"},
      {2024, 1, 32, 0, 0, 0.0, "invalid civil time: 2024-01-32T00:00:00.000000"},
      {2024, 1, 1, 24, 0, 0.0, "invalid civil time: 2024-01-01T24:00:00.000000"},
      {2024, 1, 1, 0, 60, 0.0, "invalid civil time: 2024-01-01T00:60:00.000000"},
      {2024, 1, 1, 0, 0, -0.5, "invalid civil time: 2024-01-01T00:00:-0.500000"},
      {2024, 1, 1, 0, 0, 61.0, "invalid civil time: 2024-01-01T00:00:61.000000"},
      {2024, 1, 1, 0, 0, NaN, "invalid civil time: 2024-01-01T00:00:      NaN"},
      {-44, 3, 15, 0, 0, 5.25 + 1000.0, "invalid civil time: -044-03-15T00:00:1005.250000"},
      {-44, 13, 15, 0, 0, 5.25, "invalid civil time: -044-13-15T00:00:05.250000"},
      {2016, 12, 31, 23, 59, 60.5, nullptr},  // the leap second
      {2023, 2, 31, 12, 0, 0.0, nullptr},     // the month's length is not checked
  };
  for (const Case& c : cases) {
    // The constructors take the fields as uint8_t; every value in the table (0 to 60) fits, so the
    // casts keep them unchanged.
    const auto m = static_cast<std::uint8_t>(c.month), d = static_cast<std::uint8_t>(c.day);
    const auto h = static_cast<std::uint8_t>(c.hour), mi = static_cast<std::uint8_t>(c.minute);
    const auto utc = Instant::from_civil_utc(c.year, m, d, h, mi, c.second);
    const auto local = Instant::from_civil_local(c.year, m, d, h, mi, c.second, 330);
    if (c.error == nullptr) {
      EXPECT_TRUE(utc) << error_of_instant(utc);
      EXPECT_TRUE(local) << error_of_instant(local);
    } else {
      EXPECT_EQ(error_of_instant(utc), c.error);
      EXPECT_EQ(error_of_instant(local), c.error);  // the local fields, as written
      ASSERT_FALSE(utc);
      // Besides the text, the error must carry the InvalidCivilTime alternative, which get_if
      // exposes.
      EXPECT_NE(utc.error().get_if<SkyError::InvalidCivilTime>(), nullptr);
    }
  }
}

TEST(InstantCivil, UtcDaysAndLocalOffsets) {
  const Instant noon = *Instant::from_civil_utc(2024, 3, 20, 12, 0, 0.0);
  // jd1 holds the preceding midnight and jd2 the fraction of the day, so noon gives 2460389.5 and
  // 0.5.
  EXPECT_EQ(noon.jd1(), 2460389.5);
  EXPECT_EQ(noon.jd2(), 0.5);

  // 00:30 on 1 January at UTC+1 is 23:30 on 31 December UTC: the day's first part is kept.
  const Instant local = *Instant::from_civil_local(2024, 1, 1, 0, 30, 0.0, 60);
  EXPECT_EQ(local.jd1(), 2460310.5);
  // The local 00:30 less one hour is −0.5 h, which is −1/48 day against the unchanged midnight of
  // 1 January.
  EXPECT_EQ(local.jd2(), -1.0 / 48.0);
  EXPECT_EQ(local.to_iso8601(), "2023-12-31T23:30:00.000");

  // A day that ends in a leap second has 86401 s.
  const Instant leap = *Instant::from_civil_utc(2016, 12, 31, 23, 59, 60.5);
  // 23:59:60.5 lies 86400.5 s into a day of 86401 s, so the fraction stays just under 1 instead of
  // rolling into the next day.
  EXPECT_DOUBLE_EQ(leap.jd2(), 86400.5 / 86401.0);
}

TEST(InstantIso8601, TrimmingTrailingZAndErrors) {
  const Instant plain = *Instant::from_utc_iso8601("2024-03-20T12:00:00");
  EXPECT_EQ(plain, *Instant::from_civil_utc(2024, 3, 20, 12, 0, 0.0));
  // Each variant must parse to the same instant: the ASCII spaces, the no-break space, the
  // ideographic space and one or two trailing Z are all stripped.
  for (const char* text :
       {" 2024-03-20T12:00:00 ", "2024-03-20T12:00:00Z", "2024-03-20T12:00:00ZZ", "\u00a02024-03-20T12:00:00Z\u3000"})
    EXPECT_EQ(Instant::from_utc_iso8601(text), plain) << text;

  // The outer message quotes the raw input, spaces and Z included, while the inner parser error
  // shows the trimmed text without the Z.
  EXPECT_EQ(error_of_instant(Instant::from_utc_iso8601(" 2024-01-01Z ")),
            "invalid ISO 8601 timestamp:  2024-01-01Z : Parse error: Invalid datetime format: '2024-01-01'. "
            "Expected YYYY-MM-DDTHH:MM:SS");
  const auto bad = Instant::from_utc_iso8601("2024-01-01T12:00:60");
  ASSERT_FALSE(bad);
  // Unlike the civil constructor, the ISO parser refuses a second of 60. The debug form wraps the
  // whole message in InvalidIso8601("…").
  EXPECT_EQ(bad.error().debug(), "InvalidIso8601(\"2024-01-01T12:00:60: Parse error: Second out of range: 60\")");
}

TEST(InstantScales, TtThroughTheLeapSecondTableMatchesErfa) {
  for (double jd : {2436934.5 + 0.25, 2441317.5 + 0.999, 2451544.5 + 0.375, 2457754.5 + 0.9999, 2460389.5 + 0.5,
                    2488069.5 + 0.125}) {
    // Each date is split into the midnight before it and the remaining fraction. For example,
    // 2441317.999 gives floor(2441317.499) + 0.5 = 2441317.5 and a fraction of 0.999, the form
    // ERFA's UTC functions expect.
    const Instant instant(std::floor(jd - 0.5) + 0.5, jd - (std::floor(jd - 0.5) + 0.5));
    double tai1, tai2, tt1, tt2;
    ASSERT_LE(eraUtctai(instant.jd1(), instant.jd2(), &tai1, &tai2), 1);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    const auto tt = instant.tt();
    ASSERT_TRUE(tt);
    EXPECT_EQ(tt->jd1(), tt1);
    EXPECT_NEAR(tt->jd2(), tt2, 1e-15) << jd;
    // UT1 is TT less the model's ΔT, taken at the UTC date.
    const auto ut1 = instant.ut1();
    EXPECT_EQ(ut1->jd1(), tt->jd1());
    // TT and UT1 share jd1, so the difference of their fractions, scaled to seconds, must
    // reproduce ΔT.
    EXPECT_NEAR((tt->jd2() - ut1->jd2()) * 86400.0, instant.delta_t_seconds(), 1e-9);
    EXPECT_EQ(instant.delta_t_seconds(), quorin_sky::delta_t_seconds(instant.jd1() + instant.jd2()));
  }
  EXPECT_DOUBLE_EQ(Instant(2458850.0, 0.0).delta_t_seconds(), 69.36);
}

// Before 1960 there was no UTC: the clock time is UT1 itself and TT is UT1 + ΔT.
TEST(InstantScales, CivilTimesBefore1960AreUniversalTime) {
  for (const Instant& instant :
       {*Instant::from_civil_utc(1920, 5, 17, 3, 45, 0.0), *Instant::from_civil_utc(1800, 1, 1, 0, 0, 0.0),
        *Instant::from_civil_local(1959, 12, 31, 23, 59, 59.0, 0)}) {
    const auto ut1 = instant.ut1();
    const auto tt = instant.tt();
    ASSERT_TRUE(ut1 && tt);
    // Before 1960 the clock reading is taken as UT1 itself, with no table offset.
    EXPECT_EQ(ut1->jd, instant.utc().jd);
    EXPECT_EQ(tt->jd1(), instant.jd1());
    EXPECT_NEAR((tt->jd2() - instant.jd2()) * 86400.0, instant.delta_t_seconds(), 1e-6) << instant.to_iso8601();
  }
  // The table's route starts at 1960-01-01 0h.
  const Instant first = *Instant::from_civil_utc(1960, 1, 1, 0, 0, 0.0);
  double tai1, tai2;
  eraUtctai(first.jd1(), first.jd2(), &tai1, &tai2);
  // At 1960-01-01 0h, TT less the clock time must already equal ERFA's TAI−UTC plus the fixed
  // 32.184 s of TT−TAI, so the table route applies from that instant on.
  EXPECT_NEAR((first.tt()->jd2() - first.jd2()) * 86400.0, (tai2 - first.jd2()) * 86400.0 + 32.184, 1e-6);
}

TEST(InstantScales, TdbRoundTrip) {
  // The dates bracket 1960-01-01 (2436934.5), where the route changes, and 2017-01-01 (2457754.5),
  // just after a leap second, to test the round trip on both sides of each switch.
  for (double jd : {2378496.71, 2415020.3, 2436934.4999, 2436934.5, 2436934.5004, J2000, 2457754.4999, 2457754.50001,
                    2460389.5, 2524593.9}) {
    const Instant x(jd, 0.0);
    const auto tdb = x.jd_tdb();
    ASSERT_TRUE(tdb);
    const auto back = Instant::from_jd_tdb(*tdb);
    ASSERT_TRUE(back) << back.error().display();
    // Going to TDB and back must return to the same instant within 0.1 ms.
    EXPECT_LT(std::fabs(((back->jd1() - x.jd1()) + (back->jd2() - x.jd2())) * 86400.0), 1e-4) << jd;
    const auto tdb_value = x.tdb();
    // The split TDB value must sum exactly to the single jd_tdb number.
    EXPECT_EQ(tdb_value->jd1() + tdb_value->jd2(), *tdb);
  }
}

TEST(InstantScales, ConversionFailureIsATimeError) {
  // Both routes, through the leap-second table and as universal time before 1960, check the
  // same range of Julian dates.
  for (const Instant& far :
       {Instant(2e9, 0.0), Instant(NaN, 0.0), Instant(INFINITY, 0.0), Instant(-INFINITY, 0.0), Instant(-1e300, 0.0),
        Instant(0.0, -1e6), *Instant::from_civil_utc(INT32_MIN, 1, 1, 0, 0, 0)}) {
    const auto tt = far.tt();
    // The streamed values are evaluated only when tt unexpectedly holds a value, so dereferencing
    // it there is meaningful.
    ASSERT_FALSE(tt) << far.jd1() << " + " << far.jd2() << " gave " << tt->jd1() << " + " << tt->jd2();
    EXPECT_NE(tt.error().get_if<SkyError::Time>(), nullptr);
    EXPECT_TRUE(tt.error().display().starts_with("time conversion failed: ")) << tt.error().display();
    EXPECT_NE(tt.error().display().find("out of valid range"), std::string::npos) << tt.error().display();
    EXPECT_FALSE(far.jd_tdb());
    EXPECT_FALSE(far.ut1());
  }
  EXPECT_EQ(Instant(-INFINITY, 0.0).tt().error().display(),
            "time conversion failed: Conversion error: Julian Date -inf out of valid range [-68569.5, 1000000000]");
  // The earliest date of the range still converts.
  EXPECT_TRUE(Instant(-68569.5, 0.0).tt());
}

TEST(InstantText, DisplayIsIso8601) {
  const Instant i = *Instant::from_civil_utc(2000, 1, 1, 6, 0, 0.0);
  EXPECT_EQ(i.display(), "2000-01-01T06:00:00.000");
  EXPECT_EQ(i.to_iso8601(), i.utc().to_iso8601());
  // now() is only checked against a loose lower bound, since the exact time cannot be predicted.
  const Instant now = Instant::now();
  EXPECT_GT(now.jd1() + now.jd2(), 2460000.0);
}

TEST(SkyErrorText, DisplayAndDebugForms) {
  using quorin_validation::OracleError;
  struct Case {
    SkyError error;
    const char* display;
    const char* debug;
  };
  // The debug form escapes inner quotes, names nested error variants as constructor calls, and
  // prints variants without data as bare names.
  const Case cases[] = {
      {SkyError::invalid_civil_time("x"), "invalid civil time: x", "InvalidCivilTime(\"x\")"},
      {SkyError::invalid_iso8601("a \"b\""), "invalid ISO 8601 timestamp: a \"b\"", "InvalidIso8601(\"a \\\"b\\\"\")"},
      {SkyError::time(quorin_time::TimeError::parse("Input too long")),
       "time conversion failed: Parse error: Input too long", "Time(ParseError(\"Input too long\"))"},
      {SkyError::ephemeris(OracleError::inner("nutation failed: x")), "ephemeris backend failed: nutation failed: x",
       "Ephemeris(Inner(\"nutation failed: x\"))"},
      {SkyError::unsupported_body(Body::TrueNode, "why"), "body TrueNode is not supported by the active backend: why",
       "UnsupportedBody { body: TrueNode, reason: \"why\" }"},
      {SkyError::observer_required(), "this operation requires an Observer but none was supplied", "ObserverRequired"},
      {SkyError::spk_required(), "this operation requires an SPK planetary kernel; session was opened without one",
       "SpkRequired"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

}  // namespace
