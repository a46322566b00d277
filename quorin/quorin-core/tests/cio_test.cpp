/*
 * Checks the CIO-based quantities against published values and against ERFA: the locator s, the
 * CIP coordinates X and Y read from the bottom row of an NPB matrix, the equation of the origins,
 * the combined CioSolution and the GCRS-to-CIRS matrix built from X, Y and s. The error tests pin
 * the exact messages and show which check fails first when two inputs are bad. The series tables
 * are checked entry by entry at both ends. A sweep from 1800 to 2200 ties the whole chain,
 * nutation and NPB matrix included, to the reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>

#include "quorin_core/cio.hpp"
#include "quorin_core/cio_series.hpp"
#include "quorin_core/nutation.hpp"
#include "quorin_core/precession.hpp"

namespace qc = quorin_core;

namespace {

// Julian centuries from J2000.0 for the date split 2400000.5 + 53736.0, the same date as the
// published NPB matrix below.
const double T_TEST = (2400000.5 - 2451545.0 + 53736.0) / 36525.0;

qc::RotationMatrix3 rows(std::array<std::array<double, 3>, 3> r) { return qc::RotationMatrix3::from_rows(r); }

// The published NPB matrix of the test date.
const qc::RotationMatrix3 NPB_TEST = rows({{{0.9999989440476104, -1.332881761240012e-3, -5.790767434730085e-4},
                                            {1.332858254308954e-3, 0.9999991109044506, -4.097782710401556e-5},
                                            {5.791308472168153e-4, 4.020595661593994e-5, 0.9999998314954572}}});

TEST(Cio, LocatorAtTheTestDate) {
  auto s = qc::CioLocator::calculate(T_TEST, 5.791308486706011e-4, 4.020579816732961e-5);
  ASSERT_TRUE(s);
  EXPECT_NEAR(*s, -1.2200322130765e-8, 1e-20);
}

// Plus and minus 20 centuries pass while 25 and −20.05 fail, so the limit is on the size of T,
// includes 20 itself and lies below 20.05. The message prints T with one decimal.
TEST(Cio, LocatorRejectsDatesBeyondTwentyCenturies) {
  EXPECT_TRUE(qc::CioLocator::calculate(20.0, 0.0, 0.0));
  EXPECT_TRUE(qc::CioLocator::calculate(-20.0, 0.0, 0.0));
  auto e = qc::CioLocator::calculate(25.0, 0.0, 0.0);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().display(),
            "Math error in CIO locator calculation (InvalidInput): Time too far from J2000.0 for CIO locator: 25.0 "
            "centuries");
  EXPECT_FALSE(qc::CioLocator::calculate(-20.05, 0.0, 0.0));
}

TEST(Cio, CipCoordinatesRangeAndText) {
  // X and Y are copied unchanged from row 2, columns 0 and 1. The display gives arcseconds with
  // three decimals: 5.791308472e-4 rad × 206264.806 ″/rad ≈ 119.454″.
  auto cip = qc::CipCoordinates::from_npb_matrix(NPB_TEST);
  ASSERT_TRUE(cip);
  EXPECT_EQ(cip->x, NPB_TEST.m[2][0]);
  EXPECT_EQ(cip->y, NPB_TEST.m[2][1]);
  EXPECT_EQ(cip->display(), "CIP(X=119.454\", Y=8.293\")");

  auto id = qc::CipCoordinates::from_npb_matrix(qc::RotationMatrix3::identity());
  ASSERT_TRUE(id);
  EXPECT_EQ(id->x, 0.0);
  EXPECT_EQ(id->y, 0.0);

  auto m = qc::RotationMatrix3::identity();
  m.m[2][0] = 0.25;
  m.m[2][1] = -0.0123456789;
  // An out-of-range pair is reported with both values at six decimals, so −0.0123456789 prints as
  // −0.012346. The second case below shows that Y alone, just beyond 0.2 in size, is also
  // rejected.
  auto e = qc::CipCoordinates::from_npb_matrix(m);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().display(),
            "Math error in CIP coordinate extraction (InvalidInput): CIP coordinates out of reasonable range: "
            "X=0.250000, Y=-0.012346");
  m.m[2][0] = 0.0;
  m.m[2][1] = -0.2000001;
  EXPECT_FALSE(qc::CipCoordinates::from_npb_matrix(m));
}

TEST(Cio, EquationOfOriginsAndSolution) {
  const double s = -1.220040848472272e-8;
  EXPECT_NEAR(qc::EquationOfOrigins::from_npb_and_locator(NPB_TEST, s), -1.3328827151307e-3, 1e-16);
  // With the identity NPB matrix the equation of the origins reduces to s itself, exactly.
  EXPECT_EQ(qc::EquationOfOrigins::from_npb_and_locator(qc::RotationMatrix3::identity(), 1e-9), 1e-9);

  // CioSolution chains the pieces. It reads x and y from the matrix, gets s from CioLocator at
  // that date, then gets the equation of origins from the matrix and that s. Each result equals
  // the separate call bit for bit.
  auto sol = qc::CioSolution::calculate(NPB_TEST, T_TEST);
  ASSERT_TRUE(sol);
  EXPECT_EQ(sol->x, NPB_TEST.m[2][0]);
  EXPECT_EQ(sol->s, *qc::CioLocator::calculate(T_TEST, sol->x, sol->y));
  EXPECT_EQ(sol->equation_of_origins, qc::EquationOfOrigins::from_npb_and_locator(NPB_TEST, sol->s));

  // Errors come through unchanged: first the CIP range, then the date.
  auto far = qc::CioSolution::calculate(NPB_TEST, 25.0);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error(), qc::CioLocator::calculate(25.0, 0, 0).error());
  // With both a bad matrix and an out-of-range date, the CIP error is the one returned, so the
  // range check runs before the locator is called.
  auto bad = NPB_TEST;
  bad.m[2][0] = 0.3;
  EXPECT_EQ(qc::CioSolution::calculate(bad, 25.0).error(), qc::CipCoordinates::from_npb_matrix(bad).error());
}

TEST(Cio, GcrsToCirsMatrix) {
  const double x = 5.791308486706011e-4, y = 4.020579816732961e-5;
  auto m = qc::gcrs_to_cirs_matrix(x, y, -1.220040848472272e-8);
  // The bottom row starts with x and y themselves, so it is the CIP unit vector in GCRS.
  const std::array<std::array<double, 3>, 3> want{{{0.9999998323037157, 5.581984869e-10, -5.791308491611283e-4},
                                                   {-2.384261643e-8, 0.9999999991917469, -4.020579110169669e-5},
                                                   {x, y, 0.9999998314954628}}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], want[i][j], 1e-16) << i << j;

  // With X = Y = 0, only the final rotation about z by −s remains, and the result must equal it
  // exactly.
  auto rz = qc::RotationMatrix3::identity();
  rz.rotate_z(-3e-8);
  EXPECT_EQ(qc::gcrs_to_cirs_matrix(0.0, 0.0, 3e-8), rz);
}

TEST(CioSeries, TermsAsPublished) {
  using qc::series::CioTerm;
  // Compares the eight argument multipliers and the sine and cosine coefficients of one term.
  // First and last rows catch a shifted or truncated table.
  auto check = [](const CioTerm& t, std::array<int, 8> n, double s, double c) {
    for (int k = 0; k < 8; ++k) EXPECT_EQ(t.n[k], n[k]);
    EXPECT_EQ(t.s, s);
    EXPECT_EQ(t.c, c);
  };
  EXPECT_EQ(qc::series::S06_POLYNOMIAL,
            (std::array<double, 6>{94.00e-6, 3808.65e-6, -122.68e-6, -72574.11e-6, 27.98e-6, 15.62e-6}));
  check(qc::series::S06_T0.front(), {0, 0, 0, 0, 1, 0, 0, 0}, -2640.73e-6, 0.39e-6);
  check(qc::series::S06_T0.back(), {1, 0, -2, 0, -1, 0, 0, 0}, -0.11e-6, 0.0);
  check(qc::series::S06_T2.front(), {0, 0, 0, 0, 1, 0, 0, 0}, 743.52e-6, -0.17e-6);
  check(qc::series::S06_T2.back(), {0, 0, 2, 0, 0, 0, 0, 0}, -0.11e-6, 0.0);
  check(qc::series::S06_T1[0], {0, 0, 0, 0, 2, 0, 0, 0}, -0.07e-6, 3.57e-6);
  check(qc::series::S06_T1[1], {0, 0, 0, 0, 1, 0, 0, 0}, 1.73e-6, -0.03e-6);
  check(qc::series::S06_T1[2], {0, 0, 2, -2, 3, 0, 0, 0}, 0.0, 0.48e-6);
  check(qc::series::S06_T3[0], {0, 0, 0, 0, 1, 0, 0, 0}, 0.30e-6, -23.42e-6);
  check(qc::series::S06_T3[1], {0, 0, 2, -2, 2, 0, 0, 0}, -0.03e-6, -1.46e-6);
  check(qc::series::S06_T3[2], {0, 0, 2, 0, 2, 0, 0, 0}, -0.01e-6, -0.25e-6);
  check(qc::series::S06_T3[3], {0, 0, 0, 0, 2, 0, 0, 0}, 0.0, 0.23e-6);
  check(qc::series::S06_T4[0], {0, 0, 0, 0, 1, 0, 0, 0}, -0.26e-6, -0.01e-6);
}

// The same series and arguments as the reference: s, X, Y, the equation of the origins and the
// GCRS-to-CIRS matrix agree to the last bits over four centuries.
TEST(Cio, MatchesErfaFrom1800To2200) {
  int i = 0;
  for (double jd = 2378496.5; jd <= 2524593.5; jd += 1000.37, ++i) {
    // Odd steps split the date as 2400000.5 plus the rest and even steps as whole day plus
    // fraction, so both usual splits reach the code.
    const double d1 = i % 2 ? 2400000.5 : std::floor(jd), d2 = jd - d1;
    const double t = (d1 - 2451545.0 + d2) / 36525.0;
    auto n = qc::NutationIAU2006A::compute(d1, d2);
    ASSERT_TRUE(n);
    auto npb = qc::npb_matrix_iau2006a(t, n->first, n->second);
    double ref[3][3], x, y;
    eraPnm06a(d1, d2, ref);
    eraBpn2xy(ref, &x, &y);
    const double s = eraS06(d1, d2, x, y);

    auto sol = qc::CioSolution::calculate(npb, t);
    ASSERT_TRUE(sol);
    EXPECT_NEAR(sol->x, x, 1e-16);
    EXPECT_NEAR(sol->y, y, 1e-16);
    // The first check feeds ERFA's own X and Y to the locator, which tests the series alone. The
    // second uses X and Y from this code's NPB matrix, so it also carries their last-bit
    // difference and gets a looser tolerance.
    EXPECT_NEAR(*qc::CioLocator::calculate(t, x, y), s, 1e-20) << jd;
    EXPECT_NEAR(sol->s, s, 1e-19) << jd;
    EXPECT_NEAR(sol->equation_of_origins, eraEors(ref, s), 1e-16) << jd;

    double c2i[3][3];
    // Both sides build the matrix from the same x, y and s, so only the construction is compared.
    eraC2ixys(x, y, s, c2i);
    auto m = qc::gcrs_to_cirs_matrix(x, y, s);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], c2i[r][c], 1e-17);
  }
}

}  // namespace
