/*
 * Checks display_f32, which prints the shortest decimal that reads back as the same float, in
 * plain digits with no exponent. It also checks f32_for_text, which widens a float to the double
 * with those same short digits, keeping the sign of zero and NaN.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "base/float32_text.hpp"

TEST(DisplayF32, ShortestTextThatReadsBackAsTheSameF32) {
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {
      {1.1f, "1.1"},  // as an f64 this value prints 1.100000023841858
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.0f, "1"},
      {0.25f, "0.25"},
      {16777216.0f, "16777216"},
      {1e-7f, "0.0000001"},
      {3e38f, "300000000000000000000000000000000000000"},
      {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::display_f32(c.v), c.text) << c.v;

  // Each text is parsed back with std::from_chars as a float and must give the identical value,
  // including the smallest normal float.
  for (float v : {0.1f, 1.0f / 3.0f, 123456.789f, 1.17549435e-38f, 0.6666667f}) {
    const std::string s = base::display_f32(v);
    float back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    EXPECT_EQ(back, v) << s;
  }
}

TEST(DisplayF32, WidenedForTextKeepsTheShortDigits) {
  // 0.6f widens to exactly the double 0.6 rather than the float's full binary value, and narrowing
  // it again gives 0.6f back.
  EXPECT_EQ(base::f32_for_text(0.6f), 0.6);
  EXPECT_EQ(static_cast<float>(base::f32_for_text(0.6f)), 0.6f);
  // -0.0 compares equal to 0.0, so the sign is checked separately with signbit.
  EXPECT_EQ(base::f32_for_text(-0.0f), 0.0);
  EXPECT_TRUE(std::signbit(base::f32_for_text(-0.0f)));
  EXPECT_TRUE(std::isnan(base::f32_for_text(std::numeric_limits<float>::quiet_NaN())));
}
