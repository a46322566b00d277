/*
 * GoogleTest cases fix which texts parse and to what representation, and check that overflow fails
 * rather than wraps. They cover when division, roots and products report exactness, half-to-even
 * rounding with the floor, ceil and integer helpers, the scientific and double conversions, and
 * comparison by value. Most inputs come from text through d.
 */
#include "decimal96/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using decimal96::Decimal;

namespace {

// A refused text fails the current test and continues with zero, so one bad literal does not stop
// the remaining checks.
Decimal d(const char* s) {
  auto v = Decimal::parse(s);
  EXPECT_TRUE(v) << s;
  return v.value_or(Decimal());
}

TEST(DecimalParse, KeepsTheWrittenScaleAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* text;
    const char* plain;  // nullptr: refused
  };
  const Case cases[] = {
      {"2.50", "2.50"},
      {".5", "0.5"},
      {"5.", "5"},
      {"-0", "-0"},
      {"+7", "7"},
      {"3.5e-2", "0.035"},
      {"2E3", "2000"},
      {"100e-2", "1.00"},
      {"0.0000001", "0.0000001"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
      // trailing zeros beyond 28 digits are dropped, the value is kept
      {"1.000000000000000000000000000000000", "1.0000000000000000000000000000"},
      {"0e-50", "0.0000000000000000000000000000"},
      {"79228162514264337593543950336", nullptr},
      {"1e29", nullptr},
      {"0.00000000000000000000000000001", nullptr},
      {"1.00000000000000000000000000001", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"1e", nullptr},
      {"1e+", nullptr},
      {"1.2.3", nullptr},
      {" 1", nullptr},
      {"--1", nullptr},
      {"1e999999999999", nullptr},
  };
  // Each accepted text is checked through to_string, so the scale it was written with must
  // survive, as "2.50" and "100e-2" show.
  for (const Case& c : cases) {
    auto v = Decimal::parse(c.text);
    if (c.plain == nullptr) {
      EXPECT_FALSE(v) << c.text;
    } else {
      ASSERT_TRUE(v) << c.text;
      EXPECT_EQ(v->to_string(), c.plain) << c.text;
    }
  }
}

TEST(DecimalParse, HugeTextsAreRefusedInOnePass) {
  // Ten thousand significant digits are refused outright, a digit a million places after the point
  // cannot fit scale 28, and a million leading zeros are not significant, leaving 42.
  std::string many(10000, '7');
  EXPECT_FALSE(Decimal::parse(many));
  std::string zeros = "0." + std::string(1000000, '0') + "1";
  EXPECT_FALSE(Decimal::parse(zeros));
  std::string lead(1000002, '0');  // built in place: a concatenation trips a false -Warray-bounds
  lead[1000000] = '4';
  lead[1000001] = '2';
  ASSERT_TRUE(Decimal::parse(lead));
  EXPECT_EQ(Decimal::parse(lead)->to_string(), "42");
}

TEST(DecimalArithmetic, OverflowFailsInsteadOfWrapping) {
  const Decimal max = Decimal::max_value();
  EXPECT_FALSE(max.checked_add(Decimal::one()));
  EXPECT_FALSE((-max).checked_sub(Decimal::one()));
  // 10^30 exceeds the 96-bit maximum of about 7.9·10^28 while 10^28 fits; 10^28 / 0.001 = 10^31
  // fails likewise.
  EXPECT_FALSE(Decimal::from_i64(10).checked_powi(30));
  EXPECT_EQ(Decimal::from_i64(10).checked_powi(28)->to_string(), "10000000000000000000000000000");
  EXPECT_EQ(Decimal::from_i64(2).checked_powi(10)->to_string(), "1024");
  EXPECT_FALSE(d("10000000000000000000000000000").checked_div(d("0.001")));
  EXPECT_FALSE(Decimal::one().checked_div(Decimal::zero()));
  EXPECT_FALSE(Decimal::one().checked_rem(d("0.000")));
}

TEST(DecimalArithmetic, QuotientsAndRootsAreExactWheneverRepresentable) {
  // The exactness of these needs products beyond 128 bits.
  auto q = d("7.9228162514264337593543950335").div_rounded(Decimal::from_i64(5));
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->exact);
  EXPECT_EQ(q->value.to_string(), "1.5845632502852867518708790067");
  // The root's scaled input is m·10^28, near 2·10^56 and far beyond 128 bits; the exact root is
  // 2^47 at scale 14.
  auto r = d("1.9807040628566084398385987584").sqrt();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->exact);
  EXPECT_EQ(r->value.to_string(), "1.40737488355328");

  EXPECT_EQ(Decimal::from_i64(10).checked_div(Decimal::from_i64(4))->to_string(), "2.5");
  // 1/3 needs rounding at scale 28, hence 28 threes and exact false.
  auto third = Decimal::one().div_rounded(Decimal::from_i64(3));
  EXPECT_FALSE(third->exact);
  EXPECT_EQ(third->value.to_string(), "0.3333333333333333333333333333");
  EXPECT_EQ(d("2.25").sqrt()->value.to_string(), "1.5");
  EXPECT_FALSE(d("-4").sqrt());
  EXPECT_FALSE(d("-0").sqrt());
  EXPECT_EQ(d("0").sqrt()->value.to_string(), "0");
}

TEST(DecimalArithmetic, UnderflowIsReportedAsRounding) {
  const Decimal tiny = d("0.00000000000001");
  // 10^-14 squared is 10^-28, the smallest positive step; cubing gives 10^-42, which rounds to
  // zero.
  auto sq = tiny.mul_rounded(tiny);
  ASSERT_TRUE(sq);
  EXPECT_TRUE(sq->exact);  // 10^-28 still fits
  auto cube = sq->value.mul_rounded(tiny);
  ASSERT_TRUE(cube);
  EXPECT_TRUE(cube->value.is_zero());
  EXPECT_FALSE(cube->exact);
  EXPECT_FALSE(d("0.5").powi_rounded(200)->exact);
}

TEST(DecimalArithmetic, RemainderFollowsTheDividend) {
  EXPECT_EQ(d("-7").checked_rem(d("3"))->to_string(), "-1");
  EXPECT_EQ(d("7.5").checked_rem(d("2"))->to_string(), "1.5");
  // max_value is divisible by 3, so at the common scale 1 the remainder is zero, printed with one
  // fractional digit.
  EXPECT_EQ(Decimal::max_value().checked_rem(d("0.3"))->to_string(), "0.0");
}

TEST(DecimalRounding, FloorCeilingAndDigits) {
  EXPECT_EQ(d("2.7").floor().to_string(), "2");
  EXPECT_EQ(d("-2.5").ceil().to_string(), "-2");
  EXPECT_EQ(d("-2.5").floor().to_string(), "-3");
  EXPECT_EQ(d("2.5").round_dp(0).to_string(), "2");
  EXPECT_EQ(d("3.5").round_dp(0).to_string(), "4");
  EXPECT_EQ(d("3.14159").round_dp(2).to_string(), "3.14");
  // An n beyond the scale returns the value unchanged, with no narrowing of n.
  EXPECT_EQ(d("3.14159").round_dp(4000000000ull).to_string(), "3.14159");
  EXPECT_EQ(d("2.50").normalize().to_string(), "2.5");
  EXPECT_EQ(d("-0.00").normalize().to_string(), "0");
  EXPECT_EQ(d("-3.9").to_i64(), -3);
  EXPECT_EQ(d("9223372036854775808").to_i64(), std::nullopt);
  EXPECT_EQ(d("-9223372036854775808").to_i64(), INT64_MIN);
}

TEST(DecimalText, ScientificAndDoubleConversions) {
  EXPECT_EQ(d("12.50").to_scientific(), "1.25e1");
  EXPECT_EQ(d("-0.0000001").to_scientific(), "-1e-7");
  EXPECT_EQ(d("0.00").to_scientific(), "0e0");
  EXPECT_EQ(Decimal::parse(d("-123.456").to_scientific()), d("-123.456"));
  EXPECT_EQ(d("0.1").to_f64(), 0.1);
  // from_f64 starts from the double's shortest text, so 0.1 comes back as 0.1 rather than its
  // binary expansion.
  EXPECT_EQ(Decimal::from_f64(0.1)->to_string(), "0.1");
  EXPECT_EQ(Decimal::from_f64(1e22)->to_string(), "10000000000000000000000");
  // 1e-30 lies below half of 10^-28 and rounds to zero at scale 28, while 1.5e-27 is exactly 15 at
  // scale 28.
  EXPECT_EQ(Decimal::from_f64(1e-30)->to_string(), "0.0000000000000000000000000000");
  EXPECT_EQ(Decimal::from_f64(1.5e-27)->to_string(), "0.0000000000000000000000000015");
  EXPECT_FALSE(Decimal::from_f64(1e29));
  EXPECT_FALSE(Decimal::from_f64(std::nan("")));
  EXPECT_FALSE(Decimal::from_f64(INFINITY));
}

TEST(DecimalCompare, ByValueAcrossScalesAndSigns) {
  EXPECT_EQ(d("1.0"), d("1.00"));
  EXPECT_EQ(d("-0"), d("0.000"));
  // Negative zero compares equal to zero, so −0.1 lies below it.
  EXPECT_LT(d("-0.1"), d("-0"));
  EXPECT_GT(Decimal::max_value(), d("79228162514264337593543950.334"));
  EXPECT_FALSE(d("1.0").same_representation(d("1.00")));
}

}  // namespace
