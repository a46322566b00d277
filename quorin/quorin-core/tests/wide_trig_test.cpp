#include "quorin_core/wide_trig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

namespace wide = quorin_core::wide;

// The angles the series produce: small and large phases of either sign, and a count that is not
// a multiple of the vector width so that the last partial group is exercised.
std::vector<double> angles() {
  std::vector<double> x = {0.0, -0.0, 1e-300, 0.5, -3.0, 1e5 + 0.25, -7.5e4, 3.0e6};
  for (double a = -50.0; a < 50.0; a += 0.731) x.push_back(a);
  return x;  // 145 angles
}

TEST(WideTrig, VectorAndScalarPathsAgreeToTwoUnitsInTheLastPlace) {
  if (!wide::vector_functions()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
  const std::vector<double> x = angles();
  for (std::size_t n : {x.size(), std::size_t{3}, std::size_t{1}}) {
    std::vector<double> s(n), c(n), s_ref(n), c_ref(n), s_only(n);
    wide::sincos_avx2(x.data(), s.data(), c.data(), n);
    wide::sincos_scalar(x.data(), s_ref.data(), c_ref.data(), n);
    wide::sin_avx2(x.data(), s_only.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(s_only[i], s_ref[i],
                  2.0 * std::numeric_limits<double>::epsilon() * std::fmax(std::fabs(s_ref[i]), 1e-300))
          << x[i];
      EXPECT_NEAR(s[i], s_ref[i], 2.0 * std::numeric_limits<double>::epsilon() * std::fmax(std::fabs(s_ref[i]), 1e-300))
          << x[i];
      EXPECT_NEAR(c[i], c_ref[i], 2.0 * std::numeric_limits<double>::epsilon() * std::fmax(std::fabs(c_ref[i]), 1e-300))
          << x[i];
    }
  }
  // Not finite in, not finite out.
  const double bad[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  double s[2], c[2], s_only[2];
  wide::sincos(bad, s, c, 2);
  wide::sin(bad, s_only, 2);
  EXPECT_TRUE(std::isnan(s[0]) && std::isnan(c[0]) && std::isnan(s[1]) && std::isnan(c[1]));
  EXPECT_TRUE(std::isnan(s_only[0]) && std::isnan(s_only[1]));
}

// The eight-lane functions give the four-lane bits for every angle and length: groups of small
// angles, groups holding a huge or non-finite angle (whose neighbours SLEEF treats differently),
// and the tails past the last whole group.
TEST(WideTrig, EightLanesGiveTheFourLaneBits) {
  if (!wide::eight_lane_functions()) GTEST_SKIP() << "no AVX-512F on this processor";
  // Seven small angles and a large one, many times over (a small angle computed beside a large
  // one comes out different now and then), then small angles alone.
  const double bigs[5] = {1e14, -3e15, 1e300, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  std::vector<double> x;
  double a = -3.2;
  for (int group = 0; group < 500; ++group) {
    for (int k = 0; k < 7; ++k, a += 0.00183) x.push_back(a);
    x.push_back(bigs[group % 5]);
  }
  for (double b = -15.0; b <= 15.0; b += 0.0137) x.push_back(b);
  const auto same_bits = [](double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison): bit for bit
  };
  for (std::size_t offset : {std::size_t{0}, std::size_t{3}})
    for (std::size_t n : {x.size() - offset, std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8},
                          std::size_t{13}, std::size_t{19}}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " count " << n);
      const double* in = x.data() + offset;
      std::vector<double> s4(n), c4(n), s8(n), c8(n), sin4(n), sin8(n);
      wide::sincos_avx2(in, s4.data(), c4.data(), n);
      wide::sincos_avx512(in, s8.data(), c8.data(), n);
      wide::sin_avx2(in, sin4.data(), n);
      wide::sin_avx512(in, sin8.data(), n);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(same_bits(s4[i], s8[i]) && same_bits(c4[i], c8[i]) && same_bits(sin4[i], sin8[i])) << in[i];
      }
    }
}

}  // namespace

namespace {

// Whole turns come off to within a few 1e-16 rad, in the four-wide loop and in the tail alike;
// angles from 1e7 rad on and values that are not finite pass through unchanged.
TEST(WideTrig, ReductionByWholeTurns) {
  std::vector<double> x = angles();
  for (double a = -3.0e6; a < 3.0e6; a += 98765.4321) x.push_back(a);
  x.push_back(9.99e6);
  const std::vector<double> original = x;
  quorin_core::wide::reduce_two_pi(x.data(), x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    SCOPED_TRACE(original[i]);
    EXPECT_LE(std::fabs(x[i]), 3.1415926535897936);
    EXPECT_NEAR(std::sin(x[i]), std::sin(original[i]), 4e-16 + 2e-16 * std::fabs(original[i]) * 0x1p-40);
    EXPECT_NEAR(std::cos(x[i]), std::cos(original[i]), 4e-16 + 2e-16 * std::fabs(original[i]) * 0x1p-40);
  }
  double kept[5] = {1e7, -2.5e9, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                    0.5};
  quorin_core::wide::reduce_two_pi(kept, 5);
  EXPECT_EQ(kept[0], 1e7);
  EXPECT_EQ(kept[1], -2.5e9);
  EXPECT_TRUE(std::isinf(kept[2]));
  EXPECT_TRUE(std::isnan(kept[3]));
  EXPECT_EQ(kept[4], 0.5);
}

}  // namespace
