// Reference fixtures (their JSON form and its reading errors) and the comparison report.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <limits>
#include <string>

#include "quorin_core/constants.hpp"
#include "quorin_validation/fixture.hpp"
#include "quorin_validation/oracle.hpp"
#include "quorin_validation/report.hpp"

using quorin_core::J2000;

namespace qv = quorin_validation;
using quorin_core::Vector3;
using quorin_ephemeris::StateVector;
using qv::ErrorReport;
using qv::Fixture;
using qv::FixtureSet;
using qv::ReportTable;

namespace {

// Pads by bytes, not characters, so the strings passed in must hold at most w bytes. For that
// reason the report lines built here use only ASCII names.
std::string left(const std::string& s, std::size_t w) { return s + std::string(w - s.size(), ' '); }
std::string right(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }
// One report line from its columns (ASCII names).
std::string line(const std::string& name, const char* pos, const char* vel, const char* sep, const char* pass) {
  // Name column left-aligned in 40, three number columns right-aligned in 14, the pass column
  // right-aligned in 6, with two spaces between columns. That gives 96 characters before the line
  // feed, which is what the test of the empty table checks.
  return left(name, 40) + "  " + right(pos, 14) + "  " + right(vel, 14) + "  " + right(sep, 14) + "  " +
         right(pass, 6) + "\n";
}
// Every render begins with this header line.
const std::string HEADER = line("fixture", "pos_err_km", "vel_err_km/s", "ang_sep_mas", "pass");
// The rule render puts between the header and the first row: 94 dashes and a line feed.
const std::string RULE = std::string(94, '-') + "\n";

// Builds a Moon-from-Earth fixture (target 301, center 399) at JD 2460409.25. Default tolerances
// are 1 km and 1e-3 km/s, and the source is Horizons; the other members keep Fixture's defaults
// unless a test overwrites them.
Fixture fixture(std::string name, Vector3 p, Vector3 v, double pos_tol = 1.0, double vel_tol = 1e-3) {
  Fixture f;
  f.name = std::move(name);
  f.target = 301;
  f.center = 399;
  f.jd_tdb = 2460409.25;
  f.expected_position_km = p;
  f.expected_velocity_km_s = v;
  f.tolerance = {pos_tol, vel_tol};
  f.source.value = qv::Source::Horizons{"2024-04-01"};
  return f;
}

// ---- ErrorReport and ReportTable ----

TEST(ErrorReport, ErrorsSeparationAndDistance) {
  // The expected position lies 1000 km along x, so every report computed against it has a
  // reference distance of 1000 km.
  const Fixture f = fixture("moon", {1000.0, 0.0, 0.0}, {0.0, 1.0, 0.0});

  // Matching state on both sides gives three zero errors. The fourth field is the length of the
  // expected position.
  const ErrorReport same = ErrorReport::compute(f, {{1000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}});
  EXPECT_EQ(same, (ErrorReport{0.0, 0.0, 0.0, 1000.0}));

  // 1 km across at 1000 km: atan(1/1000) of separation; velocity off by (3, 4, 0) m/s.
  const ErrorReport off = ErrorReport::compute(f, {{1000.0, 1.0, 0.0}, {0.003, 1.004, 0.0}});
  EXPECT_DOUBLE_EQ(off.pos_err_km, 1.0);
  EXPECT_NEAR(off.vel_err_km_s, 0.005, 1e-15);
  EXPECT_DOUBLE_EQ(off.ang_sep_mas, std::atan2(1000.0, 1000000.0) * 206264806.247);
  EXPECT_DOUBLE_EQ(off.ref_distance_km, 1000.0);

  // A zero-length position on either side has no direction: separation 0.
  const ErrorReport zero = ErrorReport::compute(f, {{0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}});
  EXPECT_EQ(zero.ang_sep_mas, 0.0);
  EXPECT_DOUBLE_EQ(zero.pos_err_km, 1000.0);
  // With the expected position at the origin, the reference distance is 0 and the separation is 0,
  // even though the computed body sits 5 km away.
  const Fixture at_origin = fixture("origin", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  EXPECT_EQ(ErrorReport::compute(at_origin, {{5.0, 0.0, 0.0}, {}}).ang_sep_mas, 0.0);
  EXPECT_EQ(ErrorReport::compute(at_origin, {{5.0, 0.0, 0.0}, {}}).ref_distance_km, 0.0);
}

TEST(ReportTable, EmptyTableIsHeaderAndRuleAndPasses) {
  // An empty table renders only the header and rule, and reports all_pass as true because no row
  // fails.
  const ReportTable table;
  EXPECT_EQ(table.render(), HEADER + RULE);
  EXPECT_EQ(HEADER.size(), 97u);  // 40 + 2 + 14 + 2 + 14 + 2 + 14 + 2 + 6 and the line feed
  EXPECT_TRUE(table.all_pass());
}

TEST(ReportTable, RowsPassFlagsAndText) {
  const Fixture exact = fixture("exact", {1000.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
  const Fixture fast = fixture("velocity off", {1000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 1.0, 1e-3);
  const Fixture edge = fixture("at the limits", {1000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 0.5, 0.25);
  const Fixture lost = fixture("no result", {1000.0, 0.0, 0.0}, {0.0, 1.0, 0.0});

  ReportTable table;
  // push returns the pass flag of the row it adds.
  EXPECT_TRUE(table.push(exact, ErrorReport::compute(exact, {{1000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}})));
  EXPECT_TRUE(table.all_pass());
  // Position within its tolerance, velocity 2 m/s over a 1 m/s limit: FAIL.
  EXPECT_FALSE(table.push(fast, ErrorReport::compute(fast, {{1000.0, 0.25, 0.0}, {0.0, 1.002, 0.0}})));
  // Both errors exactly at their limits pass; the separation is never judged.
  EXPECT_TRUE(table.push(edge, ErrorReport{0.5, 0.25, 1e12, 1000.0}));
  // A NaN error does not pass.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(table.push(lost, ErrorReport{nan, 0.0, nan, 1000.0}));
  // One failing row among passing ones is enough to make all_pass false.
  EXPECT_FALSE(table.all_pass());
  // Rows hold the address of the pushed fixture, not a copy of it. Each fixture must therefore
  // outlive the table that refers to it.
  ASSERT_EQ(table.rows().size(), 4u);
  EXPECT_EQ(table.rows()[1].fixture, &fast);

  // Numbers print with three decimals and a bare exponent ("e0", "e-1"), and NaN prints as "NaN".
  // Traced for the second row: the position is off by 0.25 km and the velocity by 0.002 km/s. The
  // separation is atan2(250, 1e6) × 206264806.247 ≈ 51566 mas, which prints as 5.157e4.
  const std::string expected = HEADER + RULE + line("exact", "0.000e0", "0.000e0", "0.000e0", "OK") +
                               line("velocity off", "2.500e-1", "2.000e-3", "5.157e4", "FAIL") +
                               line("at the limits", "5.000e-1", "2.500e-1", "1.000e12", "OK") +
                               line("no result", "NaN", "0.000e0", "NaN", "FAIL");
  EXPECT_EQ(table.render(), expected);
}

TEST(ReportTable, LongNamesAreCutToFortyBytesOnACharacterBoundary) {
  struct Case {
    std::string name;
    std::string printed;  // the name column, 40 characters wide
  };
  const std::string forty(40, 'n');
  const Case cases[] = {
      // 45 ASCII characters: the first 40.
      {forty + "abcde", forty},
      {forty, forty},
      // "é" takes bytes 40 and 41: the cut moves back before it and the column is padded.
      {std::string(39, 'a') + "\xC3\xA9" + "b", std::string(39, 'a') + " "},
      // Twenty "é" are exactly 40 bytes and only 20 characters wide: kept, padded by 20.
      {[] {
         std::string s;
         for (int i = 0; i < 20; ++i) s += "\xC3\xA9";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 20; ++i) s += "\xC3\xA9";
         return s + std::string(20, ' ');
       }()},
      // A four-byte character across the limit: cut back to byte 38.
      {std::string(38, 'z') + "\xF0\x9F\x8C\x91", std::string(38, 'z') + "  "},
  };
  for (const auto& c : cases) {
    // A unit position with identical state gives zero errors, so the row only varies in its name
    // column.
    const Fixture f = fixture(c.name, {1.0, 0.0, 0.0}, {});
    ReportTable table;
    table.push(f, ErrorReport::compute(f, {{1.0, 0.0, 0.0}, {}}));
    const std::string text = table.render();
    // Skips the header and rule, leaving the single row.
    const std::string printed = text.substr(HEADER.size() + RULE.size());
    // line() pads by bytes and cannot build the multibyte cases. So the expected row is the case's
    // own name column followed by the bytes from 40 onward of a row with an empty name.
    EXPECT_EQ(printed, c.printed + line("", "0.000e0", "0.000e0", "0.000e0", "OK").substr(40)) << c.name;
  }
}

// ---- Fixture files ----

FixtureSet sample_set() {
  FixtureSet set;
  set.name = "kernel checks";
  // The three fixtures cover all three source kinds, three frames, non-default corrections, a
  // negative center, the J2000 epoch, and per-fixture tolerances.
  Fixture a = fixture("Moon from Earth", {-291608.4, -266716.9, -76102.1}, {0.64, -0.6, -0.25}, 2.0, 1e-5);
  a.corrections = {true, false, true};
  a.frame = qv::Frame::TrueEquatorEquinoxOfDate;
  a.source.value = qv::Source::SwissEphemeris{"2.10.03", 258};
  // Multibyte UTF-8 and embedded double quotes in the name exercise string escaping in both
  // directions.
  Fixture b = fixture("Sun \xE2\x98\x89 \"quoted\"", {1.5e8, 0.0, -1.0}, {0.0, 30.0, 0.0}, 1.0, 1e-6);
  b.target = 10;
  b.jd_tdb = J2000;
  b.frame = qv::Frame::EclipticJ2000;
  b.source.value = qv::Source::SelfBaseline{qv::BackendKind::Spk, "0.1.0"};
  Fixture c = fixture("Mars", {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0});
  c.target = 4;
  c.center = -10;
  set.fixtures = {a, b, c};
  return set;
}

TEST(FixtureSet, WrittenAndReadBack) {
  const FixtureSet set = sample_set();
  // The round trip must give a set equal to the original, member by member.
  const std::string text = set.to_json();
  const auto back = FixtureSet::from_json(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, set);

  // Two-space indent, integral floats with ".0", variants by name, sources as one-key objects.
  EXPECT_NE(
      text.find("{\n  \"name\": \"kernel checks\",\n  \"fixtures\": [\n    {\n      \"name\": \"Moon from Earth\","),
      std::string::npos)
      << text;
  // J2000 is integral, so it must be written with ".0" to stay a float in the text.
  EXPECT_NE(text.find("\"jd_tdb\": 2451545.0,"), std::string::npos);
  EXPECT_NE(text.find("\"frame\": \"TrueEquatorEquinoxOfDate\","), std::string::npos);
  EXPECT_NE(text.find("\"SelfBaseline\": {\n          \"backend\": \"Spk\",\n          \"version\": \"0.1.0\"\n"),
            std::string::npos)
      << text;

  // Keys in any order, and the array form of a record.
  const auto reordered = FixtureSet::from_json(
      R"({"fixtures": [["m", 4, 10, 2451545.5, "Icrf", [false, false, false], [1, 2, 3], [0.5, 0, 0],)"
      R"( {"velocity_km_s": 2, "position_km": 1}, {"Horizons": {"retrieved": "today"}}]], "name": "n"})");
  ASSERT_TRUE(reordered) << reordered.error().display();
  ASSERT_EQ(reordered->fixtures.size(), 1u);
  const Fixture& m = reordered->fixtures[0];
  EXPECT_EQ(m.center, 10);
  EXPECT_EQ(m.expected_position_km, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(m.tolerance, (qv::Tolerance{1.0, 2.0}));
  EXPECT_EQ(m.source, (qv::Source{qv::Source::Horizons{"today"}}));
}

// One fixture in JSON with one member replaced (or removed, for an empty replacement).
std::string one_fixture(const std::string& key, const std::string& value) {
  // The members are in the order the unknown-field message lists them, and together they form a
  // document that reads successfully.
  const std::pair<std::string, std::string> members[] = {
      {"name", "\"f\""},
      {"target", "301"},
      {"center", "399"},
      {"jd_tdb", "2460409.5"},
      {"frame", "\"Icrf\""},
      {"corrections", R"({"light_time": true, "stellar_aberration": false, "gravitational_deflection": false})"},
      {"expected_position_km", "[1, 2, 3]"},
      {"expected_velocity_km_s", "[0, 0, 0]"},
      {"tolerance", R"({"position_km": 1, "velocity_km_s": 0.001})"},
      {"source", R"({"SwissEphemeris": {"version": "2.10", "flags": 2}})"},
  };
  std::string out = R"({"name": "s", "fixtures": [{)";
  bool first = true;
  for (const auto& [k, v] : members) {
    // An empty replacement drops the member entirely, which is how the missing-jd_tdb case is
    // built.
    const std::string& text = k == key ? value : v;
    if (text.empty()) continue;
    if (!first) out += ", ";
    first = false;
    out += "\"" + k + "\": " + text;
  }
  // The key "extra" appends the raw text as an additional member after all the others. This is
  // used for the unknown-field and duplicate-field cases.
  if (key == "extra") out += ", " + value;
  return out + "}]}";
}

TEST(FixtureSet, ReadingErrorsNameTheTypeAndThePlace) {
  // Replacing nothing must read, so each failing case below differs from a valid document in
  // exactly one place.
  ASSERT_TRUE(FixtureSet::from_json(one_fixture("", "")));

  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected struct FixtureSet"},
      {R"({"name": "s"})", "missing field `fixtures`"},
      {R"({"name": "s", "fixtures": [7]})", "invalid type: integer `7`, expected struct Fixture"},
      {R"({"name": "s", "fixtures": {}})", "invalid type: map, expected a sequence"},
      {one_fixture("tolerance", "\"tight\""), "invalid type: string \"tight\", expected struct Tolerance"},
      {one_fixture("tolerance", R"({"position_km": 1})"), "missing field `velocity_km_s`"},
      {one_fixture("corrections", "true"), "invalid type: boolean `true`, expected struct Corrections"},
      {one_fixture("corrections", R"({"light_time": true})"), "missing field `stellar_aberration`"},
      {one_fixture("frame", "2"), "invalid type: integer `2`, expected enum Frame"},
      {one_fixture("frame", "\"Galactic\""),
       "unknown variant `Galactic`, expected one of `Icrf`, `EclipticJ2000`, `TrueEquatorEquinoxOfDate`"},
      {one_fixture("frame", R"({"Icrf": 1})"), "invalid type: integer `1`, expected unit"},
      {one_fixture("source", "[]"), "invalid type: sequence, expected enum Source"},
      {one_fixture("source", "\"Horizons\""), "invalid type: unit variant, expected struct variant Source::Horizons"},
      {one_fixture("source", R"({"Horizons": 5})"),
       "invalid type: integer `5`, expected struct variant Source::Horizons"},
      {one_fixture("source", R"({"SwissEphemeris": {"version": "2"}})"), "missing field `flags`"},
      {one_fixture("source", R"({"SelfBaseline": {"backend": 1, "version": "1"}})"),
       "invalid type: integer `1`, expected enum BackendKind"},
      {one_fixture("source", R"({"SelfBaseline": {"backend": "Jpl", "version": "1"}})"),
       "unknown variant `Jpl`, expected `Analytic` or `Spk`"},
      {one_fixture("source", R"({"Gaia": {}})"),
       "unknown variant `Gaia`, expected one of `SelfBaseline`, `Horizons`, `SwissEphemeris`"},
      {one_fixture("expected_position_km", "[1, 2]"), "invalid length 2, expected an array of length 3"},
      {one_fixture("expected_position_km", "[1, 2, 3, 4]"), "trailing characters"},
      {one_fixture("expected_velocity_km_s", R"({"x": 1})"), "invalid type: map, expected an array of length 3"},
      {one_fixture("expected_velocity_km_s", R"([1, "2", 3])"), "invalid type: string \"2\", expected f64"},
      {one_fixture("target", "3000000000"), "invalid value: integer `3000000000`, expected i32"},
      {one_fixture("jd_tdb", ""), "missing field `jd_tdb`"},
      {one_fixture("extra", R"("tolerence": 1)"),
       "unknown field `tolerence`, expected one of `name`, `target`, `center`, `jd_tdb`, `frame`, `corrections`, "
       "`expected_position_km`, `expected_velocity_km_s`, `tolerance`, `source`"},
      {one_fixture("extra", R"("name": "again")"), "duplicate field `name`"},
  };
  for (const auto& c : cases) {
    // message() is the bare reason. display(), used below, appends the line and column.
    const auto r = FixtureSet::from_json(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message(), c.message) << c.text;
  }

  // Positions point at the offending value.
  EXPECT_EQ(FixtureSet::from_json("5").error().display(),
            "invalid type: integer `5`, expected struct FixtureSet at line 1 column 1");
  EXPECT_EQ(FixtureSet::from_json("{\n  \"name\": \"s\",\n  \"fixtures\": [\n    {\"name\": 1}]}").error().display(),
            "invalid type: integer `1`, expected a string at line 4 column 14");
  // The closing brace is column 29, a space follows, and the stray x sits at column 31.
  EXPECT_EQ(FixtureSet::from_json(R"({"name": "s", "fixtures": []} x)").error().display(),
            "trailing characters at line 1 column 31");
}

TEST(FixtureSet, DamagedFilesAreRefusedNotMisread) {
  // Every cut of a valid file, and every single byte replaced by a few troublesome ones, is
  // either refused with a positioned error or read as a complete set.
  const std::string text = sample_set().to_json();
  // Every proper prefix, including the empty string at n = 0, must be refused with a position on a
  // real line, never read as a shorter set.
  for (std::size_t n = 0; n < text.size(); ++n) {
    const auto r = FixtureSet::from_json(std::string_view(text).substr(0, n));
    ASSERT_FALSE(r) << n;
    EXPECT_GT(r.error().position().line, 0u) << n;
  }
  // Every seventh byte is replaced by each of seven troublesome bytes in turn. Whatever still
  // reads must keep all three fixtures, so no damage can silently drop a record.
  for (std::size_t i = 0; i < text.size(); i += 7) {
    for (const char c : {'\0', '"', '}', ']', ',', '9', '\xFF'}) {
      std::string damaged = text;
      damaged[i] = c;
      const auto r = FixtureSet::from_json(damaged);
      if (r) {
        EXPECT_EQ(r->fixtures.size(), 3u);
      }
    }
  }
}

// A fixture from another ephemeris checked against the oracle on the built-in theories: the
// Swiss Ephemeris' analytic Moon (geocentric, geometric, ICRS axes); the two theories differ by
// about 3 km (2″) here.
TEST(FixtureSet, SwissEphemerisMoonAgainstTheOracle) {
  // A null path keeps the library's default search path. With SEFLG_MOSEPH the Moon comes from the
  // built-in analytic theory, so no ephemeris files are needed.
  swe_set_ephe_path(nullptr);
  const double jd = 2460409.25;  // 2024-04-08 18:00 TDB
  double xx[6];
  char serr[AS_MAXCH] = {};
  // Geocentric equatorial rectangular coordinates on ICRS J2000 axes, geometric (no light time,
  // aberration, deflection or nutation), with speeds. The library returns these in AU and AU per
  // day.
  const int flags = SEFLG_MOSEPH | SEFLG_EQUATORIAL | SEFLG_XYZ | SEFLG_J2000 | SEFLG_ICRS | SEFLG_TRUEPOS |
                    SEFLG_NONUT | SEFLG_SPEED | SEFLG_NOABERR | SEFLG_NOGDEFL;
  ASSERT_GE(swe_calc(jd, SE_MOON, flags, xx, serr), 0) << serr;
  using quorin_core::AU_KM;
  FixtureSet set;
  set.name = "swiss";
  // AU and AU per day are converted to km and km/s, using 86400 seconds per day. The tolerances
  // are widened to 10 km and 1e-4 km/s to allow for the difference between the two theories.
  Fixture moon = fixture("Moon geocentric (Moshier)", {xx[0] * AU_KM, xx[1] * AU_KM, xx[2] * AU_KM},
                         {xx[3] * AU_KM / 86400, xx[4] * AU_KM / 86400, xx[5] * AU_KM / 86400}, 10.0, 1e-4);
  moon.jd_tdb = jd;
  // The source records the library's version string, which swe_version writes into serr, together
  // with the exact flags used.
  moon.source.value = qv::Source::SwissEphemeris{swe_version(serr), flags};
  set.fixtures.push_back(moon);
  // Through the file form, as a fixture would arrive.
  const FixtureSet read = FixtureSet::from_json(set.to_json()).value();

  // With no kernel path the oracle works from its built-in theories alone.
  const auto oracle = qv::Oracle::create(std::nullopt).value();
  ReportTable table;
  for (const Fixture& f : read.fixtures) {
    // Each fixture is evaluated at its own target, center, epoch and frame, so a wrong value read
    // back from JSON would show up as an error here.
    const auto state = oracle.state(f.target, f.center, f.jd_tdb, f.frame);
    ASSERT_TRUE(state) << state.error().display();
    table.push(f, ErrorReport::compute(f, *state));
  }
  EXPECT_TRUE(table.all_pass()) << table.render();
  EXPECT_LT(table.rows()[0].report.ang_sep_mas, 3000.0) << table.render();
  // A geocentric lunar distance of about 360000 km confirms the AU-to-km scaling was applied.
  EXPECT_NEAR(table.rows()[0].report.ref_distance_km, 360000.0, 10000.0);
}

}  // namespace
