#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/float_text.hpp"

namespace {

TEST(ParseF32, SameTextRulesAsF64RoundedOnce) {
  const struct {
    const char* text;
    float v;
  } cases[] = {
      {"0.1", 0.1f},
      {"+2.5", 2.5f},
      {"-0", -0.0f},
      {"1e-2", 0.01f},
      {"3.4028235e38", 3.4028235e38f},
      {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e39", -std::numeric_limits<float>::infinity()},
      {"1e-50", 0.0f},
      // Out of range by the whole number's size, not by the sign of its exponent.
      {"100000000000000000000000000000000000000000000000000e-5", std::numeric_limits<float>::infinity()},
      {"Infinity", std::numeric_limits<float>::infinity()},
      // Just above the midpoint between two floats: a read through f64 would round twice.
      {"1.00000005960464477550", 1.0000001f},
  };
  for (const auto& c : cases) {
    auto v = base::parse_f32(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.v) << c.text;
    EXPECT_EQ(std::signbit(*v), std::signbit(c.v)) << c.text;
  }
  EXPECT_TRUE(std::isnan(*base::parse_f32("NaN")));
  for (const char* t : {"", " 1", "1 ", "1,5", "0x10", "1e", ".", "nan(1)"}) EXPECT_FALSE(base::parse_f32(t)) << t;
}

}  // namespace
