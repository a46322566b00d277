#include "base/float32_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace base {

std::string display_f32(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The shortest digits come from the scientific form; they are then placed without an exponent,
  // padded with zeros (the fixed form of to_chars would print a large value's exact binary digits).
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const std::size_t e = sci.find('e');
  int exponent = 0;  // to_chars always writes one, signed ("e+05", "e-07")
  const char* exp_begin = sci.c_str() + e + 1;
  if (*exp_begin == '+') ++exp_begin;
  std::from_chars(exp_begin, sci.c_str() + sci.size(), exponent);
  std::string out = std::signbit(v) ? "-" : "";
  std::string digits;
  for (std::size_t i = std::signbit(v) ? 1 : 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

double f32_for_text(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  const std::string s = display_f32(v);
  double out = 0.0;
  std::from_chars(s.data(), s.data() + s.size(), out);
  return out;
}

}  // namespace base
