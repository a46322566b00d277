#pragma once
// Text of a 32-bit float: the shortest decimal that reads back as the same f32, never with an
// exponent ("1.1", "0.25", "-0", "NaN", "inf"). The f64 forms are in float_text.hpp; an f32 widened
// to f64 would print its binary excess ("1.100000023841858").
#include <string>

namespace base {

std::string display_f32(float v);

// The f64 nearest to display_f32(v): writing it as an f64 gives the f32's short digits ("0.6", not
// "0.6000000238418579"), and reading that text as an f32 gives v back. For JSON writers of f32 fields.
double f32_for_text(float v);

}  // namespace base
