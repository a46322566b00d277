/*
 * Checks base's number-to-text formats against fixed strings and against printf, and its strict
 * number parser, including saturation by magnitude. It also covers the saturating integer casts
 * and signum, and the text helpers: Unicode trimming, debug escaping and UTF-8 validation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/text.hpp"

namespace {

// display_f64 gives the shortest digits that read back, never in exponent form, so 1e-7 is spelled
// out in full. NaN shows as "NaN" and infinities as lower-case "inf".
TEST(FloatText, DisplayIsShortestWithoutExponent) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {1.0, "1"},
      {0.1, "0.1"},
      {-0.0, "-0"},
      {2451545.0, "2451545"},
      {1e-7, "0.0000001"},
      {-68569.5, "-68569.5"},
      {1e9, "1000000000"},
      {NAN, "NaN"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
      {0.30000000000000004, "0.30000000000000004"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::display_f64(c.v), c.text) << c.text;
}

// The debug form appends ".0" to integral values and, in these cases, uses exponent form at 1e-7
// and 1e16.
TEST(FloatText, DebugAddsPointZeroAndUsesExponentAtExtremes) {
  EXPECT_EQ(base::debug_f64(1.0), "1.0");
  EXPECT_EQ(base::debug_f64(-0.0), "-0.0");
  EXPECT_EQ(base::debug_f64(0.5), "0.5");
  EXPECT_EQ(base::debug_f64(1e-7), "1e-7");
  EXPECT_EQ(base::debug_f64(1e16), "1e16");
  EXPECT_EQ(base::debug_f64(NAN), "NaN");
}

// short_f64 writes 9999997548455 in plain digits but switches to exponent form for 1e16, 2.5e-5
// and -1e300.
TEST(FloatText, ShortKeepsPlainDigitsUnlessTheyRunLong) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {-68569.5, "-68569.5"},
      {1e9, "1000000000"},
      {9999997548455.0, "9999997548455"},
      {0.0, "0"},
      {-1e300, "-1e300"},
      {1e16, "1e16"},
      {2.5e-5, "2.5e-5"},
      {-INFINITY, "-inf"},
      {NAN, "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::short_f64(c.v), c.text) << c.text;
}

// The digits come from the exact binary value: 0.125 is an exact tie and rounds to even (0.12),
// while 0.375 rounds up to 0.38. The third argument is a width padded with leading spaces, so "
// 1.000000000" is 12 characters.
TEST(FloatText, FixedRoundsExactValueAndPads) {
  EXPECT_EQ(base::fixed_f64(-0.5, 9), "-0.500000000");
  EXPECT_EQ(base::fixed_f64(91.67324722093171, 2), "91.67");
  EXPECT_EQ(base::fixed_f64(0.125, 2), "0.12");  // exact tie: to even
  EXPECT_EQ(base::fixed_f64(0.375, 2), "0.38");
  EXPECT_EQ(base::fixed_f64(1.0, 9, 12), " 1.000000000");
  EXPECT_EQ(base::fixed_f64(NAN, 3), "NaN");
}

// The integer fast path must give printf's characters: ties, signs of zero, the edges of its
// range and random values of every size and precision.
TEST(FloatText, FixedMatchesPrintf) {
  const auto printf_form = [](double v, int p) {
    char buf[512];
    // snprintf returns the length without the terminating NUL. The largest text here, 1e22 at 12
    // decimals, is far below 512 bytes.
    const int n = std::snprintf(buf, sizeof buf, "%.*f", p, v);
    return std::string(buf, static_cast<std::size_t>(n));
  };
  // The list includes decimal-looking ties that are not binary ties (0.45, 2.675, 4.35,
  // 123456.785), 2^53 - 1 and 2^53, values past 2^53, and the smallest subnormal.
  const double cases[] = {0.0,
                          -0.0,
                          0.5,
                          1.5,
                          2.5,
                          -2.5,
                          0.05,
                          0.25,
                          1e-5,
                          -1e-5,
                          0.0625,
                          9.9999,
                          99.995,
                          1e-300,
                          5e-324,
                          9007199254740991.0,
                          9007199254740992.0,
                          1e22,
                          -1e22,
                          0.45,
                          123456.785,
                          4.35,
                          2.675};
  for (double v : cases)
    for (int p = 0; p <= 12; ++p) EXPECT_EQ(base::fixed_f64(v, p), printf_form(v, p)) << v << " " << p;
  // The fixed seed 7 makes the random run repeatable. ldexp scales a value in [-1, 1) by a power
  // of two from 2^-40 to 2^60.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> exponent(-40, 60), precision(0, 10);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // ASSERT stops at the first mismatch rather than reporting the same fault thousands of times.
  for (int i = 0; i < 300'000; ++i) {
    const double v = std::ldexp(unit(rng), exponent(rng));
    const int p = precision(rng);
    ASSERT_EQ(base::fixed_f64(v, p), printf_form(v, p)) << v << " " << p;
  }
  // Exact ties at every precision: k/2 · 10^-p for odd k.
  for (int p = 0; p <= 9; ++p)
    for (int k = 1; k < 400; k += 2) {
      // For example, p=2 and k=25 give 12.5 / 100 = 0.125. The result is compared with printf,
      // whether or not the division lands on an exact binary tie.
      const double v = k / 2.0 / std::pow(10.0, p);
      ASSERT_EQ(base::fixed_f64(v, p), printf_form(v, p)) << v << " " << p;
    }
}

TEST(FloatText, ExponentForm) {
  // Trailing zeros of the mantissa are dropped ("1e0"). With a second argument of 2, the mantissa
  // keeps two decimals, so 1234.5 gives "1.23e3".
  EXPECT_EQ(base::exp_f64(0.001234), "1.234e-3");
  EXPECT_EQ(base::exp_f64(1.0), "1e0");
  EXPECT_EQ(base::exp_f64(1234.5, 2), "1.23e3");
}

// An optional sign and digits on only one side of the point are allowed, and either case of e.
// Overflow reads as infinity and underflow as zero rather than failing.
TEST(FloatText, ParseFollowsTheStrictGrammar) {
  struct Ok {
    const char* text;
    double v;
  } ok[] = {{"+5", 5.0},    {"-5", -5.0}, {"5.", 5.0},         {".5", 0.5},    {"1e3", 1000.0},
            {"1E-2", 0.01}, {"-0", -0.0}, {"1e999", INFINITY}, {"1e-999", 0.0}};
  for (const auto& c : ok) {
    auto v = base::parse_f64(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.v) << c.text;
    EXPECT_EQ(std::signbit(*v), std::signbit(c.v)) << c.text;
  }
  // The names of infinity and NaN are accepted in any letter case.
  for (const char* t : {"inf", "Infinity", "-INF", "NaN", "nan"}) EXPECT_TRUE(base::parse_f64(t).has_value()) << t;
  EXPECT_TRUE(std::isnan(*base::parse_f64("nAn")));
  // Surrounding white space, a lone point, an empty exponent, hex, a NaN payload, a doubled sign,
  // a second point, a unit suffix and a partial "infinity" are all refused.
  for (const char* t : {"", " 5", "5 ", ".", "e5", "1e", "0x10", "nan(1)", "++5", "1.2.3", "5m", "infin"})
    EXPECT_FALSE(base::parse_f64(t).has_value()) << t;
}

// Out of range is decided by the size of the whole number, not by the sign of its exponent.
TEST(FloatText, ParseSaturatesByMagnitude) {
  // Builds head, then n copies of c, then tail. For example, text(".", '0', 3, "1") is ".0001".
  auto text = [](std::string_view head, char c, std::size_t n, std::string_view tail) {
    std::string s(head);
    s.append(n, c).append(tail);
    return s;
  };
  const std::string tiny = text(".", '0', 324, "1");          // 1e-325
  const std::string huge = text("", '1', 313, "E-2");         // ~1.1e310
  const std::string huge_frac = text("", '1', 320, ".5e-5");  // ~1.1e314
  const std::string tiny_int = text("+1", '0', 20, "e-400");  // 1e-380
  struct Case {
    std::string text;
    double v;
  } cases[] = {{tiny, 0.0},           {"-" + tiny, -0.0}, {huge, INFINITY},   {"-" + huge, -INFINITY},
               {huge_frac, INFINITY}, {tiny_int, 0.0},    {"0.0e-99999", 0.0}};
  for (const auto& c : cases) {
    auto v = base::parse_f64(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.v) << c.text;
    EXPECT_EQ(std::signbit(*v), std::signbit(c.v)) << c.text;
  }
}

// NaN gives 0, values past either limit clamp to it, and values in range truncate toward zero
// (-2.9 gives -2). 9.3e18 is above the int64 maximum of about 9.22e18.
TEST(Numeric, SaturatingCast) {
  EXPECT_EQ(base::saturating_cast<std::int32_t>(NAN), 0);
  EXPECT_EQ(base::saturating_cast<std::int32_t>(1e20), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(base::saturating_cast<std::int32_t>(-1e20), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(base::saturating_cast<std::int32_t>(-2.9), -2);
  EXPECT_EQ(base::saturating_cast<std::uint8_t>(-1.0), 0);
  EXPECT_EQ(base::saturating_cast<std::uint8_t>(300.0), 255);
  EXPECT_EQ(base::saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(base::saturating_cast<std::uint64_t>(INFINITY), std::numeric_limits<std::uint64_t>::max());
}

// -0.0 counts as negative because its sign bit is set, and NaN passes through as NaN.
TEST(Numeric, SignumKeepsNaN) {
  EXPECT_TRUE(std::isnan(base::signum(NAN)));
  EXPECT_EQ(base::signum(-0.0), -1.0);
  EXPECT_EQ(base::signum(3.0), 1.0);
}

TEST(Text, TrimUsesUnicodeWhiteSpace) {
  EXPECT_EQ(base::trim("  a b \t\n"), "a b");
  // No-break space, ideographic space and thin space are stripped like ASCII white space.
  EXPECT_EQ(base::trim("\u00A0\u3000x\u2009"), "x");
  EXPECT_EQ(base::trim("\u200Bx"), "\u200Bx");  // zero-width space is not white space
  EXPECT_EQ(base::trim("   "), "");
  EXPECT_EQ(base::trim("12\u00B0"), "12\u00B0");  // a multi-byte last character survives
}

TEST(Text, DebugStrEscapes) {
  EXPECT_EQ(base::debug_str("Input too long"), "\"Input too long\"");
  EXPECT_EQ(base::debug_str("a\"b\\c\n\t\r"), R"("a\"b\\c\n\t\r")");
  EXPECT_EQ(base::debug_str(std::string_view("\0\x1b", 2)), R"("\0\u{1b}")");
  EXPECT_EQ(base::debug_str("°é"), "\"°é\"");
  EXPECT_EQ(base::debug_str("\xff"), "\"\uFFFD\"");
}

// The one validator the store, the message parser and the JSON reader share: the offset of the
// first bad byte, with a real U+FFFD telling apart from a decoding failure.
TEST(Text, Utf8ValidationFindsTheFirstBadByte) {
  // npos marks a text with no bad byte.
  constexpr std::size_t ok = std::string_view::npos;
  struct Case {
    std::string_view text;
    std::size_t bad;
  } cases[] = {
      {"", ok},
      {"plain", ok},
      {"\u00e9\u20ac\U0001F600", ok},
      {"\uFFFD", ok},                   // a real replacement character is valid
      {"ab\xff", 2},                    // a byte that starts nothing
      {"a\xc3", 1},                     // truncated at the end
      {"\xc3(", 0},                     // bad continuation byte
      {"x\xc0\xaf", 1},                 // overlong '/'
      {"\xe0\x80\xaf", 0},             // overlong three-byte form
      {"\xed\xa0\x80", 0},             // a surrogate
      {"\xf4\x90\x80\x80", 0},         // past U+10FFFF
      {"\u00e9\x80", 2},               // a stray continuation byte after a good character
  };
  for (const Case& c : cases) {
    // Labels any failure with the escaped form of the case's text.
    SCOPED_TRACE(base::debug_str(c.text));
    EXPECT_EQ(base::invalid_utf8_at(c.text), c.bad);
    EXPECT_EQ(base::is_valid_utf8(c.text), c.bad == ok);
    std::size_t pos = 0;
    char32_t cp = 0;
    // Reading the first code point must fail exactly when the first bad byte is at offset 0, and a
    // failure leaves pos at 0. An empty text counts as a success without calling the reader,
    // matching its npos.
    bool first_ok = c.text.empty() || base::next_valid_code_point(c.text, pos, cp);
    EXPECT_EQ(first_ok, c.bad != 0);
    if (!first_ok) {
      EXPECT_EQ(pos, 0u);
    }
  }
}

}  // namespace
