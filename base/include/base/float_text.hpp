#pragma once
// Float text in the project's fixed forms (the same everywhere the program prints numbers):
//   display_f64   shortest decimal that reads back to the same value, never with an exponent
//                 ("1", "0.1", "-0", "NaN", "inf", "-inf");
//   debug_f64     the same with ".0" on integral values, exponent form for very large/small;
//   fixed_f64     exactly `precision` decimals of the exact binary value, optional right-aligned width;
//   exp_f64       lower-case exponent form "1.234e-3" (shortest, or with a precision);
//   short_f64     display_f64 for ordinary magnitudes, exp_f64 where the plain digits would run
//                 long (from 1e16 up and below 1e-4): for numbers quoted in messages.
#include <optional>
#include <string>
#include <string_view>

namespace base {

std::string display_f64(double v);
std::string debug_f64(double v);
std::string fixed_f64(double v, int precision, int width = 0);
std::string exp_f64(double v, std::optional<int> precision = std::nullopt);
std::string short_f64(double v);

// Reads a whole text as an f64: optional sign ("+" too), digits with an optional point and
// exponent, or inf/infinity/nan in any letter case. No surrounding spaces, no hex, no "nan(...)".
std::optional<double> parse_f64(std::string_view text);
// The same text rules, read straight to the nearest f32.
std::optional<float> parse_f32(std::string_view text);

}  // namespace base
