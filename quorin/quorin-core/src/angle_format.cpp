#include "quorin_core/angle_format.hpp"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "quorin_core/angle.hpp"

namespace quorin_core {
namespace {

// One way of reading the text: its separators, its scale to degrees and its messages.
struct Reading {
  std::string_view operation;
  std::u32string_view separators;  // single characters, case-sensitive
  double degrees_per_unit;
  std::string_view too_many;
  std::array<std::string_view, 3> invalid;  // per piece
  std::string_view mixed_fraction;
  std::string_view second_range;
  std::string_view third_range;
};

const Reading HOURS{
    "parse_hms",
    U"h\u02B0m\u1D50s\u02E2:",
    15.0,
    "Too many components (max 3: hours, minutes, seconds)",
    {"Invalid hours", "Invalid minutes", "Invalid seconds"},
    "Cannot mix fractional hours with minutes/seconds",
    "Minutes must be in range [0, 60)",
    "Seconds must be in range [0, 60)",
};

const Reading DEGREES{
    "parse_dms",
    U"\u00B0'\":dms",
    1.0,
    "Too many components (max 3: degrees, arcminutes, arcseconds)",
    {"Invalid degrees", "Invalid arcminutes", "Invalid arcseconds"},
    "Cannot mix fractional degrees with arcminutes/arcseconds",
    "Arcminutes must be in range [0, 60)",
    "Arcseconds must be in range [0, 60)",
};

std::expected<double, AstroError> read(std::string_view text, const Reading& r) {
  auto fail = [&](std::string_view message) {
    return std::unexpected(AstroError::math_error(r.operation, MathErrorKind::InvalidInput, message));
  };

  std::string_view s = base::trim(text);
  bool negative = !s.empty() && s.front() == '-';
  while (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);

  // Split on whole code points: several separators are multi-byte.
  std::vector<std::string_view> pieces;
  auto keep = [&](std::string_view piece) {
    piece = base::trim(piece);
    if (!piece.empty()) pieces.push_back(piece);
  };
  std::size_t start = 0, pos = 0;
  while (pos < s.size()) {
    std::size_t at = pos;
    char32_t c = base::next_code_point(s, pos);
    if (r.separators.find(c) != std::u32string_view::npos) {
      keep(s.substr(start, at - start));
      start = pos;
    }
  }
  keep(s.substr(start));

  if (pieces.empty()) return fail("Empty string");
  if (pieces.size() > 3) return fail(r.too_many);

  std::array<double, 3> v{0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto x = base::parse_f64(pieces[i]);
    if (!x) return fail(r.invalid[i]);
    v[i] = *x;
  }
  if (pieces.size() > 1 && v[0] - std::trunc(v[0]) != 0.0) return fail(r.mixed_fraction);
  if (!(v[1] >= 0.0 && v[1] < 60.0)) return fail(r.second_range);
  if (!(v[2] >= 0.0 && v[2] < 60.0)) return fail(r.third_range);

  double value = std::fabs(v[0]) + v[1] / 60.0 + v[2] / 3600.0;
  if (negative) value = -value;
  double radians = value * r.degrees_per_unit * DEG_TO_RAD;
  // "inf", "nan" or a number too large for an angle would come back as a non-number that
  // looks like a success; it is refused as an unreadable first piece instead.
  if (!std::isfinite(radians)) return fail(r.invalid[0]);
  return radians;
}

}  // namespace

std::expected<double, AstroError> parse_angle(std::string_view text) {
  if (auto hours = read(text, HOURS)) return hours;
  return read(text, DEGREES);
}

}  // namespace quorin_core
