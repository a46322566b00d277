// Earth-orientation records, the finals2000A reader, the built-in series and interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <erfa.h>

#include "eop_bundled.hpp"
#include "eop_parse.hpp"
#include "quorin_coords/eop.hpp"

namespace eop = quorin_coords::eop;
using eop::EopFlags;
using eop::EopRecord;
using eop::EopSource;

namespace {

// A real finals2000A line (MJD 60000, observed values with dX/dY).
const std::string REAL_LINE =
    "23 225 60000.00 I -0.039672 0.000043  0.305085 0.000007  I-0.0151484 0.0000076  0.5491 0.0045  I     0.293    "
    "0.266    -0.069    0.064 -0.039564  0.305114 -0.0151424     0.315    -0.051  ";

// A finals line of the given length with the fields in their columns (blank when NaN).
std::string finals_line(double mjd, double x, double y, double ut1, double lod_ms = NAN, double dx = NAN,
                        double dy = NAN, std::size_t length = 188) {
  std::string s(std::max<std::size_t>(length, 125), ' ');
  auto put = [&](std::size_t from, std::size_t to, const char* fmt, double v) {
    if (std::isnan(v)) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    std::string f(buf);
    ASSERT_EQ(f.size(), to - from + 1) << f;
    s.replace(from - 1, f.size(), f);
  };
  put(8, 15, "%8.2f", mjd);
  put(19, 27, "%9.6f", x);
  put(38, 46, "%9.6f", y);
  put(59, 68, "%10.7f", ut1);
  put(80, 86, "%7.4f", lod_ms);
  put(98, 106, "%9.3f", dx);
  put(117, 125, "%9.3f", dy);
  s.resize(length);
  return s;
}

EopRecord record(double mjd, double xp, double ut1 = 0.1) { return *EopRecord::create(mjd, xp, 0.2, ut1, 0.001); }

std::string error_of(const quorin_coords::CoordResult<eop::EopParameters>& r) {
  return r ? std::string("(no error)") : r.error().display();
}

}  // namespace

TEST(EopRecord, LimitsAndMessages) {
  EXPECT_TRUE(EopRecord::create(0, 6.0, -6.0, 1.0, -0.01));
  struct Case {
    double xp, yp, ut1, lod;
    const char* message;
  };
  const Case cases[] = {
      {6.0000001, 0, 0, 0, "X polar motion out of range: 6.0000001 arcsec"},
      {NAN, 0, 0, 0, "X polar motion out of range: NaN arcsec"},
      {0, -7, 0, 0, "Y polar motion out of range: -7 arcsec"},
      {0, 0, INFINITY, 0, "UT1-UTC out of range: inf sec"},
      {0, 0, 0, 0.0101, "LOD out of range: 0.0101 sec"},
      {7, 7, 7, 7, "X polar motion out of range: 7 arcsec"},
  };
  for (const Case& c : cases) {
    auto r = EopRecord::create(60000, c.xp, c.yp, c.ut1, c.lod);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().display(), std::string("Invalid coordinate: ") + c.message);
  }
  const EopRecord base = record(60000, 0.1);
  EXPECT_EQ(EopRecord::with_pole_rates(base, 1.5, 0).error().display(),
            "Invalid coordinate: Pole rate xrt out of range: 1.5 arcsec/day");
  EXPECT_EQ(EopRecord::with_pole_rates(base, 0, NAN).error().display(),
            "Invalid coordinate: Pole rate yrt out of range: NaN arcsec/day");
  EXPECT_EQ(EopRecord::with_cip_offsets(base, 1000.5, 0).error().display(),
            "Invalid coordinate: CIP dX out of range: 1000.5 mas");
  EXPECT_EQ(EopRecord::with_cip_offsets(base, 0, -1001).error().display(),
            "Invalid coordinate: CIP dY out of range: -1001 mas");
}

TEST(EopRecord, StorageAndFlags) {
  EopRecord r = *EopRecord::create(60000, 0.1234567, -0.25, -0.1, 0.0012345);
  EXPECT_EQ(r.xp, 1234567);
  EXPECT_EQ(r.lod, 12345);
  EXPECT_EQ(r.flags, (EopFlags{1, 1, 0, 0, 1, EopSource::Manual}));
  EXPECT_EQ(eop::to_count(0.00000005, eop::POLE_SCALE), 1);  // half away from zero
  EXPECT_EQ(eop::to_count(-0.00000005, eop::POLE_SCALE), -1);

  r = *EopRecord::with_pole_rates(r, 0.001, -0.002);
  EXPECT_EQ(r.flags, (EopFlags{1, 1, 0, 1, 1, EopSource::Manual}));
  // Offsets beyond ±3.2767 mas are held exactly (real C04 rows reach 4.05 mas).
  r = *EopRecord::with_cip_offsets(r, 4.053, -999.9999);
  EXPECT_EQ(r.flags, (EopFlags{1, 1, 1, 1, 1, EopSource::Manual}));
  auto p = *eop::EopInterpolator::create({r}).get(60000);
  EXPECT_EQ(p.xp, 0.1234567);
  EXPECT_EQ(p.yp, -0.25);
  EXPECT_EQ(p.ut1_utc, -0.1);
  EXPECT_EQ(p.lod, 0.0012345);
  EXPECT_EQ(p.dx, 4.053);
  EXPECT_EQ(p.dy, -999.9999);
  EXPECT_EQ(p.xrt, 0.001);
  EXPECT_EQ(p.yrt, -0.002);
  EXPECT_EQ(p.flags, r.flags);
}

TEST(EopParameters, TextAndTioLocator) {
  eop::EopParameters p;
  p.mjd = 60000;
  p.xp = 0.1;
  p.yp = 0.25;
  p.ut1_utc = -0.1;
  EXPECT_EQ(p.display(), "EOP(MJD=60000.0, xp=0.100000\", yp=0.250000\", UT1-UTC=-0.1000000s)");
  for (double mjd : {37665.0, 51544.5, 60000.25, 88069.0})
    EXPECT_NEAR(eop::tio_locator(mjd), eraSp00(2400000.5, mjd), 1e-22) << mjd;
  EXPECT_EQ(eop::EopInterpolator::create({record(60000, 0.1)}).get(60000)->s_prime, eop::tio_locator(60000));
}

TEST(EopParameters, EarthRotationAngle) {
  // At the parameters' own UT1 instant: MJD + UT1−UTC, split into whole and fractional days.
  for (double mjd : {37665.0, 51544.5, 57753.75, 60000.0, 60679.3}) {
    for (double dut1 : {-0.8, 0.0, 0.3456789}) {
      eop::EopParameters p;
      p.mjd = mjd;
      p.ut1_utc = dut1;
      const double jd = (mjd + 2400000.5) + dut1 / 86400.0;
      auto era = p.compute_era();
      ASSERT_TRUE(era);
      EXPECT_NEAR(*era, eraEra00(std::floor(jd), jd - std::floor(jd)), 1e-15) << mjd << " " << dut1;
    }
  }
}

TEST(FinalsLine, RealLine) {
  auto r = eop::parse_finals_line(REAL_LINE);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mjd, 60000.0);
  auto p = *eop::EopInterpolator::create({*r}).get(60000);
  EXPECT_EQ(p.xp, -0.039672);
  EXPECT_EQ(p.yp, 0.305085);
  EXPECT_EQ(p.ut1_utc, -0.0151484);
  EXPECT_EQ(p.lod, 0.0005491);
  EXPECT_EQ(p.dx, 0.293);
  EXPECT_EQ(p.dy, -0.069);
  EXPECT_EQ(r->flags, (EopFlags{1, 1, 1, 0, 0, EopSource::Finals}));
}

TEST(FinalsLine, ColumnRules) {
  // Exactly 79 bytes: required fields only.
  auto short_line = eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, NAN, NAN, NAN, 79));
  ASSERT_TRUE(short_line);
  EXPECT_EQ(short_line->lod, 0);
  EXPECT_FALSE(short_line->dx);
  EXPECT_EQ(short_line->flags.has_cip_offsets, 0);
  EXPECT_FALSE(eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, NAN, NAN, NAN, 78)));
  // An optional field is read only when the line reaches its last column.
  EXPECT_EQ(eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, 1.5, NAN, NAN, 85))->lod, 0);
  EXPECT_EQ(eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, 1.5, NAN, NAN, 86))->lod, 15000);
  auto dx_only = eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, 1.5, 0.5, 0.7, 124));
  EXPECT_EQ(dx_only->dx, 5000);
  EXPECT_EQ(dx_only->dy, 0);  // dY column not reached: 0, but the pair is stored
  // dX and dY both zero: no offsets.
  auto zeros = eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, 1.5, 0.0, 0.0));
  EXPECT_FALSE(zeros->dx);
  EXPECT_EQ(zeros->flags.has_cip_offsets, 0);
  // Rejected values and unreadable required fields yield nothing.
  EXPECT_FALSE(eop::parse_finals_line(finals_line(60000, 6.5, 0.2, -0.3)));
  EXPECT_FALSE(eop::parse_finals_line(finals_line(60000, 0.1, 0.2, NAN)));
  EXPECT_FALSE(eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, 15.0)));     // LOD 0.015 s
  EXPECT_FALSE(eop::parse_finals_line(finals_line(60000, 0.1, 0.2, -0.3, 1.5, 2000)));  // dX beyond 1000 mas
  std::string bad = REAL_LINE;
  bad.replace(18, 9, "  x.1234 ");
  EXPECT_FALSE(eop::parse_finals_line(bad));
  // An unreadable optional field counts as 0.
  bad = REAL_LINE;
  bad.replace(79, 7, "  abc  ");
  EXPECT_EQ(eop::parse_finals_line(bad)->lod, 0);
}

TEST(FinalsLine, NonFiniteAndBrokenCharacters) {
  // A field that reads as NaN or infinity is corrupt data, never a stored 0.
  for (auto [at, text] : {std::pair{18, "      NaN"}, std::pair{58, "       inf"}, std::pair{7, "     nan"},
                          std::pair{79, "    inf"}, std::pair{97, "     -inf"}, std::pair{116, "      NaN"}}) {
    std::string s = REAL_LINE;
    s.replace(at, std::string(text).size(), text);
    EXPECT_FALSE(eop::parse_finals_line(s)) << s;
  }
  // A multi-byte character across a field boundary: a required field makes the line unusable,
  // an optional one counts as 0.
  std::string s = REAL_LINE;
  s.replace(6, 2, "\xC3\xA9");  // é straddles the start of the MJD field
  EXPECT_FALSE(eop::parse_finals_line(s));
  s = REAL_LINE;
  s.replace(105, 2, "\xC3\xA9");  // straddles the end of dX
  auto r = eop::parse_finals_line(s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dx, 0);
  EXPECT_EQ(r->dy, -690);
}

TEST(FinalsText, SplittingSortingAndFailure) {
  EXPECT_EQ(eop::parse_finals(finals_line(60000, 6.5, 0.2, -0.3)).error().display(),
            "Data parsing failed: No valid records found in finals2000A data");
  EXPECT_EQ(eop::parse_finals("").error().display(), "Data parsing failed: No valid records found in finals2000A data");

  // CRLF endings, a final line without a line feed, out-of-order dates, a duplicate date.
  const std::string text = finals_line(60002, 0.3, 0.2, -0.3) + "\r\n" + "header\n" +
                           finals_line(60000, 0.1, 0.2, -0.3) + "\r\n" + finals_line(60002, 0.4, 0.2, -0.3) + "\n" +
                           finals_line(60001, 0.2, 0.2, -0.3, NAN, NAN, NAN, 79);
  auto recs = eop::parse_finals(text);
  ASSERT_TRUE(recs);
  ASSERT_EQ(recs->size(), 4u);
  EXPECT_EQ((*recs)[0].mjd, 60000);
  EXPECT_EQ((*recs)[1].mjd, 60001);
  EXPECT_EQ((*recs)[2].xp, 3000000);  // equal dates keep their line order
  EXPECT_EQ((*recs)[3].xp, 4000000);
  // A carriage return before a line feed is removed, so a 79-byte line followed by CRLF reads.
  EXPECT_TRUE(eop::parse_finals(finals_line(60000, 0.1, 0.2, -0.3, NAN, NAN, NAN, 79) + "\r\n"));
}

TEST(FinalsText, DamagedInputNeverCrashes) {
  // Every truncation and many single-byte corruptions of a real line: a record or nothing.
  for (std::size_t n = 0; n <= REAL_LINE.size(); ++n) (void)eop::parse_finals_line(REAL_LINE.substr(0, n));
  const char bytes[] = {'\0', '\x80', '\xC3', '\xFF', '-', '+', '.', 'e', 'N', ' ', '\n', '\r', '9'};
  std::size_t kept = 0;
  for (std::size_t i = 0; i < REAL_LINE.size(); ++i)
    for (char b : bytes) {
      std::string s = REAL_LINE;
      s[i] = b;
      if (auto r = eop::parse_finals_line(s)) {
        ++kept;
        EXPECT_TRUE(std::isfinite(r->mjd));
      }
    }
  EXPECT_GT(kept, 0u);
  // Whole texts: a truncated real text still gives its complete lines; binary noise an error.
  std::string text = REAL_LINE + "\n" + REAL_LINE.substr(0, 60);
  EXPECT_EQ(eop::parse_finals(text)->size(), 1u);
  std::string noise;
  for (int i = 0; i < 5000; ++i) noise.push_back(static_cast<char>((i * 7919) % 256));
  EXPECT_FALSE(eop::parse_finals(noise));
  EXPECT_FALSE(eop::EopProvider::from_finals_str(noise));
}

TEST(EopInterpolator, LookupsAndMessages) {
  auto wide = eop::EopInterpolator::create({record(60006, 0.6), record(60000, 0.1)});
  EXPECT_EQ(error_of(wide.get(60003)),
            "Data not available: Gap of 6.0 days exceeds maximum interpolation gap of 5.0 days");
  EXPECT_EQ(wide.get(60006)->xp, 0.6);  // exact hits need no neighbour
  EXPECT_EQ(error_of(wide.get(59999.5)),
            "Data not available: MJD 59999.5 is before first available record (MJD 60000.0)");
  EXPECT_EQ(error_of(wide.get(60006.25)),
            "Data not available: MJD 60006.2 is after last available record (MJD 60006.0)");

  auto ok = eop::EopInterpolator::create({record(60000, 0.1, 0.1), record(60005, 0.6, 0.6)});
  auto p = ok.get(60002);
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->xp, 0.3);
  EXPECT_NEAR(p->ut1_utc, 0.3, 1e-13);  // interpolated as UT1−TAI (about 37 s), so a few 1e-15 s of rounding
  EXPECT_EQ(p->mjd, 60002);
  EXPECT_EQ(p->s_prime, eop::tio_locator(60002));
  EXPECT_EQ(*ok.time_span(), std::pair(60000.0, 60005.0));

  auto empty = eop::EopInterpolator::create({});
  EXPECT_EQ(error_of(empty.get(60000)), "Data not available: No EOP records available for interpolation");
  EXPECT_FALSE(empty.time_span());
  EXPECT_EQ(eop::EopProvider::from_records({}).error().display(),
            "Data not available: Cannot create EopProvider with empty records");
}

TEST(EopInterpolator, OptionalValuesFlagsAndExtend) {
  EopRecord a = *EopRecord::with_cip_offsets(record(60000, 0.1), 0.2, 0.4);
  EopRecord b = record(60001, 0.2);
  auto i = eop::EopInterpolator::create({a, b});
  EXPECT_FALSE(i.get(60000.5)->dx);
  EXPECT_EQ(i.get(60000.5)->flags, a.flags);
  EopRecord b2 = *EopRecord::with_cip_offsets(b, 0.4, 0.8);
  auto j = eop::EopInterpolator::create({a, b2});
  EXPECT_DOUBLE_EQ(*j.get(60000.5)->dx, 0.3);
  EXPECT_DOUBLE_EQ(*j.get(60000.5)->dy, 0.6);

  // The record held first wins over a new one of the same date.
  j.extend({record(60001, 0.9), record(59999, 0.05)});
  ASSERT_EQ(j.records().size(), 3u);
  EXPECT_EQ(j.records()[0].mjd, 59999);
  EXPECT_EQ(j.get(60001)->xp, 0.2);
}

TEST(EopInterpolator, Lagrange) {
  auto few = eop::EopInterpolator::create({record(60000, 0.1), record(60001, 0.2), record(60002, 0.1)});
  few.lagrange = true;
  EXPECT_EQ(error_of(few.get(60000.5)), "Invalid coordinate: Not enough records for 5-point Lagrange interpolation");

  // A polynomial of degree four is reproduced; the window follows the request to both ends.
  auto poly = [](double t) { return 0.1 + 0.01 * t - 0.002 * t * t + 0.0003 * t * t * t - 0.00001 * t * t * t * t; };
  std::vector<EopRecord> recs;
  for (int d = 0; d < 9; ++d) recs.push_back(*EopRecord::create(60000 + d, poly(d), 0, 0, 0));
  auto i = eop::EopInterpolator::create(recs);
  i.lagrange = true;
  for (double t : {0.3, 2.5, 4.49, 4.5, 6.7, 7.9}) EXPECT_NEAR(i.get(60000 + t)->xp, poly(t), 2e-7) << t;
  // Duplicate dates inside the window would divide by zero: refused.
  recs.push_back(*EopRecord::create(60004, 0, 0, 0, 0));
  auto dup = eop::EopInterpolator::create(recs);
  dup.lagrange = true;
  EXPECT_FALSE(dup.get(60003.5));
}

TEST(EopInterpolator, LeapSecondBetweenRecords) {
  // 2016-12-31 (TAI−UTC 36 s) and 2017-01-01 (37 s): UT1−UTC jumps by one second overnight.
  auto r = eop::EopInterpolator::create({record(57753, 0.1, -0.4), record(57754, 0.1, 0.6)});
  EXPECT_NEAR(r.get(57753.5)->ut1_utc, -0.4, 1e-12);
  EXPECT_EQ(r.get(57754)->ut1_utc, 0.6);
  r.lagrange = true;
  r.extend({record(57751, 0.1, -0.4), record(57752, 0.1, -0.4), record(57755, 0.1, 0.6)});
  EXPECT_NEAR(r.get(57753.5)->ut1_utc, -0.4, 1e-12);
}

TEST(EopInterpolator, DatesThatAreNotNumbers) {
  auto i = eop::EopInterpolator::create({record(NAN, 0.5), record(60001, 0.2), record(60000, 0.1)});
  EXPECT_EQ(i.records()[0].mjd, 60000);
  EXPECT_TRUE(std::isnan(i.records()[2].mjd));
  EXPECT_DOUBLE_EQ(i.get(60000.5)->xp, 0.15);
  EXPECT_EQ(error_of(i.get(60001.5)), "Data not available: MJD 60001.5 is after last available record (MJD 60001.0)");
  EXPECT_FALSE(i.get(NAN));
  i.extend({record(NAN, 0.7), record(60000.5, 0.3)});
  EXPECT_EQ(i.records().size(), 5u);
  EXPECT_EQ(i.get(60000.5)->xp, 0.3);
}

TEST(BundledEop, Series) {
  auto c04 = eop::load_bundled_c04();
  ASSERT_TRUE(c04);
  ASSERT_EQ(c04->size(), 22248u);
  EXPECT_EQ(c04->front().mjd, 37665);
  EXPECT_EQ(c04->back().mjd, 59912);
  EXPECT_EQ(c04->front().flags, (EopFlags{1, 1, 0, 0, 0, EopSource::C04}));

  // Entries are the published decimals; C04's dX/dY (arcsec) arrive in mas.
  auto entries = *eop::c04_series();
  EXPECT_EQ(entries.back(), (eop::EopTableEntry{59912, 0.149881, 0.189736, -0.0192085, 0.0000128, 0.319, -0.070}));
  double largest = 0;
  for (const auto& e : entries) largest = std::fmax(largest, std::fabs(e.dx));
  EXPECT_EQ(largest, 4.053);

  auto combined = eop::load_bundled_combined();
  ASSERT_TRUE(combined);
  ASSERT_EQ(combined->size(), 22248u + (60679u - 59912u));
  EXPECT_EQ((*combined)[22247].flags.source, EopSource::C04);
  EXPECT_EQ((*combined)[22248].mjd, 59913);
  EXPECT_EQ((*combined)[22248].flags.source, EopSource::Finals);
  EXPECT_EQ(eop::bundled_time_span(), std::pair(37665.0, 60679.0));

  auto provider = eop::EopProvider::bundled();
  ASSERT_TRUE(provider);
  auto real = provider->get(60000);
  ASSERT_TRUE(real);
  EXPECT_EQ(real->xp, -0.039672);
  EXPECT_EQ(real->ut1_utc, -0.0151484);
  EXPECT_TRUE(provider->get(59912.5));  // between the two series
  EXPECT_EQ(*eop::EopProvider::bundled_c04()->time_span(), std::pair(37665.0, 59912.0));
}

TEST(BundledEop, ConvertEntry) {
  auto r = eop::convert_entry({60000, 0.1, 0.2, 0.3, 0.001, 0, 0}, EopSource::Finals);
  EXPECT_EQ(r->flags, (EopFlags{1, 1, 0, 0, 0, EopSource::Finals}));
  EXPECT_FALSE(r->dx);
  EXPECT_EQ(eop::convert_entry({60000, 0.1, 0.2, 0.3, 0.001, 1500, 0}, EopSource::C04).error().display(),
            "Invalid coordinate: CIP dX out of range: 1500 mas");
  EXPECT_EQ(eop::convert_entry({60000, 0.1, 0.2, 0.3, 0.001, 0, NAN}, EopSource::C04).error().display(),
            "Invalid coordinate: CIP dY out of range: NaN mas");
  const eop::EopTableEntry two[] = {{1, 0, 0, 0, 0, 0, 0}, {2, 9, 0, 0, 0, 0, 0}};
  EXPECT_EQ(eop::convert_entries(two).error().display(), "Invalid coordinate: X polar motion out of range: 9 arcsec");
}
