#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quorin_core/angle.hpp"
#include "quorin_core/angle_format.hpp"
#include "quorin_core/errors.hpp"

namespace qc = quorin_core;

namespace {

// The reader scales hours to degrees before radians, so the expected values do the same.
constexpr double hours(double h) { return h * 15.0 * qc::DEG_TO_RAD; }
constexpr double degrees(double d) { return d * qc::DEG_TO_RAD; }

struct Good {
  const char* text;
  double radians;
};

TEST(ParseAngle, ReadsHoursFirstThenDegrees) {
  const Good cases[] = {
      // 12.5 h = 187.5°, whatever the notation.
      {"12:30:00", 3.2724923474893677},
      {"12h30m", 3.2724923474893677},
      {"12ʰ30ᵐ", 3.2724923474893677},
      {" 12 h 30 m ", 3.2724923474893677},
      {"12.5", 3.2724923474893677},
      {"12ʰ30ᵐ0ˢ", 3.2724923474893677},
      {"\u3000\u00A012h30m\u2029", 3.2724923474893677},  // Unicode white space around
      // A degree mark, "d", an apostrophe or a quotation mark makes the hours reading fail.
      {"45°30'", 0.7941248096574199},
      {"45d30m", 0.7941248096574199},
      {"45°30'0\"", 0.7941248096574199},
      {"45:30", hours(45.5)},
      {"12°30's", degrees(12.5)},  // a lower-case s is a separator, not a hemisphere
      {"10°59.999'", degrees(10 + 59.999 / 60)},
      {"10:59.999", hours(10 + 59.999 / 60)},
      {"1:2:3", hours(1 + 2.0 / 60 + 3.0 / 3600)},
      {"h12::30", hours(12.5)},  // any run of separators, empty pieces dropped
      // A lone piece is the first unit, whatever letter follows it.
      {"5m", hours(5)},
      {"5s", hours(5)},
      {"5d", degrees(5)},
      // The sign comes from the text's first character, not from the first value.
      {"-12°30'", degrees(-12.5)},
      {"-0:30", hours(-0.5)},
      {"+-5", hours(5)},
      {"--5", hours(-5)},
      {"- 5", hours(-5)},
      {"-+-5:30", hours(-5.5)},
      // Pieces use the float grammar: exponents, a leading point, a plus sign.
      {"1e1", hours(10)},
      {".5", hours(0.5)},
      {"1:+30", hours(1.5)},
      {"-0", -0.0},
      // No range is imposed on the result.
      {"25", hours(25)},
      {"400°", degrees(400)},
  };
  for (const auto& c : cases) {
    auto r = qc::parse_angle(c.text);
    ASSERT_TRUE(r) << c.text << ": " << r.error().display();
    EXPECT_EQ(*r, c.radians) << c.text;
  }
  EXPECT_TRUE(std::signbit(*qc::parse_angle("-0")));
}

struct Bad {
  std::string text;
  const char* message;
};

TEST(ParseAngle, FailuresComeFromTheDegreesReading) {
  const Bad cases[] = {
      {"12 30", "Invalid degrees"},  // a space is no separator
      {"", "Empty string"},
      {"   ", "Empty string"},
      {"-", "Empty string"},
      {"::", "Empty string"},
      {"+- ° '", "Empty string"},
      {"1:2:3:4", "Too many components (max 3: degrees, arcminutes, arcseconds)"},
      {"1.5:30", "Cannot mix fractional degrees with arcminutes/arcseconds"},
      {"1.5:xx", "Invalid arcminutes"},  // all pieces are read before the whole-number test
      {"1:2:xx", "Invalid arcseconds"},
      {"10:60", "Arcminutes must be in range [0, 60)"},
      {"10:-5", "Arcminutes must be in range [0, 60)"},
      {"10:30:60", "Arcseconds must be in range [0, 60)"},
      {"10:30:-0.1", "Arcseconds must be in range [0, 60)"},
      {"10:60:60", "Arcminutes must be in range [0, 60)"},  // minutes are checked first
      {"12H30M", "Invalid degrees"},                        // upper-case letters are no separators
      {"12°30'S", "Invalid arcseconds"},                    // the S becomes a third piece
      {"N45°", "Invalid degrees"},
      {"12h30m°", "Invalid degrees"},  // "h" separates hours only
      {"0x1A", "Invalid degrees"},
      {"1_000", "Invalid degrees"},
      {"nan(1)", "Invalid degrees"},
      {std::string("1\0", 2), "Invalid degrees"},
      {"\xff\xfe", "Invalid degrees"},  // bytes that are not UTF-8
      {"12\xe2\x80", "Invalid degrees"},
      // Not-a-number and infinite values are numbers to the reader, so the range and
      // whole-number tests decide; alone they would give an angle that is not a number.
      {"1:nan", "Arcminutes must be in range [0, 60)"},
      {"1:30:inf", "Arcseconds must be in range [0, 60)"},
      {"inf:30", "Cannot mix fractional degrees with arcminutes/arcseconds"},
      {"nan", "Invalid degrees"},
      {"-Infinity", "Invalid degrees"},
      {"1e309", "Invalid degrees"},
  };
  for (const auto& c : cases) {
    auto r = qc::parse_angle(c.text);
    ASSERT_FALSE(r) << c.text << " gave " << *r;
    const auto* m = r.error().get_if<qc::AstroError::MathError>();
    ASSERT_NE(m, nullptr) << c.text;
    EXPECT_EQ(m->operation, "parse_dms") << c.text;
    EXPECT_EQ(m->kind, qc::MathErrorKind::InvalidInput) << c.text;
    EXPECT_EQ(m->message, c.message) << c.text;
  }
  EXPECT_EQ(qc::parse_angle("12 30").error().display(), "Math error in parse_dms (InvalidInput): Invalid degrees");
  // About 1e314 despite the negative exponent: too large for an angle, not zero.
  std::string huge(320, '1');
  huge.append("e-5");
  EXPECT_EQ(qc::parse_angle(huge).error().display(), "Math error in parse_dms (InvalidInput): Invalid degrees");
}

}  // namespace
