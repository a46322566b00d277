/*
 * Checks the IAU 2006 and IAU 2000 frame bias, precession and bias-precession matrices against
 * published values and ERFA over the date sweep. It also checks the IAU 2006A NPB matrix built
 * from a nutation pair against eraPnm06a. Note the inputs: PrecessionIAU2006 takes a two-part
 * Julian date, while PrecessionIAU2000 takes Julian centuries from J2000.0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>

#include "date_sweep.hpp"
#include "quorin_core/nutation.hpp"
#include "quorin_core/precession.hpp"

namespace qc = quorin_core;

namespace {

using Rows = std::array<std::array<double, 3>, 3>;

// Largest absolute difference over all nine elements, with the second matrix in ERFA's plain array
// form.
double max_diff(const qc::RotationMatrix3& a, const double (*b)[3]) {
  double w = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w = std::fmax(w, std::fabs(a.m[i][j] - b[i][j]));
  return w;
}

TEST(Precession, FwAnglesOfZeroAreTheIdentity) {
  // All four angles zero must give the identity exactly, with no rounding residue.
  EXPECT_EQ(qc::PrecessionIAU2006::fw_angles_to_matrix(0, 0, 0, 0), qc::RotationMatrix3::identity());
}

TEST(Precession, FrameBiasMatricesAsPublished) {
  const Rows b2006{{{0.9999999999999941, -7.078368960971556e-8, 8.056213977613186e-8},
                    {7.078368694637676e-8, 0.9999999999999969, 3.305943735432137e-8},
                    {-8.056214211620057e-8, -3.305943169218395e-8, 0.9999999999999962}}};
  const Rows b2000{{{0.9999999999999942, -7.078279744199198e-8, 8.056217146976134e-8},
                    {7.078279477857338e-8, 0.9999999999999969, 3.306041454222136e-8},
                    {-8.056217380986972e-8, -3.306040883980552e-8, 0.9999999999999962}}};
  auto p06 = qc::PrecessionIAU2006::compute(2400000.5, 50123.9999);
  // The same instant as the IAU 2006 call, converted to Julian centuries.
  auto p00 = qc::PrecessionIAU2000::compute((2400000.5 + 50123.9999 - 2451545.0) / 36525.0);
  ASSERT_TRUE(p06 && p00);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(p06->bias_matrix.m[i][j], b2006[i][j], 1e-16) << i << j;
      EXPECT_NEAR(p00->bias_matrix.m[i][j], b2000[i][j], 1e-16) << i << j;
    }
  EXPECT_NEAR(p06->precession_matrix.m[0][0], 0.999999550486496, 1e-15);
  EXPECT_NEAR(p06->precession_matrix.m[0][1], 8.69611257885539e-4, 1e-15);
  EXPECT_NEAR(p00->precession_matrix.m[0][0], 0.999999550486405, 1e-15);
  EXPECT_NEAR(p00->precession_matrix.m[0][1], 8.69611383620707e-4, 1e-15);
}

// At J2000.0 precession vanishes, so the combined bias-precession matrix must equal the bias
// matrix alone.
TEST(Precession, AtJ2000PrecessionIsIdentityAndPbIsB) {
  auto p06 = qc::PrecessionIAU2006::compute(2451545.0, 0.0);
  auto p00 = qc::PrecessionIAU2000::compute(0.0);
  ASSERT_TRUE(p06 && p00);
  for (const auto* p : {&*p06, &*p00}) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(p->precession_matrix.m[i][j], i == j ? 1.0 : 0.0, 1e-15);
        EXPECT_NEAR(p->bias_precession_matrix.m[i][j], p->bias_matrix.m[i][j], 1e-15);
      }
  }
}

// The constructions are the reference's, so B, P and PB agree to the last bit; the NPB matrix
// differs by about 1e-17, through the last bit of the nutation.
TEST(Precession, MatchesErfaFrom1800To2200) {
  for (auto [d1, d2] : core_test::sweep_1800_2200()) {
    double rb[3][3], rp[3][3], rbp[3][3];
    eraBp06(d1, d2, rb, rp, rbp);
    auto p = qc::PrecessionIAU2006::compute(d1, d2);
    ASSERT_TRUE(p);
    EXPECT_LE(max_diff(p->bias_matrix, rb), 1e-16);
    EXPECT_LE(max_diff(p->precession_matrix, rp), 1e-16) << d1 << " + " << d2;
    EXPECT_LE(max_diff(p->bias_precession_matrix, rbp), 1e-16) << d1 << " + " << d2;

    eraBp00(d1, d2, rb, rp, rbp);
    // The epoch is subtracted from d1 before d2 is added, which keeps more digits when d1 is the
    // large part.
    auto q = qc::PrecessionIAU2000::compute(((d1 - 2451545.0) + d2) / 36525.0);
    ASSERT_TRUE(q);
    // The IAU 2000 bias is a fixed matrix and is held to a tighter tolerance than the
    // date-dependent matrices.
    EXPECT_LE(max_diff(q->bias_matrix, rb), 1e-17);
    EXPECT_LE(max_diff(q->precession_matrix, rp), 1e-16) << d1 << " + " << d2;
    EXPECT_LE(max_diff(q->bias_precession_matrix, rbp), 1e-16) << d1 << " + " << d2;
  }
}

TEST(Precession, NpbMatchesErfaFrom1800To2200) {
  for (auto [d1, d2] : core_test::sweep_1800_2200()) {
    const double t = (d1 - 2451545.0 + d2) / 36525.0;
    auto n = qc::NutationIAU2006A::compute(d1, d2);
    ASSERT_TRUE(n);
    auto npb = qc::npb_matrix_iau2006a(t, n->first, n->second);
    double ref[3][3];
    eraPnm06a(d1, d2, ref);
    EXPECT_LE(max_diff(npb, ref), 1e-16) << d1 << " + " << d2;
    // Without nutation it is the bias-precession matrix.
    EXPECT_EQ(qc::PrecessionIAU2006::npb_matrix_iau2006a(t, 0.0, 0.0),
              qc::PrecessionIAU2006::compute(d1, d2)->bias_precession_matrix);
  }
}

}  // namespace
