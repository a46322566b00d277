#include "quorin_ephemeris/vsop2013.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quorin_coords/ecliptic_cartesian.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "vsop2013_bodies.hpp"

using quorin_core::DAYS_PER_JULIAN_MILLENNIUM;
using quorin_core::J2000;

namespace quorin_ephemeris {
namespace {

using quorin_time::JulianDate;

using ephemeris_test::ALL_BODIES;

double amplitude(const Vsop2013Term& t) { return std::sqrt(t.s * t.s + t.c * t.c); }

bool is_secular(const Vsop2013Term& t) {
  for (auto m : t.m)
    if (m != 0) return false;
  return true;
}

// The secular term (all multipliers zero) of a series, or NaN when it has none.
double secular(const Vsop2013Series& s) {
  for (std::size_t i = 0; i < s.count; ++i)
    if (is_secular(s.term(i))) return s.term(i).c;
  return std::nan("");
}

const Vsop2013Series& series_of(Vsop2013Body body, int variable, int power) {
  const Vsop2013Variable& v = vsop2013_tables_of(body).variables[variable];
  EXPECT_LT(power, v.n_series);
  return v.series[power];
}

TEST(Vsop2013Tables, AmplitudesFloorsOrderAndMultipliers) {
  std::size_t total = 0;
  std::array<std::int32_t, 17> largest{};
  for (Vsop2013Body body : ALL_BODIES) {
    const double floor = body == Vsop2013Body::Emb ? 1e-10 : 1e-7;
    for (const Vsop2013Variable& v : vsop2013_tables_of(body).variables) {
      for (std::size_t p = 0; p < v.n_series; ++p) {
        const Vsop2013Series& s = v.series[p];
        EXPECT_EQ(s.power, p);
        if (v.powers != nullptr) {
          EXPECT_EQ(v.powers[p].series, &s);
          EXPECT_EQ(v.powers[p].power, p);
        }
        for (std::size_t i = 0; i < s.count; ++i) {
          const Vsop2013Term t = s.term(i);
          EXPECT_GE(amplitude(t), floor);
          if (i > 0) {
            EXPECT_LE(amplitude(t), amplitude(s.term(i - 1)));
          }
          for (std::size_t k = 0; k < 17; ++k) largest[k] = std::max(largest[k], std::abs(t.m[k]));
        }
        total += s.count;
      }
    }
  }
  EXPECT_EQ(total, 24685u);
  // m14 keeps its true value, far outside 16 bits.
  const std::array<std::int32_t, 17> want{6, 30, 31, 32, 1, 8, 24, 13, 69, 108, 23, 19, 20, 362731, 4, 2, 2};
  EXPECT_EQ(largest, want);
  EXPECT_EQ(vsop2013_tables_of(Vsop2013Body::Pluto).variables[0].powers != nullptr, true);
  EXPECT_EQ(vsop2013_tables_of(Vsop2013Body::Pluto).variables[1].powers != nullptr, true);
  EXPECT_EQ(vsop2013_tables_of(Vsop2013Body::Pluto).variables[2].powers, nullptr);
}

TEST(Vsop2013Tables, SecularTermsTieToTheArgumentTable) {
  struct Case {
    Vsop2013Body body;
    std::size_t argument;
    double a0;
  };
  const Case cases[] = {{Vsop2013Body::Mercury, 0, 0.387098309884},  {Vsop2013Body::Venus, 1, 0.723329819945},
                        {Vsop2013Body::Emb, 2, 1.000001017641},      {Vsop2013Body::Mars, 3, 1.523679340234},
                        {Vsop2013Body::Jupiter, 9, 5.202603206345},  {Vsop2013Body::Saturn, 10, 9.554910386039},
                        {Vsop2013Body::Uranus, 11, 19.218438555474}, {Vsop2013Body::Neptune, 12, 30.110415987017}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.body));
    EXPECT_EQ(secular(series_of(c.body, 0, 0)), c.a0);
    const double phase = c.body == Vsop2013Body::Uranus ? 5.481225395662999 : VSOP2013_PHASES[c.argument];
    const double frequency = c.body == Vsop2013Body::Emb ? 6283.075850353214 : VSOP2013_FREQUENCIES[c.argument];
    EXPECT_EQ(secular(series_of(c.body, 1, 0)), phase);
    EXPECT_EQ(secular(series_of(c.body, 1, 1)), frequency);
  }
  EXPECT_EQ(secular(series_of(Vsop2013Body::Pluto, 0, 0)), 39.54461714403);
  EXPECT_EQ(secular(series_of(Vsop2013Body::Pluto, 1, 0)), 4.165471124826);
  EXPECT_EQ(secular(series_of(Vsop2013Body::Pluto, 1, 1)), 25.33566020437);
  // Pluto's a at t¹ opens with a periodic term larger than its secular term.
  const Vsop2013Series& pluto_a1 = series_of(Vsop2013Body::Pluto, 0, 1);
  EXPECT_FALSE(is_secular(pluto_a1.term(0)));
  EXPECT_NEAR(amplitude(pluto_a1.term(0)), 0.0592, 5e-5);
  EXPECT_TRUE(is_secular(pluto_a1.term(1)));
  EXPECT_NEAR(pluto_a1.term(1).c, 0.03789, 5e-6);
}

void expect_digits(double got, double want, int digits) {
  EXPECT_NEAR(got, want, 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(want))) - (digits - 1)) * 1.01);
}

TEST(Vsop2013Elements, MarsAndBarycentreAtJ2000ToNineDigits) {
  const JulianDate j2000{J2000, 0.0};
  const Vsop2013Elements mars = vsop2013_elements(Vsop2013Body::Mars, j2000);
  expect_digits(mars.a, 1.52367905, 9);
  expect_digits(mars.lambda, 6.20387562, 9);
  expect_digits(mars.k, 0.0853130243, 9);
  expect_digits(mars.h, -0.0378067516, 9);
  expect_digits(mars.q, 0.0104704174, 9);
  expect_digits(mars.p, 0.0122860613, 9);
  const Vsop2013Elements emb = Vsop2013Emb{}.elements(j2000);
  expect_digits(emb.a, 0.999996428, 9);
  expect_digits(emb.lambda, 1.75341273, 9);
  expect_digits(emb.k, -0.00373390277, 9);
  expect_digits(emb.h, 0.0162796484, 9);
  expect_digits(emb.q, -6.05581721e-7, 9);
  expect_digits(emb.p, 6.26601434e-7, 9);
}

// The evaluation term by term, exactly as the theory is written: the phase of each term summed
// over its non-zero multipliers in ascending order, one sine and one cosine per term from the C
// library. The block-wise evaluation (whose sines and cosines may come from vector functions
// good to one unit in the last place) may differ from it by rounding only: 1e-14 of each
// element, and for the mean longitude a unit in the last place of the unreduced sum, which
// reaches thousands of radians.
double literal_variable(const Vsop2013Variable& v, double t, const double (&arg)[17]) {
  double value = 0.0;
  for (std::size_t p = 0; p < v.n_series; ++p) {
    const Vsop2013Series& s = v.series[p];
    double sum = 0.0;
    for (std::size_t i = 0; i < s.count; ++i) {
      const Vsop2013Term term = s.term(i);
      double phase = 0.0;
      for (std::size_t k = 0; k < 17; ++k)
        if (term.m[k] != 0) phase += term.m[k] * arg[k];
      sum += term.s * std::sin(phase) + term.c * std::cos(phase);
    }
    double power = v.powers != nullptr ? std::pow(t, static_cast<double>(p)) : 1.0;
    if (v.powers == nullptr)
      for (std::size_t k = 0; k < p; ++k) power *= t;
    value += power * sum;
  }
  return value;
}

void expect_rounding_close(double got, double want) { EXPECT_NEAR(got, want, 1e-14 * std::fabs(want)); }

TEST(Vsop2013Elements, TheTermByTermEvaluationToRounding) {
  for (double jd : {J2000, 2378496.5, 2524593.77, 1721057.5}) {
    const double t = ((jd + 0.125) - J2000) / DAYS_PER_JULIAN_MILLENNIUM;
    double arg[17];
    for (std::size_t i = 0; i < 17; ++i) arg[i] = VSOP2013_PHASES[i] + VSOP2013_FREQUENCIES[i] * t;
    for (Vsop2013Body body : ALL_BODIES) {
      const Vsop2013Elements e = vsop2013_elements(body, {jd, 0.125});
      const Vsop2013BodyTables& tables = vsop2013_tables_of(body);
      SCOPED_TRACE(::testing::Message() << "body " << static_cast<int>(body) << " at " << jd);
      expect_rounding_close(e.a, literal_variable(tables.variables[0], t, arg));
      const double lambda = literal_variable(tables.variables[1], t, arg);
      const double turn = std::remainder(e.lambda - vsop2013_reduce_longitude(lambda), quorin_core::TWO_PI);
      EXPECT_NEAR(turn, 0.0, 1e-14 + 2.0 * 0x1p-52 * std::fabs(lambda));
      expect_rounding_close(e.k, literal_variable(tables.variables[2], t, arg));
      expect_rounding_close(e.h, literal_variable(tables.variables[3], t, arg));
      expect_rounding_close(e.q, literal_variable(tables.variables[4], t, arg));
      expect_rounding_close(e.p, literal_variable(tables.variables[5], t, arg));
    }
  }
}

TEST(Vsop2013Elements, SplitDatesWithTheSameSumAgree) {
  for (Vsop2013Body body : {Vsop2013Body::Mercury, Vsop2013Body::Pluto})
    EXPECT_EQ(vsop2013_elements(body, {J2000, 0.25}), vsop2013_elements(body, {2451545.25, 0.0}));
}

TEST(Vsop2013Elements, MeanLongitudeStaysInRangeFarFromJ2000) {
  // From about 8000 BC to AD 12000: the unreduced sums are large and of either sign.
  for (double jd = -1000000.5; jd < 6100000.0; jd += 98765.4321) {
    for (Vsop2013Body body : ALL_BODIES) {
      const Vsop2013Elements e = vsop2013_elements(body, {jd, 0.0});
      EXPECT_GE(e.lambda, 0.0) << jd;
      EXPECT_LT(e.lambda, quorin_core::TWO_PI) << jd;
      EXPECT_TRUE(std::isfinite(e.a) && std::isfinite(e.k) && std::isfinite(e.p)) << jd;
    }
  }
  const Vsop2013Elements nan = vsop2013_elements(Vsop2013Body::Mars, {std::nan(""), 0.0});
  EXPECT_TRUE(std::isnan(nan.lambda));
  EXPECT_TRUE(std::isnan(nan.a));
}

TEST(Vsop2013Elements, LongitudeReduction) {
  const double two_pi = quorin_core::TWO_PI;
  EXPECT_EQ(vsop2013_reduce_longitude(1.0), 1.0);
  EXPECT_EQ(vsop2013_reduce_longitude(-1.0), -1.0 + two_pi);
  EXPECT_EQ(vsop2013_reduce_longitude(3.0 * two_pi + 0.5), std::fmod(3.0 * two_pi + 0.5, two_pi));
  // A remainder this close below zero would become exactly 2π once shifted.
  EXPECT_EQ(vsop2013_reduce_longitude(-1e-17), 0.0);
  EXPECT_TRUE(std::isnan(vsop2013_reduce_longitude(std::nan(""))));
}

// The published check file of the complete theory: per body and date the elements and the
// ecliptic and equatorial states. The truncated tables must reproduce it to the truncation level.
struct CheckRow {
  int body;
  double jd;
  double elements[6];
  double ecliptic[3];
  double equatorial[3];
};

std::vector<CheckRow> read_check_file() {
  // One literal: GCC 12 flags a std::string sum here with a false -Warray-bounds.
  std::ifstream in(QUORIN_DATA_DIR "/vsop2013/VSOP2013.ctl");
  std::vector<CheckRow> rows;
  std::string line;
  int body = -1;
  while (std::getline(in, line)) {
    if (line.find("PLANETARY EPHEMERIS") != std::string::npos) {
      ++body;
      continue;
    }
    const auto at = line.find("JD ");
    if (at == std::string::npos || line.find("Julian Date") == std::string::npos) continue;
    CheckRow row{};
    row.body = body;
    row.jd = std::stod(line.substr(at + 3));
    std::string values[3];
    for (auto& v : values) std::getline(in, v);
    std::istringstream el(values[0]);
    for (double& x : row.elements) el >> x;
    std::istringstream ec(values[1]);
    for (double& x : row.ecliptic) ec >> x;
    std::istringstream eq(values[2]);
    for (double& x : row.equatorial) eq >> x;
    rows.push_back(row);
  }
  return rows;
}

TEST(Vsop2013Elements, MatchTheCheckFileOfTheFullTheory) {
  const std::vector<CheckRow> rows = read_check_file();
  ASSERT_EQ(rows.size(), 99u);
  // Position tolerances in AU: the truncation's effect over 1890–2000 with a margin.
  const double position_tolerance[9] = {4e-7, 9e-7, 6e-9, 4e-6, 7e-6, 2.2e-5, 4e-5, 7.5e-5, 1.5e-4};
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "body " << row.body << " JD " << row.jd);
    const Vsop2013Body body = ALL_BODIES[row.body];
    const JulianDate date{row.jd, 0.0};
    const Vsop2013Elements e = vsop2013_elements(body, date);
    const double tol = body == Vsop2013Body::Emb ? 3e-9 : 4e-6;
    const double dlambda = std::remainder(e.lambda - row.elements[1], quorin_core::TWO_PI);
    EXPECT_NEAR(e.a, row.elements[0], tol);
    EXPECT_NEAR(dlambda, 0.0, tol);
    EXPECT_NEAR(e.k, row.elements[2], tol);
    EXPECT_NEAR(e.h, row.elements[3], tol);
    EXPECT_NEAR(e.q, row.elements[4], tol);
    EXPECT_NEAR(e.p, row.elements[5], tol);
    const auto p = elements_to_cartesian(e);
    ASSERT_TRUE(p.has_value());
    const double dx = p->x - row.ecliptic[0], dy = p->y - row.ecliptic[1], dz = p->z - row.ecliptic[2];
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), position_tolerance[row.body]);
    // The file's own rotation to ICRS, applied to its own ecliptic vector, to its 10 decimals.
    const quorin_core::Vector3 icrs =
        quorin_coords::EclipticCartesian::to_icrs({row.ecliptic[0], row.ecliptic[1], row.ecliptic[2]});
    EXPECT_NEAR(icrs.x, row.equatorial[0], 1.5e-10);
    EXPECT_NEAR(icrs.y, row.equatorial[1], 1.5e-10);
    EXPECT_NEAR(icrs.z, row.equatorial[2], 1.5e-10);
  }
}

}  // namespace
}  // namespace quorin_ephemeris
