#pragma once
// Angles written by a person, read into radians.
#include <expected>
#include <string_view>

#include "quorin_core/errors.hpp"

namespace quorin_core {

// Reads sexagesimal or decimal text, first as hours ("12h30m", "12ʰ30ᵐ", "12:30:00"), then, when
// that fails, as degrees ("45°30'", "45d30m"). Units follow position, not the letter after a
// number, so a plain number is hours. A leading "-" makes the angle negative. No range is
// imposed on the result. Errors are InvalidInput math errors of the degrees reading.
std::expected<double, AstroError> parse_angle(std::string_view text);

}  // namespace quorin_core
