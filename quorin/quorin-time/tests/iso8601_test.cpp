#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <erfa.h>
#include <fmt/format.h>

#include "civil.hpp"
#include "quorin_time/iso8601.hpp"
#include "quorin_time/leap_seconds.hpp"
#include "quorin_time/scales.hpp"

namespace qt = quorin_time;

namespace {

struct Read {
  std::string text;
  qt::ParsedDateTime fields;
};

TEST(Iso8601Reader, ReadsTheProfile) {
  const Read cases[] = {
      {"2024-03-15T12:30:45.5Z", {2024, 3, 15, 12, 30, 45.5}},
      {"  2024-3-5 7:8:9  ", {2024, 3, 5, 7, 8, 9.0}},  // one-digit fields, a space as separator
      {"\u3000\u00A02024-01-01T00:00:00\u2028", {2024, 1, 1, 0, 0, 0.0}},
      {"2024-02-31T00:00:00", {2024, 2, 31, 0, 0, 0.0}},  // not compared with the month's length
      {"2024-01-01T12:00:-1", {2024, 1, 1, 12, 0, -1.0}},
      {"2024-01-01T12:00:1e1", {2024, 1, 1, 12, 0, 10.0}},
      {"2024-01-01T12:00:+5.", {2024, 1, 1, 12, 0, 5.0}},
      {"2024-01-01T12:00:.25", {2024, 1, 1, 12, 0, 0.25}},
      {"2024-01-01T12:00:59.999999999", {2024, 1, 1, 12, 0, 59.999999999}},
      {"0000-01-01T00:00:00", {0, 1, 1, 0, 0, 0.0}},
      {"9999-12-31T23:59:59.999", {9999, 12, 31, 23, 59, 59.999}},
      {"2024-01-01T00:00:00.000000000000", {2024, 1, 1, 0, 0, 0.0}},      // 32 bytes: the limit
      {"   2024-01-01T00:00:00.000000000000   ", {2024, 1, 1, 0, 0, 0.0}},  // measured after trimming
  };
  for (const auto& c : cases) {
    auto r = qt::parse_iso8601(c.text);
    ASSERT_TRUE(r) << c.text << ": " << r.error().display();
    EXPECT_EQ(*r, c.fields) << c.text;
  }
}

struct Bad {
  std::string text;
  const char* message;
};

TEST(Iso8601Reader, FirstFailingCheckNamesThePiece) {
  const Bad cases[] = {
      {"2024-01-01", "Invalid datetime format: '2024-01-01'. Expected YYYY-MM-DDTHH:MM:SS"},
      {" 2024-01-01Z ", "Invalid datetime format: '2024-01-01'. Expected YYYY-MM-DDTHH:MM:SS"},
      {"", "Invalid datetime format: ''. Expected YYYY-MM-DDTHH:MM:SS"},
      {"2024-01-01T00:00:00.0000000000000", "Input too long"},  // 33 bytes
      {std::string(33, '\0'), "Input too long"},
      {"-2024-01-01T00:00:00", "Invalid date format: '-2024-01-01'. Expected YYYY-MM-DD"},
      {"2024/01/01T00:00:00", "Invalid date format: '2024/01/01'. Expected YYYY-MM-DD"},
      {"+12024-01-01T00:00:00", "Invalid year format: '+12024'"},
      {"24-01-01T00:00:00", "Invalid year format: '24'"},
      {"２０２４-01-01T00:00:00", "Invalid year format: '２０２４'"},  // digits, but not ASCII ones
      {"2O24-01-01T00:00:00", "Invalid year: '2O24'"},
      {"2024-001-01T00:00:00", "Invalid month format: '001'"},
      {"2024-1a-01T00:00:00", "Invalid month: '1a'"},
      {"2024-01-T00:00:00", "Invalid day format: ''"},
      {"2024-01-+1T00:00:00", "Invalid day: '+1'"},
      {"2024-13-1xT00:00:00", "Invalid day: '1x'"},  // every piece is read before the ranges
      {"2024-13-01T00:00:00", "Month out of range: 13"},
      {"2024-00-32T00:00:00", "Month out of range: 0"},
      {"2024-01-32T00:00:00", "Day out of range: 32"},
      {"2024-01-0T00:00:00", "Day out of range: 0"},
      {"2024-01-01 12:00:00T", "Invalid day format: '01 12:00:00'"},  // a T wins over an earlier space
      {"2024-01-01T12:00", "Invalid time format: '12:00'. Expected HH:MM:SS"},
      {"2024-01-01T12:00:00+01:00", "Invalid time format: '12:00:00+01:00'. Expected HH:MM:SS"},
      {"2024-01-01T123:00:00", "Invalid hour format: '123'"},
      {"2024-01-01T1h:00:00", "Invalid hour: '1h'"},
      {"2024-01-01T12::00", "Invalid minute format: ''"},
      {"2024-01-01T12:0x:00", "Invalid minute: '0x'"},
      {"2024-01-01T12:00:", "Invalid second: ''"},
      {"2024-01-01T12:00: 5", "Invalid second: ' 5'"},
      {"2024-01-01T12:00:00ZZ", "Invalid second: '00Z'"},
      {"2024-01-01T12:00:00z", "Invalid second: '00z'"},
      {"2024-01-01T25:61:xx", "Invalid second: 'xx'"},
      // Seconds that are not a finite number are refused like unreadable ones.
      {"2024-01-01T12:00:nan", "Invalid second: 'nan'"},
      {"2024-01-01T12:00:-inf", "Invalid second: '-inf'"},
      {"2024-01-01T12:00:Infinity", "Invalid second: 'Infinity'"},
      {"2024-01-01T12:00:1e400", "Invalid second: '1e400'"},
      {"2024-01-01T24:00:00", "Hour out of range: 24"},
      {"2024-01-01T99:99:99", "Hour out of range: 99"},
      {"2024-01-01T12:60:00", "Minute out of range: 60"},
      {"2024-01-01T12:00:60", "Second out of range: 60"},
      {"2024-01-01T12:00:60.25", "Second out of range: 60.25"},
      {"2024-01-01T12:00:1e2", "Second out of range: 100"},
      {"2024-01-01T12:00:\xff", "Invalid second: '\xff'"},
  };
  for (const auto& c : cases) {
    auto r = qt::parse_iso8601(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), qt::TimeError::parse(c.message)) << c.text;
  }
  EXPECT_EQ(qt::UTC::from_str("2024-01-01").error().display(),
            "Parse error: Invalid datetime format: '2024-01-01'. Expected YYYY-MM-DDTHH:MM:SS");
  EXPECT_EQ(qt::TT::from_str("2024-01-01T12:00:60").error().display(), "Parse error: Second out of range: 60");
  EXPECT_EQ(qt::GPS::from_str(std::string(40, 'x')).error().debug(), R"(ParseError("Input too long"))");
}

// Every scale reads text with the fixed 86400-s day, UTC and UT1 included.
template <class Scale>
void expect_reads_with_fixed_day() {
  const char* text = "2016-12-31T23:59:59.5Z";
  auto v = Scale::from_str(text);
  ASSERT_TRUE(v) << Scale::NAME;
  EXPECT_EQ(v->jd1(), 2457753.5) << Scale::NAME;
  EXPECT_EQ(v->jd2(), 86399.5 / 86400.0) << Scale::NAME;
  EXPECT_EQ(v->julian_date(), qt::parse_iso8601(text)->to_julian_date());
  EXPECT_EQ(Scale::from_str("2016-12-31T23:59:60").error(), qt::TimeError::parse("Second out of range: 60"));
}

TEST(Iso8601Reader, FromStrOfEveryScale) {
  expect_reads_with_fixed_day<qt::UTC>();
  expect_reads_with_fixed_day<qt::TAI>();
  expect_reads_with_fixed_day<qt::TT>();
  expect_reads_with_fixed_day<qt::TDB>();
  expect_reads_with_fixed_day<qt::UT1>();
  expect_reads_with_fixed_day<qt::TCG>();
  expect_reads_with_fixed_day<qt::TCB>();
  expect_reads_with_fixed_day<qt::GPS>();

  EXPECT_EQ(*qt::TT::from_str("2000-01-01T12:00:00"), qt::tt_from_calendar(2000, 1, 1, 12, 0, 0.0));
  EXPECT_EQ(qt::TT::from_str("2000-01-01T12:00:00")->display(), "TT JD 2451545.000000000");
  // February 31 carries into March; a negative second reaches back into the previous day.
  EXPECT_EQ(qt::TAI::from_str("2024-02-31T00:00:00")->jd1(), qt::tai_from_calendar(2024, 3, 2, 0, 0, 0.0).jd1());
  EXPECT_EQ(qt::TAI::from_str("2024-01-01T00:00:-1")->jd2(), -1.0 / 86400.0);
}

struct Written {
  double jd1, jd2;
  const char* text;
};

TEST(Iso8601Writer, WritesUtc) {
  const Written cases[] = {
      {2451545.0, 0.0, "2000-01-01T12:00:00.000"},
      {2451544.5, 0.25, "2000-01-01T06:00:00.000"},
      {0.25, 2451544.5, "2000-01-01T06:00:00.000"},
      {2451544.5, 5.25 / 86400, "2000-01-01T00:00:05.250"},
      {2451544.5, 59.9994 / 86400, "2000-01-01T00:00:59.999"},
      {-68569.5, 0.0, "-4900-03-01T00:00:00.000"},
      {1705062.5, 0.0, "-044-03-15T00:00:00.000"},  // the sign stays inside the width
      {1721059.5, 0.0, "0000-01-01T00:00:00.000"},
      {5373484.5, 0.0, "10000-01-01T00:00:00.000"},
      {-70000.0, 0.0, "JD-70000.000000"},
      {1e9, 1.0, "JD1000000001.000000"},
      {NAN, 0.0, "JDNaN"},
      {INFINITY, 0.0, "JDinf"},
  };
  for (const auto& c : cases) EXPECT_EQ(qt::UTC(c.jd1, c.jd2).to_iso8601(), c.text) << c.jd1 << " + " << c.jd2;
}

TEST(Iso8601Writer, SecondsThatRoundToSixtyCarry) {
  // Whole minutes often come back from the day fraction a hair below the minute
  // (00:13:00 would otherwise be written 00:12:60.000).
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m)
      EXPECT_EQ(qt::UTC(qt::calendar_to_julian(1999, 3, 7, h, m, 0.0)).to_iso8601(),
                fmt::format("1999-03-07T{:02}:{:02}:00.000", h, m));
  EXPECT_EQ(qt::UTC(2451544.5, 59.9996 / 86400).to_iso8601(), "2000-01-01T00:01:00.000");
  EXPECT_EQ(qt::UTC(2451544.5, 3599.9996 / 86400).to_iso8601(), "2000-01-01T01:00:00.000");
  EXPECT_EQ(qt::UTC(2451544.5, 86399.9996 / 86400).to_iso8601(), "2000-01-02T00:00:00.000");
  EXPECT_EQ(qt::UTC(2451603.5, 86399.9996 / 86400).to_iso8601(), "2000-03-01T00:00:00.000");  // 2000-02-29
  EXPECT_EQ(qt::UTC(2451909.5, 86399.9996 / 86400).to_iso8601(), "2001-01-01T00:00:00.000");
}

TEST(Iso8601Writer, LeapSecondDayIsWrittenOnAnEightySixThousandFourHundredSecondClock) {
  // The fraction of a day that ends in a leap second stands for 86401 s; the text scales it by
  // 86400, so the written time of day falls behind by up to one second.
  EXPECT_EQ(qt::utc_from_calendar(2016, 12, 31, 23, 59, 60.5).to_iso8601(), "2016-12-31T23:59:59.500");
  EXPECT_EQ(qt::utc_from_calendar(2016, 12, 31, 12, 0, 0.0).to_iso8601(), "2016-12-31T11:59:59.500");
  EXPECT_EQ(qt::utc_from_calendar(2017, 1, 1, 0, 0, 0.0).to_iso8601(), "2017-01-01T00:00:00.000");
}

// ---- Against ERFA -------------------------------------------------------------------------

using time_test::Civil;

std::string text_of(int y, int m, int d, int h, int mi, double s) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:06.3f}", y, m, d, h, mi, s);
}

// TAI − UTC jumps by a whole second at the end of these days.
bool ends_in_leap_second(int y, int m, int d) {
  double djm0, djm, dat_today, dat_tomorrow;
  eraCal2jd(y, m, d, &djm0, &djm);
  int ny, nm, nd;
  double f;
  eraJd2cal(djm0, djm + 1.0, &ny, &nm, &nd, &f);
  eraDat(y, m, d, 0.0, &dat_today);
  eraDat(ny, nm, nd, 0.0, &dat_tomorrow);
  return y >= 1972 && std::fabs(dat_tomorrow - dat_today) >= 0.5;
}

std::vector<Civil> sweep() {
  std::vector<Civil> out;
  // Ordinary days across the table and far outside it, at assorted millisecond times.
  int k = 0;
  for (int y : {0, 1000, 1582, 1858, 1900, 1959, 2000, 2024, 2100, 2500, 9999})
    for (int m = 1; m <= 12; ++m, ++k)
      out.push_back({y, m, (k * 7) % 28 + 1, (k * 5) % 24, (k * 13) % 60, ((k * 7919) % 60000) / 1000.0});
  for (int y = 1960; y <= 2030; ++y)
    for (int m : {1, 3, 6, 7, 12}) {
      ++k;
      out.push_back({y, m, (k * 11) % 28 + 1, (k * 7) % 24, (k * 17) % 60, ((k * 104729) % 60000) / 1000.0});
    }
  // Day and minute boundaries, and seconds that round up to the next minute.
  for (const Civil& c :
       {Civil{2023, 12, 31, 23, 59, 59.999}, Civil{2024, 2, 29, 0, 0, 0.0}, Civil{2001, 7, 4, 23, 59, 59.9997},
        Civil{2001, 7, 4, 10, 29, 59.9996}, Civil{1999, 3, 7, 0, 13, 0.0}, Civil{1961, 7, 31, 23, 59, 59.5},
        Civil{1968, 1, 31, 23, 0, 0.0}})
    out.push_back(c);
  // Every day that ends in a leap second, at several times of day including the second itself.
  for (int y = 1972; y <= 2016; ++y)
    for (auto [m, d] : {std::pair{6, 30}, std::pair{12, 31}})
      if (ends_in_leap_second(y, m, d))
        for (const Civil& t :
             {Civil{y, m, d, 6, 0, 0.0}, Civil{y, m, d, 12, 0, 0.0}, Civil{y, m, d, 18, 45, 30.125},
              Civil{y, m, d, 23, 59, 59.0}, Civil{y, m, d, 23, 59, 60.5}, Civil{y, m, d, 23, 59, 60.999}})
          out.push_back(t);
  return out;
}

struct ErfaText {
  int y, m, d, hmsf[4];
  std::string text() const {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", y, m, d, hmsf[0], hmsf[1], hmsf[2], hmsf[3]);
  }
};

ErfaText erfa_text(const char* scale, double d1, double d2) {
  ErfaText t{};
  EXPECT_GE(eraD2dtf(scale, 3, d1, d2, &t.y, &t.m, &t.d, t.hmsf), 0);
  return t;
}

TEST(Iso8601Oracle, ReaderAndWriterAgreeWithErfaOffLeapSecondDays) {
  int leap_checked = 0, plain_checked = 0;
  for (const auto& c : sweep()) {
    bool leap = ends_in_leap_second(c.y, c.m, c.d);
    SCOPED_TRACE(fmt::format("{}-{}-{} {}:{}:{} leap={}", c.y, c.m, c.d, c.h, c.mi, c.s, leap));

    // The reader is ERFA's date-and-time-to-Julian-date on a fixed 86400-s day, bit for bit.
    double f1, f2;
    ASSERT_GE(eraDtf2d("TT", c.y, c.m, c.d, c.h, c.mi, std::fmin(c.s, 59.999), &f1, &f2), 0);
    auto read = qt::TT::from_str(text_of(c.y, c.m, c.d, c.h, c.mi, std::fmin(c.s, 59.999)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->jd1(), f1);
    EXPECT_EQ(read->jd2(), f2);

    // The writer on a UTC date as ERFA builds it (with the leap second inside its day).
    double u1, u2;
    ASSERT_GE(eraDtf2d("UTC", c.y, c.m, c.d, c.h, c.mi, c.s, &u1, &u2), 0);
    std::string ours = qt::UTC(u1, u2).to_iso8601();
    if (!leap) {
      EXPECT_EQ(ours, erfa_text("UTC", u1, u2).text());
      // Read back through the text: the same UTC to within the written millisecond.
      auto back = qt::UTC::from_str(ours);
      ASSERT_TRUE(back);
      EXPECT_NEAR((back->jd1() - u1) + (back->jd2() - u2), 0.0, 0.0005 / 86400 + 1e-15);
      ++plain_checked;
    } else {
      // Departure: ERFA writes the stretched day (23:59:60.500); here the fraction is written
      // on an 86400-s clock, which is ERFA's writer for a scale without leap seconds.
      EXPECT_EQ(ours, erfa_text("TAI", u1, u2).text());
      EXPECT_NE(ours, erfa_text("UTC", u1, u2).text()) << "leap-second day written without compression";
      // Reading the text back gives the same Julian date, since both sides use 86400 s.
      auto back = qt::UTC::from_str(ours);
      ASSERT_TRUE(back);
      EXPECT_NEAR((back->jd1() - u1) + (back->jd2() - u2), 0.0, 0.0005 / 86400 + 1e-15);
      ++leap_checked;
    }
  }
  EXPECT_EQ(leap_checked, 27 * 6);
  EXPECT_GT(plain_checked, 400);
}

}  // namespace
