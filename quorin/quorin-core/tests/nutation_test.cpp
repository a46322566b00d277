#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>

#include "date_sweep.hpp"
#include "quorin_core/nutation.hpp"
#include "quorin_core/nutation_series.hpp"

namespace qc = quorin_core;

namespace {

using Model = std::expected<qc::NutationAngles, qc::AstroError> (*)(double, double);
using Oracle = void (*)(double, double, double*, double*);

struct ModelCase {
  const char* name;
  Model ours;
  Oracle erfa;
  double dpsi, deps;  // published values at (2400000.5, 53736.0)
};

const ModelCase MODELS[] = {
    {"IAU 2000A", qc::NutationIAU2000A::compute, eraNut00a, -9.630909107116e-6, 4.063239174002e-5},
    {"IAU 2000B", qc::NutationIAU2000B::compute, eraNut00b, -9.632552291148e-6, 4.063197106621e-5},
    {"IAU 2006A", qc::NutationIAU2006A::compute, eraNut06a, -9.630912025821e-6, 4.063238496887e-5},
};

TEST(Nutation, PublishedValues) {
  for (const auto& m : MODELS) {
    auto r = m.ours(2400000.5, 53736.0);
    ASSERT_TRUE(r) << m.name;
    EXPECT_NEAR(r->first, m.dpsi, 1e-17) << m.name;
    EXPECT_NEAR(r->second, m.deps, 1e-17) << m.name;
  }
}

// Same algorithm and the same series: the only difference is the last bit of the series'
// unit (0.1 µas in radians is rounded differently), so agreement is at the 1e-20 rad level.
TEST(Nutation, MatchesErfaFrom1800To2200) {
  constexpr double TOL = 1e-19;
  for (const auto& m : MODELS) {
    double worst = 0.0;
    for (const auto& d : core_test::sweep_1800_2200()) {
      double dp, de;
      m.erfa(d.jd1, d.jd2, &dp, &de);
      auto r = m.ours(d.jd1, d.jd2);
      ASSERT_TRUE(r);
      EXPECT_NEAR(r->first, dp, TOL) << m.name << " at " << d.jd1 << " + " << d.jd2;
      EXPECT_NEAR(r->second, de, TOL) << m.name << " at " << d.jd1 << " + " << d.jd2;
      worst = std::fmax(worst, std::fmax(std::fabs(r->first - dp), std::fabs(r->second - de)));
    }
    RecordProperty(std::string("worst_") + (m.name + 4), std::to_string(worst));
  }
}

TEST(Nutation, Iau2006AAtJ2000IsIau2000AWithScaledLongitude) {
  auto a = qc::NutationIAU2000A::compute(2451545.0, 0.0);
  auto b = qc::NutationIAU2006A::compute(2451545.0, 0.0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->first, a->first + a->first * 0.4697e-6);
  EXPECT_EQ(b->second, a->second);
}

TEST(Nutation, DefaultModelIsIau2000AAndSplitBarelyMatters) {
  for (const auto& d : core_test::sweep_1800_2200()) {
    EXPECT_EQ(*qc::NutationModel::compute(d.jd1, d.jd2), *qc::NutationIAU2000A::compute(d.jd1, d.jd2));
    // Another split of the same instant changes only the rounding of T.
    auto a = qc::NutationIAU2006A::compute(d.jd1 + d.jd2, 0.0);
    auto b = qc::NutationIAU2006A::compute(d.jd1, d.jd2);
    EXPECT_NEAR(a->first, b->first, 1e-15);
    EXPECT_NEAR(a->second, b->second, 1e-15);
  }
}

TEST(Nutation, PartsAddUpToTheFullModel) {
  const double t = (2400000.5 - 2451545.0 + 53736.0) / 36525.0;
  double l = eraFal03(t), f = eraFaf03(t), om = eraFaom03(t);
  // The nutation arguments of l' and D are the MHB2000 ones, not those of the 2003 conventions.
  double lp =
      std::fmod(1287104.79305 + t * (129596581.0481 + t * (-0.5532 + t * (0.000136 + t * (-0.00001149)))), 1296000.0) *
      4.84813681109536e-6;
  double d =
      std::fmod(1072260.70369 + t * (1602961601.209 + t * (-6.3706 + t * (0.006593 + t * (-0.00003169)))), 1296000.0) *
      4.84813681109536e-6;
  auto ls = qc::NutationIAU2000A::compute_lunisolar(l, lp, f, d, om, t);
  auto pl = qc::NutationIAU2000A::compute_planetary(t);
  auto all = qc::NutationIAU2000A::compute(2400000.5, 53736.0);
  ASSERT_TRUE(ls && pl && all);
  EXPECT_NEAR(pl->first + ls->first, all->first, 1e-20);
  EXPECT_NEAR(pl->second + ls->second, all->second, 1e-20);
  // The planetary part is small but not negligible (a few tens of microarcseconds).
  EXPECT_GT(std::fabs(pl->first), 1e-11);
  EXPECT_LT(std::fabs(pl->first), 1e-9);
}

TEST(NutationSeries, RowsAsPublished) {
  const auto& ls = qc::series::IAU2000A_LUNISOLAR;
  auto check_ls = [](const qc::series::LunisolarTerm& x, std::array<int, 5> n, std::array<double, 6> c) {
    for (int k = 0; k < 5; ++k) EXPECT_EQ(x.n[k], n[k]);
    EXPECT_EQ((std::array<double, 6>{x.sp, x.spt, x.cp, x.ce, x.cet, x.se}), c);
  };
  check_ls(ls[0], {0, 0, 0, 0, 1}, {-172064161, -174666, 33386, 92052331, 9086, 15377});
  check_ls(ls[1], {0, 0, 2, -2, 2}, {-13170906, -1675, -13696, 5730336, -3015, -4587});
  check_ls(ls[677], {2, 0, 2, 4, 1}, {-3, 0, 0, 2, 0, 0});

  const auto& pl = qc::series::IAU2000A_PLANETARY;
  auto check_pl = [](const qc::series::PlanetaryTerm& x, std::array<int, 13> n, std::array<int, 4> c) {
    for (int k = 0; k < 13; ++k) EXPECT_EQ(x.n[k], n[k]) << k;
    EXPECT_EQ((std::array<int, 4>{x.sp, x.cp, x.se, x.ce}), c);
  };
  check_pl(pl[0], {0, 0, 0, 0, 0, 0, 8, -16, 4, 5, 0, 0, 0}, {1440, 0, 0, 0});
  check_pl(pl[1], {0, 0, 0, 0, 0, 0, -8, 16, -4, -5, 0, 0, 2}, {56, -117, -42, -40});
  check_pl(pl[686], {0, 2, 2, 2, 0, 0, 2, 0, -2, 0, 0, 0, 0}, {3, 0, 0, -1});
}

}  // namespace

#include <cstring>
#include <limits>
#include <random>

#include "nutation_arguments.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/wide_trig.hpp"

namespace {

// Bit for bit, on purpose.
bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

}  // namespace

// The four-lane argument loops give std::fmod(Σ multiplier·argument, 2π) bit for bit: random
// sums of either sign, sums on whole turns and zeros of either sign, a quotient beyond 2^40 and
// non-finite sums beside ordinary ones, and counts that leave a tail.
TEST(Nutation, FourLaneArgumentsAreTheExactRemainders) {
  if (!qc::wide::vector_functions()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
  constexpr std::size_t N = 403;
  std::vector<double> cols[6];
  std::vector<std::int32_t> idx[6];
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> mult(-60, 60), which(0, 12);
  for (std::size_t k = 0; k < 6; ++k)
    for (std::size_t j = 0; j < N; ++j) {
      cols[k].push_back(mult(rng));
      idx[k].push_back(which(rng));
    }
  std::vector<double> args(13);
  std::uniform_real_distribution<double> angle(-6.3, 6.3);
  for (double& a : args) a = angle(rng);
  args[0] = qc::TWO_PI;
  args[1] = 0.75;
  // Whole turns alone, where the quotient from the product with 1/2π can be one off.
  for (std::size_t j = 200; j < 321; ++j) {
    cols[0][j] = static_cast<double>(j) - 260.0;
    idx[0][j] = 0;
    for (std::size_t k = 1; k < 6; ++k) cols[k][j] = 0.0;
  }
  // −0 products only, and +0.
  for (std::size_t k = 0; k < 6; ++k) cols[k][101] = -0.0, idx[k][101] = 1, cols[k][102] = 0.0;
  // Huge sums, infinity and NaN beside ordinary neighbours: the last argument and the last
  // luni-solar column carry them into one lane in four only.
  const double special[] = {1e15, -1e300, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (std::size_t j = 0; j < N; ++j) {
    for (std::size_t k = 0; k < 6; ++k)
      if (idx[k][j] == 12) idx[k][j] = 2;
    cols[4][j] = 0.0;
  }
  for (std::size_t s = 0; s < 4; ++s) {
    cols[0][40 + 4 * s] = 1.0;
    idx[0][40 + 4 * s] = 12;
    cols[4][40 + 4 * s] = 1.0;
  }

  for (std::size_t s = 0; s < 4; ++s) {
    std::vector<double> with = args;
    with[12] = special[s];
    for (const std::size_t count : {N, std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      const double* n[6];
      const std::int32_t* ix[6];
      for (std::size_t k = 0; k < 6; ++k) n[k] = cols[k].data(), ix[k] = idx[k].data();
      std::vector<double> got(count);
      qc::nutation_arguments::planetary_fma(n, ix, with.data(), count, got.data());
      for (std::size_t j = 0; j < count; ++j) {
        double sum = n[0][j] * with[ix[0][j]];
        for (std::size_t k = 1; k < 6; ++k) sum += n[k][j] * with[ix[k][j]];
        const double want = std::fmod(sum, qc::TWO_PI);
        EXPECT_TRUE(same_bits(got[j], want) || (std::isnan(got[j]) && std::isnan(want))) << j << " " << sum;
      }
      const double* const m5[5] = {n[0], n[1], n[2], n[3], n[4]};
      const double a5[5] = {with[0], with[1], with[3], with[5], with[12]};
      std::vector<double> lunar(count);
      qc::nutation_arguments::lunisolar_fma(m5, a5, count, lunar.data());
      for (std::size_t j = 0; j < count; ++j) {
        double sum = m5[0][j] * a5[0];
        for (std::size_t k = 1; k < 5; ++k) sum += m5[k][j] * a5[k];
        const double want = std::fmod(sum, qc::TWO_PI);
        EXPECT_TRUE(same_bits(lunar[j], want) || (std::isnan(lunar[j]) && std::isnan(want))) << j << " " << sum;
      }
    }
  }
}
