/*
 * Tests the SPK reader on kernels that spk_writer builds in memory and TempFile writes to disk.
 * The checks cover Chebyshev evaluation, the display and debug texts of SpkError, and the
 * validation of the file record. They go on to type 2 states in both byte orders, which segment
 * and record an epoch selects, type 21 segments that are located but not evaluated, and the chain
 * of summary records. Corrupted and truncated kernels must end in a specific error at open or at
 * the state request. A moved SpkFile must keep its mapping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "quorin_core/constants.hpp"
#include "quorin_ephemeris/spk.hpp"
#include "spk_writer.hpp"

using quorin_core::J2000;

namespace qe = quorin_ephemeris;
namespace cheb = quorin_ephemeris::chebyshev;
using spk_writer::Kernel;
using spk_writer::TempFile;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
using quorin_core::SECONDS_PER_DAY;

// This converts TDB seconds past J2000 to a Julian date. For example, et = 86400 gives J2000 + 1.
double jd_of(double et) { return J2000 + et / SECONDS_PER_DAY; }

std::string error_text(const std::expected<qe::SpkFile, qe::SpkError>& r) {
  // A successful open maps to "(opened)", so comparisons against an expected error text fail
  // visibly.
  return r ? std::string("(opened)") : r.error().display();
}

// Value and rate of Σ c_k T_k((et − mid)/radius), k < 5, from the explicit polynomials.
struct Explicit {
  double value, rate;
};
// x is the record's normalised time. t and dt are T₀…T₄ and their x-derivatives written out.
// Dividing by radius turns d/dx into d/d(et). There are only five entries, so c must have at most
// five coefficients.
Explicit explicit_series(const std::vector<double>& c, double et, double mid, double radius) {
  const double x = (et - mid) / radius;
  const double t[5] = {1, x, 2 * x * x - 1, 4 * x * x * x - 3 * x, 8 * x * x * x * x - 8 * x * x + 1};
  const double dt[5] = {0, 1, 4 * x, 12 * x * x - 3, 32 * x * x * x - 16 * x};
  Explicit e{0, 0};
  for (std::size_t k = 0; k < c.size(); ++k) {
    e.value += c[k] * t[k];
    e.rate += c[k] * dt[k];
  }
  e.rate /= radius;
  return e;
}

// Three records of a cubic-plus-quartic series for (399, 3) from et = −10 days, 8 days each.
constexpr double INIT = -10 * SECONDS_PER_DAY;
// The three records cover −10 to 14 days. Record r has its midpoint at INIT + (r + 0.5)·INTLEN, so
// record 0 is centred at −6 days with a radius of 4 days.
constexpr double INTLEN = 8 * SECONDS_PER_DAY;
std::vector<spk_writer::Type2Record> earth_records() {
  std::vector<spk_writer::Type2Record> recs;
  for (int r = 0; r < 3; ++r) {
    spk_writer::Type2Record rec;
    rec.mid = INIT + (r + 0.5) * INTLEN;
    rec.radius = INTLEN / 2;
    // The records differ in c0 for x and y, so a wrong record choice shows in the position.
    rec.cx = {4000.0 + r, -250.5, 12.25, -3.0, 0.5};
    rec.cy = {-1200.0 * (r + 1), 80.0, -6.5, 1.25, -0.125};
    rec.cz = {300.0, 0.0, 2.0, 0.0, -1.0};
    recs.push_back(rec);
  }
  return recs;
}

std::vector<spk_writer::Segment> sample_segments() {
  // The second segment is type 21, for 2000001 relative to 10, with MAXDIM 5, epochs at −5, 0 and
  // 5 days, and coverage from −15 to 5 days.
  return {spk_writer::type2(399, 3, INIT, INTLEN, earth_records()),
          spk_writer::type21(2000001, 10, 5, {-5 * SECONDS_PER_DAY, 0.0, 5 * SECONDS_PER_DAY}, -15 * SECONDS_PER_DAY,
                             5 * SECONDS_PER_DAY)};
}

// ---- Chebyshev ----

TEST(SpkChebyshev, LowOrderSeriesAndTheirDerivatives) {
  // The sample points include both ends of [−1, 1].
  for (double x : {-1.0, -0.3, 0.0, 0.7, 1.0}) {
    EXPECT_EQ(cheb::evaluate_chebyshev(std::vector<double>{3.5}, 1, x).value(), 3.5);
    EXPECT_EQ(cheb::evaluate_chebyshev(std::vector<double>{2.0, -0.5}, 2, x).value(), 2.0 - 0.5 * x);
    // A constant has a zero rate. For {2, −0.5} the x-derivative is −0.5, and dividing by the
    // radius 4 gives −0.125.
    EXPECT_EQ(cheb::evaluate_chebyshev_derivative(std::vector<double>{3.5}, 1, x, 10.0).value(), 0.0);
    EXPECT_EQ(cheb::evaluate_chebyshev_derivative(std::vector<double>{2.0, -0.5}, 2, x, 4.0).value(), -0.125);

    const std::vector<double> c{0.25, -1.5, 2.0, 0.75, -0.375};
    // With et = 3x, mid = 0 and radius 3, the normalised time is x again, so the library's results
    // can be compared with the explicit polynomials.
    const auto e = explicit_series(c, x * 3.0, 0.0, 3.0);
    EXPECT_NEAR(cheb::evaluate_chebyshev(c, 5, x).value(), e.value, 1e-14);
    EXPECT_NEAR(cheb::evaluate_chebyshev_derivative(c, 5, x, 3.0).value(), e.rate, 1e-14);
    // Only the first n coefficients take part.
    EXPECT_EQ(cheb::evaluate_chebyshev(c, 1, x).value(), 0.25);
  }
}

TEST(SpkChebyshev, CoefficientCountErrors) {
  const std::vector<double> two{1.0, 2.0};
  // n = 0 is an empty series, and n = 3 asks for more coefficients than the two given.
  EXPECT_EQ(cheb::evaluate_chebyshev(two, 0, 0.5).error().display(), "Invalid SPK data: Empty coefficient array");
  EXPECT_EQ(cheb::evaluate_chebyshev(two, 3, 0.5).error().display(), "Invalid SPK data: Insufficient coefficients");
  EXPECT_EQ(cheb::evaluate_chebyshev_derivative(two, 3, 0.5, 1.0).error().display(),
            "Invalid SPK data: Insufficient coefficients");
  // Unlike the value, the rate of an empty series is 0 rather than an error.
  EXPECT_EQ(cheb::evaluate_chebyshev_derivative(two, 0, 0.5, 1.0).value(), 0.0);
  // The velocity of a short list is reached only after every position succeeded.
  EXPECT_EQ(cheb::evaluate_position_velocity(two, two, std::vector<double>{1.0}, 2, 0.0, 1.0).error().display(),
            "Invalid SPK data: Insufficient coefficients");
}

// ---- Errors ----

TEST(SpkErrorText, DisplayAndDebug) {
  struct Case {
    qe::SpkError e;
    const char* display;
    const char* debug;
  };
  // The display text writes the epoch in its shortest form (2451545), while the debug text keeps a
  // fractional part (2451545.0).
  const Case cases[] = {
      {qe::SpkError::io("No such file or directory"), "IO error: No such file or directory",
       R"(Io("No such file or directory"))"},
      {qe::SpkError::invalid_format("FTP corruption detected"), "Invalid SPK format: FTP corruption detected",
       R"(InvalidFormat("FTP corruption detected"))"},
      {qe::SpkError::invalid_data("Summary out of bounds"), "Invalid SPK data: Summary out of bounds",
       R"(InvalidData("Summary out of bounds"))"},
      {qe::SpkError::segment_not_found(301, 399, J2000), "No segment found for body 301 relative to 399 at JD 2451545",
       "SegmentNotFound { body: 301, center: 399, epoch: 2451545.0 }"},
      {qe::SpkError::segment_not_found(10, 0, 2451545.25),
       "No segment found for body 10 relative to 0 at JD 2451545.25",
       "SegmentNotFound { body: 10, center: 0, epoch: 2451545.25 }"},
      {qe::SpkError::unsupported_type(21), "Unsupported SPK type: 21", "UnsupportedType(21)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.display(), c.display);
    EXPECT_EQ(c.e.debug(), c.debug);
  }
}

// ---- File record ----

TEST(SpkOpen, FileRecordChecks) {
  // Each case spoils a fresh copy of this kernel's bytes and expects the text of the error from
  // open.
  const Kernel good = spk_writer::build(sample_segments());
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> spoil;
    const char* expected;
  };
  // A DAF record is 1024 bytes, so one byte short fails before any field is read.
  const Case cases[] = {
      {"1023 bytes", [](auto& b) { b.resize(1023); }, "Invalid SPK format: File too small for DAF"},
      {"empty", [](auto& b) { b.clear(); }, "Invalid SPK format: File too small for DAF"},
      {"NAIF/DAF", [](auto& b) { std::memcpy(b.data(), "NAIF/DAF", 8); },
       R"(Invalid SPK format: Invalid DAF signature: "NAIF/DAF")"},
      {"bytes that are not UTF-8",
       [](auto& b) {
         // In the display, the invalid byte shows as the UTF-8 replacement character and the tab
         // as an escape. The remaining signature bytes come from the built kernel.
         std::memcpy(b.data(), "DAX/", 4);
         b[4] = 0xFF;
         b[5] = '\t';
       },
       "Invalid SPK format: Invalid DAF signature: \"DAX/\xEF\xBF\xBD\\tK \""},
      {"ND 0", [](auto& b) { std::memset(b.data() + 8, 0, 4); }, "Invalid SPK format: Cannot determine endianness"},
      {"ND 101", [](auto& b) { b[8] = 101; }, "Invalid SPK format: Cannot determine endianness"},
      {"FTP string", [](auto& b) { b[699 + 17] = 0x80; }, "Invalid SPK format: FTP corruption detected"},
      {"negative NI", [](auto& b) { std::memset(b.data() + 12, 0xFF, 4); },
       "Invalid SPK data: Negative NI = -1 in file record"},
  };
  for (const auto& c : cases) {
    auto bytes = good.bytes;
    c.spoil(bytes);
    const TempFile f(bytes);
    EXPECT_EQ(error_text(qe::SpkFile::open(f.path())), c.expected) << c.name;
  }

  // A missing file reports the operating system's message as an IO error.
  const auto missing = qe::SpkFile::open(std::filesystem::path(::testing::TempDir()) / "quorin-no-such-kernel.bsp");
  EXPECT_EQ(error_text(missing), "IO error: No such file or directory");
  // Opening a directory fails with the Io kind. Only the kind is checked, since the message may
  // vary by platform.
  const auto directory = qe::DafFile::open(::testing::TempDir());
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().kind(), qe::SpkError::Kind::Io);
}

TEST(SpkOpen, FileRecordValuesInBothByteOrders) {
  for (bool big : {false, true}) {
    const TempFile f(spk_writer::build(sample_segments(), {.big_endian = big}).bytes);
    const auto daf = qe::DafFile::open(f.path());
    ASSERT_TRUE(daf.has_value()) << daf.error().display();
    EXPECT_EQ(daf->swap_bytes(), big);
    // An SPK summary holds ND = 2 doubles and NI = 6 integers, which make SS = 5 words. FWARD
    // points to record 2.
    EXPECT_EQ(daf->nd(), 2);
    EXPECT_EQ(daf->ni(), 6);
    EXPECT_EQ(daf->ss(), 5);
    EXPECT_EQ(daf->fward(), 2);
    // The summary record's control words through the array reader: NEXT 0, PREV 0, NSUM 2.
    EXPECT_EQ(daf->read_f64_array(129, 3).value(), (std::vector<double>{0.0, 0.0, 2.0}));
    // The last valid address is size/8. One word can be read there but two cannot. Address 0 is
    // outside the 1-based range, and the largest count must be rejected rather than wrap around.
    const std::uint64_t words = daf->size() / 8;
    EXPECT_EQ(daf->read_f64_array(static_cast<std::int64_t>(words), 1).value().size(), 1u);
    EXPECT_EQ(daf->read_f64_array(static_cast<std::int64_t>(words), 2).error().display(),
              "Invalid SPK data: Array range out of bounds");
    EXPECT_EQ(daf->read_f64_array(0, 1).error().display(), "Invalid SPK data: Array range out of bounds");
    EXPECT_EQ(daf->read_f64_array(1, std::numeric_limits<std::uint64_t>::max()).error().display(),
              "Invalid SPK data: Array range out of bounds");
  }
}

// ---- Segments and states ----

TEST(SpkState, Type2MatchesTheEncodedPolynomialsInBothByteOrders) {
  const TempFile little(spk_writer::build(sample_segments()).bytes);
  const TempFile big(spk_writer::build(sample_segments(), {.big_endian = true}).bytes);
  const auto le = qe::SpkFile::open(little.path());
  const auto be = qe::SpkFile::open(big.path());
  ASSERT_TRUE(le.has_value()) << le.error().display();
  ASSERT_TRUE(be.has_value()) << be.error().display();

  ASSERT_EQ(le->segments().size(), 2u);
  const auto& seg = le->segments()[0];
  EXPECT_EQ(seg.target, 399);
  EXPECT_EQ(seg.center, 3);
  EXPECT_EQ(seg.frame, 1);
  EXPECT_EQ(seg.data_type, 2);
  EXPECT_EQ(seg.start_et, INIT);
  EXPECT_EQ(seg.end_et, INIT + 3 * INTLEN);
  EXPECT_EQ(seg.start_address, 3 * 128 + 1);  // data begin after the file, summary and name records
  // Each record holds 2 + 3 × 5 = 17 words, and the trailer adds INIT, INTLEN, RSIZE and N. So the
  // segment ends at 384 + 51 + 4 = 439.
  EXPECT_EQ(seg.end_address, 3 * 128 + 3 * 17 + 4);
  EXPECT_EQ(le->segments()[1].data_type, 21);

  const auto recs = earth_records();
  // The epochs are: the start; 1000 s in; the record boundary at −2 days and one second after it;
  // J2000; 5.5 days, inside record 1; and the coverage end at 14 days.
  for (double et : {INIT, INIT + 1000.0, -2 * SECONDS_PER_DAY, -2 * SECONDS_PER_DAY + 1.0, 0.0, 5.5 * SECONDS_PER_DAY,
                    14 * SECONDS_PER_DAY}) {
    const double jd = jd_of(et);
    const auto s = le->compute_state(399, 3, jd);
    ASSERT_TRUE(s.has_value()) << s.error().display();
    // Record boundaries fall to the later record; the very end stays in the last one.
    const auto r =
        static_cast<std::size_t>(std::min(2.0, std::floor(((jd - J2000) * SECONDS_PER_DAY - INIT) / INTLEN)));
    // et is recomputed from the Julian date, because jd_of rounds. This is the epoch the reader
    // actually evaluates.
    const double et_used = (jd - J2000) * SECONDS_PER_DAY;
    const auto ex = explicit_series(recs[r].cx, et_used, recs[r].mid, recs[r].radius);
    const auto ey = explicit_series(recs[r].cy, et_used, recs[r].mid, recs[r].radius);
    const auto ez = explicit_series(recs[r].cz, et_used, recs[r].mid, recs[r].radius);
    EXPECT_NEAR(s->position.x, ex.value, 1e-9) << et;
    EXPECT_NEAR(s->position.y, ey.value, 1e-9) << et;
    EXPECT_NEAR(s->position.z, ez.value, 1e-9) << et;
    EXPECT_NEAR(s->velocity.x, ex.rate, 1e-15) << et;
    EXPECT_NEAR(s->velocity.y, ey.rate, 1e-15) << et;
    EXPECT_NEAR(s->velocity.z, ez.rate, 1e-15) << et;

    // The big-endian copy must give the same state bit for bit.
    const auto t = be->compute_state(399, 3, jd);
    ASSERT_TRUE(t.has_value()) << t.error().display();
    EXPECT_EQ(t->position, s->position);
    EXPECT_EQ(t->velocity, s->velocity);
    EXPECT_EQ(le->compute_position(399, 3, jd).value(), s->position);
  }
}

TEST(SpkState, LinearSeriesGivesKilometresPerSecond) {
  // x = 1000 km + 2.5 km/s · (et − mid): c1 = rate · radius.
  spk_writer::Type2Record rec{
      .mid = 500.0, .radius = 500.0, .cx = {1000.0, 1250.0}, .cy = {0.0, -500.0}, .cz = {7.0, 0.0}};
  const TempFile f(spk_writer::build({spk_writer::type2(10, 0, 0.0, 1000.0, {rec})}).bytes);
  const auto k = qe::SpkFile::open(f.path());
  ASSERT_TRUE(k.has_value());
  const double jd = jd_of(750.0);
  const double et = (jd - J2000) * SECONDS_PER_DAY;  // the Julian date carries et to about 40 µs
  const auto s = k->compute_state(10, 0, jd).value();
  // EXPECT_DOUBLE_EQ allows four units in the last place, because et went through a Julian date.
  EXPECT_DOUBLE_EQ(s.position.x, 1000.0 + 2.5 * (et - 500.0));
  EXPECT_DOUBLE_EQ(s.position.y, -(et - 500.0));
  EXPECT_EQ(s.position.z, 7.0);
  // The rates are c1/radius: 1250/500 = 2.5 and −500/500 = −1, both exact.
  EXPECT_EQ(s.velocity, (quorin_core::Vector3{2.5, -1.0, 0.0}));
}

// Segments whose records hold only a constant c0 = `value`, so a state names its source.
spk_writer::Segment constant_segment(std::int32_t target, std::int32_t center, double init, double intlen,
                                     std::vector<double> values) {
  std::vector<spk_writer::Type2Record> recs;
  // Record r is centred in its interval, and only x is nonzero, as the constant values[r].
  for (std::size_t r = 0; r < values.size(); ++r)
    recs.push_back({init + (static_cast<double>(r) + 0.5) * intlen, intlen / 2, {values[r]}, {0.0}, {0.0}});
  return spk_writer::type2(target, center, init, intlen, recs);
}

TEST(SpkState, SegmentChoiceAndRecordLimits) {
  // Segment a has one record from 0 to 10 days, but claims coverage only from 1 to 9 days.
  auto a = constant_segment(5, 0, 0.0, 10 * SECONDS_PER_DAY, {1.0});
  a.start_et = 1 * SECONDS_PER_DAY;  // coverage narrower than the records
  a.end_et = 9 * SECONDS_PER_DAY;
  // Segment b covers 9 to 19 days. Segment c covers −100 to 900 days, which takes in a and b.
  auto b = constant_segment(5, 0, 9 * SECONDS_PER_DAY, 10 * SECONDS_PER_DAY, {2.0});
  auto c = constant_segment(5, 0, -100 * SECONDS_PER_DAY, 1000 * SECONDS_PER_DAY,
                            {3.0});  // same pair, covers everything, but last
  // Coverage wider than the records: before INIT uses record 0, past the last record uses N − 1.
  auto d = constant_segment(6, 0, 0.0, SECONDS_PER_DAY, {10.0, 11.0, 12.0});
  d.start_et = -50 * SECONDS_PER_DAY;
  d.end_et = 50 * SECONDS_PER_DAY;
  auto e = constant_segment(6, 0, -1000 * SECONDS_PER_DAY, 2000 * SECONDS_PER_DAY,
                            {99.0});  // never reached for 6/0 inside d
  // With two summaries per record, the five segments span three summary records, so the search
  // crosses records.
  const TempFile f(spk_writer::build({a, b, c, d, e}, {.summaries_per_record = 2}).bytes);
  const auto k = qe::SpkFile::open(f.path());
  ASSERT_TRUE(k.has_value()) << k.error().display();
  ASSERT_EQ(k->segments().size(), 5u);

  struct Case {
    std::int32_t target;
    double et;
    double expected_x;
  };
  // The earliest segment in file order whose closed coverage holds the epoch is chosen. At 9 days
  // both a and b qualify and a wins. One second outside a or b, c is used. For target 6, an epoch
  // before INIT is clamped to record 0 and one past the last record to record 2. The boundary at 1
  // day goes to record 1. Just past 50 days, d no longer covers the epoch and e is used.
  const Case cases[] = {
      {5, 1 * SECONDS_PER_DAY, 1.0},
      {5, 9 * SECONDS_PER_DAY, 1.0},
      {5, 9 * SECONDS_PER_DAY + 1, 2.0},
      {5, 19 * SECONDS_PER_DAY, 2.0},
      {5, 1 * SECONDS_PER_DAY - 1, 3.0},
      {5, 19 * SECONDS_PER_DAY + 1, 3.0},
      {6, -50 * SECONDS_PER_DAY, 10.0},
      {6, -0.5, 10.0},
      {6, 0.0, 10.0},
      {6, 1 * SECONDS_PER_DAY, 11.0},
      {6, 2.5 * SECONDS_PER_DAY, 12.0},
      {6, 3 * SECONDS_PER_DAY, 12.0},
      {6, 50 * SECONDS_PER_DAY, 12.0},
      {6, 50 * SECONDS_PER_DAY + 1, 99.0},
  };
  for (const auto& c : cases) {
    const auto s = k->compute_state(c.target, 0, jd_of(c.et));
    ASSERT_TRUE(s.has_value()) << c.target << " " << c.et << ": " << s.error().display();
    EXPECT_EQ(s->position.x, c.expected_x) << c.target << " " << c.et;
    EXPECT_EQ(s->velocity.x, 0.0);
  }
  // find_segment returns a pointer into segments(), or nullptr when none applies. The body and the
  // center are not interchangeable.
  EXPECT_EQ(k->find_segment(5, 0, jd_of(9 * SECONDS_PER_DAY)), &k->segments()[0]);
  EXPECT_EQ(k->find_segment(5, 0, jd_of(1000 * SECONDS_PER_DAY)), nullptr);
  EXPECT_EQ(k->find_segment(0, 5, jd_of(1 * SECONDS_PER_DAY)), nullptr);

  EXPECT_EQ(k->compute_state(301, 399, J2000).error().display(),
            "No segment found for body 301 relative to 399 at JD 2451545");
  // A NaN epoch lies in no coverage, so it yields SegmentNotFound.
  EXPECT_EQ(k->compute_state(5, 0, NaN).error().kind(), qe::SpkError::Kind::SegmentNotFound);
}

TEST(SpkState, OnlyTypes2And21AreKept) {
  auto other = constant_segment(301, 399, -SECONDS_PER_DAY, 2 * SECONDS_PER_DAY, {1.0});
  // Setting type 3 drops both segments at open, so the pair is then not found.
  other.type = 3;
  const TempFile f(spk_writer::build({other, other}).bytes);
  const auto k = qe::SpkFile::open(f.path());
  ASSERT_TRUE(k.has_value());
  EXPECT_TRUE(k->segments().empty());
  EXPECT_EQ(k->compute_state(301, 399, J2000).error().display(),
            "No segment found for body 301 relative to 399 at JD 2451545");
}

TEST(SpkState, Type21IsLocatedButNotEvaluated) {
  std::vector<double> many;
  for (int r = 1; r <= 250; ++r) many.push_back(r * SECONDS_PER_DAY);  // exercises the epoch directory
  // MAXDIM 30 is outside 1..25. The error appears only when this segment is asked for.
  auto bad = spk_writer::type21(7, 0, 30, {SECONDS_PER_DAY}, 0.0, SECONDS_PER_DAY);
  const TempFile f(
      spk_writer::build({spk_writer::type21(2000001, 10, 25, {-5 * SECONDS_PER_DAY, 0.0, 5 * SECONDS_PER_DAY},
                                            -15 * SECONDS_PER_DAY, 5 * SECONDS_PER_DAY),
                         spk_writer::type21(4, 0, 1, many, 0.0, 250 * SECONDS_PER_DAY), bad})
          .bytes);
  const auto k = qe::SpkFile::open(f.path());
  ASSERT_TRUE(k.has_value()) << k.error().display();
  // Type 21 epochs across the coverage reach the evaluator, which reports the type as unsupported.
  for (double et : {-15 * SECONDS_PER_DAY, -5 * SECONDS_PER_DAY, 0.0, 5 * SECONDS_PER_DAY})
    EXPECT_EQ(k->compute_state(2000001, 10, jd_of(et)).error().display(), "Unsupported SPK type: 21");
  for (double et : {0.0, 99.5 * SECONDS_PER_DAY, 250 * SECONDS_PER_DAY})
    EXPECT_EQ(k->compute_state(4, 0, jd_of(et)).error().display(), "Unsupported SPK type: 21");
  EXPECT_EQ(k->compute_state(7, 0, jd_of(0.0)).error().display(),
            "Invalid SPK data: Type 21 MAXDIM = 30 out of valid range 1..=25");
}

TEST(SpkState, Type2WithoutCoefficients) {
  // The record has no coefficients. Opening succeeds, and the error comes at the state request.
  spk_writer::Type2Record rec{.mid = 0.0, .radius = SECONDS_PER_DAY, .cx = {}, .cy = {}, .cz = {}};
  const TempFile f(
      spk_writer::build({spk_writer::type2(301, 399, -SECONDS_PER_DAY, 2 * SECONDS_PER_DAY, {rec})}).bytes);
  const auto k = qe::SpkFile::open(f.path());
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->compute_state(301, 399, J2000).error().display(), "Invalid SPK data: Empty coefficient array");
}

// ---- Summary walk ----

TEST(SpkSummaries, ChainOfRecords) {
  std::vector<spk_writer::Segment> segs;
  // There are five one-record segments whose targets are 1 to 5.
  for (int t = 1; t <= 5; ++t) segs.push_back(constant_segment(t, 0, 0.0, SECONDS_PER_DAY, {static_cast<double>(t)}));
  {
    // One summary per record: five records linked by NEXT, read in chain order.
    const TempFile f(spk_writer::build(segs, {.summaries_per_record = 1}).bytes);
    const auto k = qe::SpkFile::open(f.path());
    ASSERT_TRUE(k.has_value()) << k.error().display();
    ASSERT_EQ(k->segments().size(), 5u);
    for (int t = 1; t <= 5; ++t) EXPECT_EQ(k->segments()[t - 1].target, t);
  }
  {
    // A record with no summaries but a NEXT is passed over.
    Kernel kern = spk_writer::build(segs, {.summaries_per_record = 2});
    // The third word of the second summary record is its NSUM. Setting it to 0 drops targets 3 and
    // 4 but keeps 5, which the first record's NEXT still reaches.
    kern.put_f64(kern.summary_record_offsets[1] + 16, 0.0);
    const TempFile f(kern.bytes);
    const auto k = qe::SpkFile::open(f.path());
    ASSERT_TRUE(k.has_value()) << k.error().display();
    ASSERT_EQ(k->segments().size(), 3u);
    EXPECT_EQ(k->segments()[2].target, 5);
  }
  {
    // An SPK summary needs two doubles and six integers.
    Kernel kern = spk_writer::build(segs);
    // This sets NI to 5 in the file record, one integer short of an SPK summary.
    kern.put_i32(12, 5);
    const TempFile f(kern.bytes);
    EXPECT_EQ(error_text(qe::SpkFile::open(f.path())), "Invalid SPK data: Incomplete SPK summary");
  }
}

// ---- Robustness: corrupted copies of a small kernel ----

// Every case must end in its error, at open or at the state request, never in a read outside the file.
TEST(SpkRobustness, CorruptedCopies) {
  const std::vector<spk_writer::Segment> segs = sample_segments();
  struct Case {
    const char* name;
    std::function<void(Kernel&)> spoil;
    std::int32_t target;  // pair asked for: 399/3 (type 2) or 2000001/10 (type 21)
    std::string expected;
  };
  constexpr std::int32_t T2 = 399, T21 = 2000001;
  // FWARD is the 32-bit integer at byte 76 of the file record.
  auto fward = [](std::int32_t v) { return [v](Kernel& k) { k.put_i32(76, v); }; };
  // This writes a control word of the first summary record: 0 is NEXT, 1 PREV and 2 NSUM.
  auto control = [](std::size_t word, double v) {
    return [word, v](Kernel& k) { k.put_f64(k.summary_record_offsets[0] + 8 * word, v); };
  };
  // Integer i of segment seg's summary; 4 and 5 are the start and end addresses.
  auto summary_int = [](std::size_t seg, std::size_t i, std::int32_t v) {
    return [seg, i, v](Kernel& k) { k.put_i32(k.summary_int(seg, i), v); };
  };
  // Word w of the segment's trailer. For type 2 these are INIT, INTLEN, RSIZE and N. For type 21,
  // words 2 and 3 are MAXDIM and NUMREC.
  auto trailer = [](std::size_t seg, std::int64_t w, double v) {
    return [seg, w, v](Kernel& k) { k.put_word(k.trailer_word(seg, w), v); };
  };
  // Record 1 of segment 0 starts 17 words in, and its second word is RADIUS. J2000 lies in that
  // record, since (0 − (−10 days)) / 8 days = 1.25.
  auto radius = [](double v) { return [v](Kernel& k) { k.put_word(k.first_word[0] + 17 + 1, v); }; };
  // The expected texts show NaN and negative counts as 0 and 1e300 as the largest 64-bit unsigned
  // value.
  const std::string huge = std::to_string(std::numeric_limits<std::uint64_t>::max());
  const std::string maxdim_huge = "Invalid SPK data: Type 21 MAXDIM = " + huge + " out of valid range 1..=25";
#define RANGE "Invalid SPK data: Invalid segment address range "

  // FWARD 0, and NSUM NaN or negative, leave no summaries to read, so the pair is not found. FWARD
  // 1 makes the file record be read as a summary record. NEXT 2 points back to the same record.
  const Case cases[] = {
      {"NI huge", [](Kernel& k) { k.put_i32(12, std::numeric_limits<std::int32_t>::max()); }, T2,
       "Invalid SPK data: Summary out of bounds"},
      {"FWARD past the file", fward(99), T2, "Invalid SPK data: Summary record out of bounds"},
      {"FWARD negative", fward(-5), T2, "Invalid SPK data: Summary record out of bounds"},
      {"FWARD zero", fward(0), T2, "No segment found for body 399 relative to 3 at JD 2451545"},
      {"FWARD at the file record", fward(1), T2, "Invalid SPK data: Summary out of bounds"},
      {"NSUM huge", control(2, 1e300), T2, "Invalid SPK data: Summary out of bounds"},
      {"NSUM NaN", control(2, NaN), T2, "No segment found for body 399 relative to 3 at JD 2451545"},
      {"NSUM negative", control(2, -3.0), T2, "No segment found for body 399 relative to 3 at JD 2451545"},
      {"NEXT loops to itself", control(0, 2.0), T2, "Invalid SPK data: Summary record chain loops"},
      {"NEXT past the file", control(0, 1e300), T2, "Invalid SPK data: Summary record out of bounds"},
      {"NEXT into the data", control(0, 5.0), T2, "Invalid SPK data: Summary record out of bounds"},
      {"start address 0", summary_int(0, 4, 0), T2, RANGE "0..=439"},
      {"start address negative", summary_int(0, 4, -40), T2, RANGE "-40..=439"},
      {"end address past the file", summary_int(0, 5, 1 << 20), T2, RANGE "385..=1048576"},
      {"end before start", summary_int(0, 5, 100), T2, RANGE "385..=100"},
      {"type 21 end address 1", summary_int(1, 5, 1), T21, RANGE "440..=1"},
      {"INTLEN zero", trailer(0, 1, 0.0), T2, "Invalid SPK data: Type 2 INTLEN = 0 is not positive and finite"},
      {"INTLEN negative", trailer(0, 1, -SECONDS_PER_DAY), T2,
       "Invalid SPK data: Type 2 INTLEN = -86400 is not positive and finite"},
      {"INTLEN NaN", trailer(0, 1, NaN), T2, "Invalid SPK data: Type 2 INTLEN = NaN is not positive and finite"},
      {"INTLEN inf", trailer(0, 1, INF), T2, "Invalid SPK data: Type 2 INTLEN = inf is not positive and finite"},
      {"INIT NaN", trailer(0, 0, NaN), T2, "Invalid SPK data: Type 2 INIT = NaN is not finite"},
      {"RSIZE 1", trailer(0, 2, 1.0), T2, "Invalid SPK data: Type 2 RSIZE = 1 is below 2"},
      {"RSIZE negative", trailer(0, 2, -17.0), T2, "Invalid SPK data: Type 2 RSIZE = 0 is below 2"},
      {"RSIZE NaN", trailer(0, 2, NaN), T2, "Invalid SPK data: Type 2 RSIZE = 0 is below 2"},
      {"RSIZE too large", trailer(0, 2, 20.0), T2, "Invalid SPK data: Type 2 records exceed the segment"},
      {"RSIZE huge", trailer(0, 2, 1e300), T2, "Invalid SPK data: Type 2 records exceed the segment"},
      {"N zero", trailer(0, 3, 0.0), T2, "Invalid SPK data: Type 2 N = 0 — segment has no records"},
      {"N negative", trailer(0, 3, -1.0), T2, "Invalid SPK data: Type 2 N = 0 — segment has no records"},
      {"N too large", trailer(0, 3, 4.0), T2, "Invalid SPK data: Type 2 records exceed the segment"},
      {"N huge", trailer(0, 3, 1e19), T2, "Invalid SPK data: Type 2 records exceed the segment"},
      {"RADIUS zero", radius(0.0), T2, "Invalid SPK data: Type 2 RADIUS = 0 is not positive and finite"},
      {"RADIUS NaN", radius(NaN), T2, "Invalid SPK data: Type 2 RADIUS = NaN is not positive and finite"},
      {"RADIUS negative", radius(-1.0), T2, "Invalid SPK data: Type 2 RADIUS = -1 is not positive and finite"},
      {"MAXDIM 0", trailer(1, 2, 0.0), T21, "Invalid SPK data: Type 21 MAXDIM = 0 out of valid range 1..=25"},
      {"MAXDIM NaN", trailer(1, 2, NaN), T21, "Invalid SPK data: Type 21 MAXDIM = 0 out of valid range 1..=25"},
      {"MAXDIM huge", trailer(1, 2, 1e300), T21, maxdim_huge},
      {"MAXDIM larger than written", trailer(1, 2, 6.0), T21, "Invalid SPK data: Type 21 records exceed the segment"},
      {"NUMREC 0", trailer(1, 3, 0.0), T21, "Invalid SPK data: Type 21 NUMREC = 0 — segment has no records"},
      {"NUMREC huge", trailer(1, 3, 1e300), T21, "Invalid SPK data: Type 21 records exceed the segment"},
  };
  // Each case runs on a little-endian and a big-endian kernel, and the state is asked for at
  // J2000.
  for (bool big : {false, true}) {
    for (const auto& c : cases) {
      Kernel k = spk_writer::build(segs, {.big_endian = big});
      c.spoil(k);
      const TempFile f(k.bytes);
      const auto file = qe::SpkFile::open(f.path());
      std::string got;
      // The error may surface at open or at the state request, and both are compared with the same
      // expected text.
      if (!file) {
        got = file.error().display();
      } else {
        const auto s = file->compute_state(c.target, c.target == T2 ? 3 : 10, J2000);
        ASSERT_FALSE(s.has_value()) << c.name;
        got = s.error().display();
      }
      EXPECT_EQ(got, c.expected) << c.name << (big ? " (big-endian)" : "");
    }
  }
#undef RANGE
}

TEST(SpkRobustness, TruncatedAtEveryOffset) {
  // Without padding every byte belongs to the kernel's structure or data, so every cut must show.
  for (bool big : {false, true}) {
    // Without padding the file ends at the last data word, so each shorter length cuts into
    // structure or data.
    const Kernel k = spk_writer::build(
        {spk_writer::type2(399, 3, INIT, INTLEN, earth_records()), constant_segment(10, 0, INIT, 3 * INTLEN, {1.0})},
        {.big_endian = big, .pad_to_record = false});
    const TempFile f(k.bytes);
    // Lengths run from one byte short down to zero. A cut copy that opens must fail one of the two
    // requests: the end of the first segment's last record or the start of the second segment.
    for (std::size_t len = k.bytes.size(); len-- > 0;) {
      std::filesystem::resize_file(f.path(), len);
      const auto file = qe::SpkFile::open(f.path());
      if (!file) continue;
      const bool failed = !file->compute_state(399, 3, jd_of(INIT + 3 * INTLEN)).has_value() ||
                          !file->compute_state(10, 0, jd_of(INIT)).has_value();
      EXPECT_TRUE(failed) << "cut at " << len;
    }
    // The full bytes are written back to check that the uncut kernel still evaluates.
    f.write(k.bytes);
    const auto whole = qe::SpkFile::open(f.path());
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->compute_state(10, 0, jd_of(INIT)).has_value());
  }
}

TEST(SpkFileObject, MoveKeepsTheMapping) {
  const TempFile f(spk_writer::build(sample_segments()).bytes);
  auto opened = qe::SpkFile::open(f.path());
  ASSERT_TRUE(opened.has_value());
  const auto before = opened->compute_state(399, 3, J2000).value();
  // After two moves the state must be unchanged, so the mapping survives the moves. The static
  // asserts hold SpkFile to move-only and MappedFile's move to noexcept.
  qe::SpkFile moved = std::move(*opened);
  qe::SpkFile target = std::move(moved);
  EXPECT_EQ(target.compute_state(399, 3, J2000).value().position, before.position);
  static_assert(!std::is_copy_constructible_v<qe::SpkFile>);
  static_assert(std::is_nothrow_move_constructible_v<qe::MappedFile>);
}

}  // namespace
