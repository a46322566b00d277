// The nutation and precession entry points on TT.
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/constants.hpp"
#include "quorin_core/nutation.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/precession.hpp"

namespace qt = quorin_time;
namespace qc = quorin_core;

namespace {

using quorin_core::DAYS_PER_JULIAN_CENTURY;

// The centuries are (jd1 + jd2 − 2451545) / DAYS_PER_JULIAN_CENTURY, so 36525 days gives exactly
// 1.0. −20 centuries is still accepted, while −25 fails with InvalidEpoch, and the message prints
// one decimal.
TEST(NutationEntry, CenturiesAndTheTwentyCenturyGuard) {
  EXPECT_EQ(*qt::nutation::tt_to_centuries(qt::TT(2451545.0, 36525.0)), 1.0);
  EXPECT_EQ(*qt::nutation::tt_to_centuries(qt::TT(2451545.0, -20 * DAYS_PER_JULIAN_CENTURY)), -20.0);
  auto far = qt::nutation::tt_to_centuries(qt::TT(2451545.0 - 25 * DAYS_PER_JULIAN_CENTURY, 0.0));
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().kind(), qt::TimeError::Kind::InvalidEpoch);
  EXPECT_EQ(far.error().display(), "Invalid epoch: Epoch too far from J2000.0 for nutation model: -25.0 centuries");
  // A NaN date is not caught by the guard.
  EXPECT_TRUE(std::isnan(*qt::nutation::tt_to_centuries(qt::TT(NAN, 0.0))));
}

// Only the 2006A entry applies the 20-century guard: 20 passes and 20.5 fails, while 2000A and
// 2000B still compute at 30 centuries. A NaN date slips past the guard and yields a NaN Δψ instead
// of an error.
TEST(NutationEntry, OnlyIau2006AIsGuarded) {
  EXPECT_TRUE(qt::TT(2451545.0, 20 * DAYS_PER_JULIAN_CENTURY).nutation_iau2006a());
  auto e = qt::TT(2451545.0, 20.5 * DAYS_PER_JULIAN_CENTURY).nutation_iau2006a();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), qt::TimeError::invalid_epoch("Epoch too far from J2000.0 for nutation model: 20.5 centuries"));
  const qt::TT far(2451545.0 + 30 * DAYS_PER_JULIAN_CENTURY, 0.0);
  EXPECT_TRUE(far.nutation_iau2000a());
  EXPECT_TRUE(far.nutation_iau2000b());
  auto nan = qt::TT(NAN, 0.0).nutation_iau2006a();
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(nan->dpsi));
}

// Each entry wraps the core model's (Δψ, Δε) pair with a tag byte: 0 for 2000A, 1 for 2000B and 2
// for 2006A. The free iau2006a::calculate gives the same result as the member.
TEST(NutationEntry, ResultsAreTheModelsTaggedWithTheirByte) {
  const qt::TT tt(2400000.5, 53736.0);
  struct Case {
    qt::TimeResult<qt::NutationResult> got;
    std::expected<qc::NutationAngles, qc::AstroError> model;
    std::uint8_t tag;
  };
  const Case cases[] = {
      {tt.nutation_iau2000a(), qc::NutationIAU2000A::compute(tt.jd1(), tt.jd2()), 0},
      {tt.nutation_iau2000b(), qc::NutationIAU2000B::compute(tt.jd1(), tt.jd2()), 1},
      {tt.nutation_iau2006a(), qc::NutationIAU2006A::compute(tt.jd1(), tt.jd2()), 2},
      {qt::nutation::iau2006a::calculate(tt), qc::NutationIAU2006A::compute(tt.jd1(), tt.jd2()), 2},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.got && c.model);
    EXPECT_EQ(*c.got, (qt::NutationResult{c.model->first, c.model->second, c.tag}));
  }
  EXPECT_NEAR(tt.nutation_iau2006a()->dpsi, -9.630912025821e-6, 1e-17);
  EXPECT_NEAR(tt.nutation_iau2006a()->deps, 4.063238496887e-5, 1e-17);
}

// The IAU 2006 result is tagged 2 and IAU 2000 is tagged 1. The 2006 core model takes both date
// parts directly.
TEST(PrecessionEntry, ModelsTagsAndTheirCenturies) {
  const qt::TT tt(2400000.5, 50123.9999);
  auto p06 = tt.precession_iau2006();
  auto p00 = tt.precession_iau2000();
  ASSERT_TRUE(p06 && p00);
  EXPECT_EQ(p06->model, 2);
  EXPECT_EQ(p00->model, 1);
  EXPECT_EQ(p06->matrices, *qc::PrecessionIAU2006::compute(tt.jd1(), tt.jd2()));
  // IAU 2000 takes T from the sum of the parts.
  EXPECT_EQ(p00->matrices,
            *qc::PrecessionIAU2000::compute(((tt.jd1() + tt.jd2()) - 2451545.0) / DAYS_PER_JULIAN_CENTURY));
  // The models differ in element [0][1] by about 1.3e-10 for this date, which the 1e-15 tolerances
  // keep apart.
  EXPECT_NEAR(p06->matrices.precession_matrix.m[0][1], 8.69611257885539e-4, 1e-15);
  EXPECT_NEAR(p00->matrices.precession_matrix.m[0][1], 8.69611383620707e-4, 1e-15);
}

// At J2000 the precession matrix is the identity within 1e-15 for both models, so the combined
// bias-precession matrix must equal the frame-bias matrix alone.
TEST(PrecessionEntry, AtJ2000PbIsTheFrameBias) {
  const qt::TT j2000(2451545.0, 0.0);
  for (const auto& r : {j2000.precession_iau2000(), j2000.precession_iau2006()}) {
    ASSERT_TRUE(r);
    const auto& m = r->matrices;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(m.bias_precession_matrix.m[i][j], m.bias_matrix.m[i][j], 1e-15);
        EXPECT_NEAR(m.precession_matrix.m[i][j], i == j ? 1.0 : 0.0, 1e-15);
      }
  }
}

}  // namespace
